// The import dialog's one refresh path: every change re-plans the mesh,
// rebuilds the previews' scene and runs the ordered checks that choose the
// message bar's text and enable the make-mesh button.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <sstream>

#include "trv/MeshBuild.h"
#include "trv/SceneBuild.h"
#include "trv/ui/TerrivoDialog.h"

namespace Trv {

namespace {

// "%.0f" of a value already rounded to a whole number, with an ASCII hyphen.
std::string WholeText(double value) { return FixedText(value + 0.0, 0); }

// Halves away from zero.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// The words bring their own leading space and can include the verb: Plural(1, " point is", "
// points are") gives "1 point is".
std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

}  // namespace

// Reads a whole field as one number. A blank text counts as 0 and succeeds, so an empty offset
// field means no offset; on failure value keeps what it had, which UpdateAll relies on.
bool ReadDouble(const std::string& text, double& value)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        value = 0.0;
        return true;
    }
    const std::size_t last = text.find_last_not_of(" \t");
    std::string s = text.substr(first, last - first + 1);
    // "12,5" reads as 12.5. A text with both a thousands comma and a decimal point, such as
    // "1,234.5", becomes "1.234.5" and is refused below.
    std::replace(s.begin(), s.end(), ',', '.');
    const std::string minus = "\u2212";
    // The typographic minus takes several bytes and the hyphen one, so the search goes on just
    // after the replaced sign.
    for (std::size_t at = s.find(minus); at != std::string::npos; at = s.find(minus, at + 1))
        s.replace(at, minus.size(), "-");
    std::istringstream in(s);
    // The classic locale fixes the point as decimal sign, whatever the user's system uses.
    in.imbue(std::locale::classic());
    double read = 0.0;
    in >> read;
    if (in.fail())
        return false;
    in >> std::ws;
    // Whatever follows the number must be blank: "12 m" stops at the m and is refused.
    if (!in.eof())
        return false;
    // An out-of-range text reads as infinity on some libraries: never a coordinate.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

// The decimal sign comes from the C locale. Text longer than the buffer is cut short, not written
// past its end.
std::string FixedText(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string ToUtf8(const GS::UniString& text) { return text.ToUtf8(); }

std::string QuotedFileName(const std::string& path) { return "\u201c" + DisplayUtf8(FileNameOf(path)) + "\u201d"; }

std::string CutShortText(const std::string& path)
{
    return QuotedFileName(path) + " ends early, partway through its ENTITIES section, so its last entities may be "
                                  "missing.";
}

// The single case has its own sentence because verb and pronoun change with the number. Callers
// check first that at least one point was left out.
std::string LeftOutText(const std::string& path, const DxfParser& parser)
{
    const std::string line = std::to_string(parser.firstLeftOutLine);
    if (parser.leftOutPoints == 1)
        return QuotedFileName(path) + " has 1 point whose position or height isn\u2019t a number (line " + line +
               "); it is left out.";
    return QuotedFileName(path) + " has " +
           DialogArt::FormatCount(static_cast<std::int64_t>(parser.leftOutPoints)).ToUtf8() +
           " points whose position or height isn\u2019t a number (the first at line " + line + "); they are left out.";
}

// Copies well-formed UTF-8 unchanged and puts U+FFFD in place of each byte that doesn't fit. It
// then moves on by a single byte, so a lone 0xE9 before ".dxf" costs one character and the
// extension survives.
std::string DisplayUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // The length is tested before the byte is read, so a sequence cut off at the end of the text
    // counts as malformed and isn't read past the end.
    auto cont = [&](std::size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        // A stray continuation byte, 0xC0, 0xC1 and anything above 0xF4 match none of these
        // branches, so len stays 0.
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            const unsigned second = p[i + 1];
            // After 0xE0, a second byte below 0xA0 would spell a code point that fits in two
            // bytes, which UTF-8 forbids.
            const bool overlong = c == 0xE0 && second < 0xA0;
            // 0xED followed by 0xA0 or more would give U+D800 to U+DFFF, the surrogates, which
            // aren't characters.
            const bool surrogate = c == 0xED && second >= 0xA0;
            len = overlong || surrogate ? 0 : 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const unsigned second = p[i + 1];
            // The same rule for four bytes: after 0xF0, a second byte below 0x90 would stay under
            // U+10000. After 0xF4, one of 0x90 or more would pass U+10FFFF, the end of Unicode.
            const bool overlong = c == 0xF0 && second < 0x90;
            const bool tooLarge = c == 0xF4 && second >= 0x90;
            len = overlong || tooLarge ? 0 : 4;
        }
        if (len == 0) {
            out += "\uFFFD";
            ++i;
        } else {
            out.append(bytes, i, len);
            i += len;
        }
    }
    return out;
}

// An equal text isn't written again, since that could disturb the caret or selection while the
// user is typing.
void TerrivoDialog::SetEditText(DG::TextEdit& field, const std::string& text)
{
    if (field.GetText().ToUtf8() != text)
        field.SetText(GS::UniString(text));
}

// An entity takes part when its type is on for the whole dialog and ticked in its layer's row. An
// entity whose layer has no row is refused.
bool TerrivoDialog::IsEntityAccepted(const DxfEntity& entity) const
{
    const auto it = layerRowByName.find(entity.layer);
    if (it == layerRowByName.end() || it->second < 0 || static_cast<std::size_t>(it->second) >= layers.rows.size())
        return false;
    const int type = static_cast<int>(entity.type);
    return layers.typeOn[type] && layers.rows[it->second].use[type];
}

std::vector<DxfEntity> TerrivoDialog::AcceptedEntities() const
{
    std::vector<DxfEntity> accepted;
    for (const DxfEntity& e : parser.entities) {
        if (IsEntityAccepted(e))
            accepted.push_back(e);
    }
    return accepted;
}

MeshBuildParams TerrivoDialog::MakeParams(double offsetX, double offsetY, double offsetZ) const
{
    MeshBuildParams params;
    // Rows and parser layers match by index; the shorter length keeps the loop inside both lists.
    const std::size_t rows = std::min(layers.rows.size(), parser.layers.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (layers.Active(i))
            params.activeLayers.push_back(parser.layers[i]);
        const LayerRowState& row = layers.rows[i];
        // A ridge needs lines (1) or polylines (2), so a ridge mark on a layer with neither has no
        // effect. Whether the layer's entities take part is decided by IsEntityAccepted, not here.
        if (row.ridge && (row.count[1] > 0 || row.count[2] > 0))
            params.ridgeLayers.push_back(parser.layers[i]);
    }
    params.swapXY = settings.swapXY;
    params.dropZeroZ = settings.ignoreZeroZ;
    params.dropOutliers = settings.ignoreFarZ;
    params.boundsFromFile = true;
    params.zLow = fileZLow;
    params.zHigh = fileZHigh;
    params.placement = settings.placement;
    // Offsets apply in Offset placement alone; with the other placements they go in as 0, whatever
    // the caller passes.
    const bool offset = settings.placement == kPlaceOffset;
    params.offsetX = offset ? offsetX : 0.0;
    params.offsetY = offset ? offsetY : 0.0;
    params.offsetZ = offset ? offsetZ : 0.0;
    params.trim = settings.trimBays;
    params.maxEdge = settings.trimMaxEdge;
    params.minAngle = static_cast<double>(settings.trimMinAngle);
    return params;
}

// The order matters: offsets feed the plan, the plan feeds the scene, the scene gives the point
// count and the slider limits, and Validate judges all of these before the button takes its
// result. A change to the settings or the layers therefore reaches the whole dialog through this
// one call.
void TerrivoDialog::UpdateAll()
{
    badOffsetItem = 0;
    double offsets[3] = {0.0, 0.0, 0.0};
    if (settings.placement == kPlaceOffset) {
        const std::string* texts[3] = {&settings.offsetX, &settings.offsetY, &settings.offsetZ};
        const short items[3] = {kOffsetX, kOffsetY, kOffsetZ};
        for (int i = 0; i < 3; ++i) {
            // Each field is read even after a bad one, and the first bad one is remembered for the
            // message. A bad offset stays 0, so the previews still have a plan to show while
            // Validate blocks the import.
            if (!ReadDouble(*texts[i], offsets[i]) && badOffsetItem == 0)
                badOffsetItem = items[i];
        }
    }

    plan = MeshPlan();
    plan.frame.northAngle = 1.57079632679489661923;
    acceptedCount = activeLayerCount = uniquePointCount = 0;
    if (loadState == kLoaded) {
        const MeshBuildParams params = MakeParams(offsets[0], offsets[1], offsets[2]);
        activeLayerCount = static_cast<int>(params.activeLayers.size());
        // Most changes keep every entity: plan on the file's own list then,
        // without copying it.
        std::size_t count = 0;
        for (const DxfEntity& e : parser.entities)
            count += IsEntityAccepted(e) ? 1 : 0;
        acceptedCount = static_cast<int>(count);
        plan = count == parser.entities.size() ? MeshBuilder::Plan(parser.entities, params)
                                               : MeshBuilder::Plan(AcceptedEntities(), params);
    }

    BuildScene();
    // The distinct positions of the plan's ridge-line points and single
    // points are the scene's points, counted there already.
    uniquePointCount = loadState == kLoaded ? scene.uniqueCount : 0;
    UpdateTrimControls();
    Validate();
    UpdatePlacementControls();

    makeMeshButton.SetStatus(ready);
    tickAllButton.SetStatus(loadState == kLoaded);
    tickNoneButton.SetStatus(loadState == kLoaded);

    UpdateViewControls();
    // The notes and the message are worked out at drawing time, so these items must be redrawn to
    // show the new state. The file bar isn't among them, because its text is fixed.
    for (DG::Item* item : std::initializer_list<DG::Item*>{&fileCard, &layersBar, &optionsBar, &placementBar,
                                                           &previewBar, &topView, &view3D, &messageBar})
        item->Redraw();
}

// Scene, surface and outline are emptied before the loaded test, so closing or failing to open a
// file leaves no earlier terrain on screen.
void TerrivoDialog::BuildScene()
{
    DialogArt::ClearScene(scene);
    surface = Terrain::Surface();
    outline = Terrain::Outline();
    // The hovered point is an index into the scene's points, which are about to be replaced.
    view.pickHover = DialogArt::kNoIndex;
    UpdatePickNote();
    if (loadState != kLoaded)
        return;
    DialogArt::FillScene(parser, plan, scene, surface);
    // Trimming starts from the surface that FillScene has just filled, so it has to come second.
    ApplyTrim();

    std::array<double, 6> bounds{};
    // Without points the bounds stay at zero, which also differs from a real extent and so resets
    // the centres.
    if (!scene.points.empty()) {
        bounds = {scene.points[0].x, scene.points[0].x, scene.points[0].y,
                  scene.points[0].y, scene.points[0].z, scene.points[0].z};
        for (const DialogArt::ScenePoint& p : scene.points) {
            bounds[0] = std::min(bounds[0], p.x);
            bounds[1] = std::max(bounds[1], p.x);
            bounds[2] = std::min(bounds[2], p.y);
            bounds[3] = std::max(bounds[3], p.y);
            bounds[4] = std::min(bounds[4], p.z);
            bounds[5] = std::max(bounds[5], p.z);
        }
    }
    // The comparison is exact on purpose: the same points give the same numbers, so a change that
    // keeps the extent also keeps the user's centre.
    if (bounds != sceneBounds) {
        // A zoomed view that showed other data re-centres.
        view.topCentred = false;
        view.centred3d = false;
        sceneBounds = bounds;
    }
}

// Works in two stages. The first chain stops at the first thing that prevents a mesh and leaves
// ready false. The second runs when a mesh can be made and picks the most pressing warning, or the
// Ready text, while the button stays enabled.
void TerrivoDialog::Validate()
{
    ready = false;
    const std::string name = QuotedFileName(filePath);
    // Sets the fields without drawing; UpdateAll redraws the message bar afterwards.
    auto say = [this](DialogArt::Severity s, const std::string& text) {
        severity = s;
        message = GS::UniString(text);
    };
    const int placement = settings.placement;
    if (loadState == kNoFile) {
        say(DialogArt::Hint, "Open a DXF survey file to begin. Your last five files are in the Recent Files menu.");
    } else if (loadState == kUnreadable) {
        say(DialogArt::Error,
            "Couldn\u2019t open " + name + ". Check that the file still exists and that you can read it.");
    } else if (loadState == kNoEntities && (parser.cutBeforeEntities || (parser.cutShort && parser.entities.empty()))) {
        // A cut file holds no entities for want of its end, not of its content.
        say(DialogArt::Warning, name + " ends early, " + (parser.cutBeforeEntities ? "before" : "partway through") +
                                    " its ENTITIES section, so no entities could be read.");
    } else if (loadState == kNoEntities && parser.leftOutPoints > 0) {
        // Its entities were there; their numbers were not.
        say(DialogArt::Warning, LeftOutText(filePath, parser));
    } else if (loadState == kNoEntities) {
        say(DialogArt::Warning, name + " has no points, lines or polylines in its ENTITIES section. Terrivo reads "
                                       "POINT, INSERT, LINE, LWPOLYLINE and POLYLINE entities.");
    } else if (!hasHeights && settings.ignoreZeroZ) {
        // Placed before the checks on counts, so that a file without heights gets this explanation
        // and not the general one about removed points.
        say(DialogArt::Warning, name + " has no height coordinates: every point and line in it is at Z = 0. Turn off "
                                       "\u201cIgnore zero Z values\u201d to import it as a flat survey.");
    } else if (placement == kPlaceSurveyPoint && !surveyFrameRead) {
        say(DialogArt::Error, "Couldn\u2019t read the project\u2019s Survey Point. Use Automatic or Offset placement.");
    } else if (badOffsetItem != 0) {
        const char* axis = badOffsetItem == kOffsetX ? "X" : badOffsetItem == kOffsetY ? "Y" : "Z";
        const std::string& raw = badOffsetItem == kOffsetX   ? settings.offsetX
                                 : badOffsetItem == kOffsetY ? settings.offsetY
                                                             : settings.offsetZ;
        say(DialogArt::Error, std::string("Offset ") + axis + " \u201c" + raw +
                                  "\u201d isn\u2019t a number. Use digits with one decimal point or comma, for "
                                  "example \u2212556610.2.");
    } else if (acceptedCount == 0) {
        // This stands before the tests on the plan, because with nothing accepted its point count
        // is 0 too and the message would blame the filters.
        say(DialogArt::Warning, "No points are selected. Turn on at least one layer, or Points, Lines, Polylines or "
                                "Symbols under Show.");
    } else if (plan.pointCount == 0 && plan.droppedZeroZ >= 1) {
        say(DialogArt::Warning, "All " + Plural(plan.droppedZeroZ, " selected point has", " selected points have") +
                                    " Z = 0, and \u201cIgnore zero Z values\u201d removes them. Turn it off to import "
                                    "a flat survey.");
    } else if (plan.pointCount < 3) {
        say(DialogArt::Warning, "Only " + Plural(plan.pointCount, " point is", " points are") +
                                    " left after the filters; a mesh needs at least 3.");
    } else if (plan.tooFar) {
        // Rounded to the nearest kilometre from the larger of the two coordinates: 123456 m gives
        // 123.
        const double km = std::floor(std::max(plan.maxAbsXY.x, plan.maxAbsXY.y) / 1000.0 + 0.5);
        if (placement == kPlaceSurveyPoint) {
            // The suggestion is in whole metres with halves away from zero, so -2.5 becomes -3. A
            // value such as -0.3 rounds to a negative zero, and WholeText adds 0.0 to it so that
            // it doesn't print as "-0".
            const Vec2 suggested = MeshBuilder::CentringSurveyPoint(plan);
            say(DialogArt::Error,
                "With the project\u2019s Survey Point the survey stays about " + WholeText(km) +
                    " km from the origin. Set the Survey Point\u2019s Easting and Northing to about " +
                    WholeText(RoundHalfAway(suggested.x)) + " and " + WholeText(RoundHalfAway(suggested.y)) +
                    " in Location Settings, or use Automatic or Offset.");
        } else {
            // A turned plan mixes the file's axes, so one offset can't be singled out and both are
            // named. Otherwise X at 250000 m with Y at 3000 m points to the X value.
            const bool bothFar = plan.maxAbsXY.x > 100000.0 && plan.maxAbsXY.y > 100000.0;
            const char* axes = plan.rotated || bothFar      ? "X and Y values."
                               : plan.maxAbsXY.x > 100000.0 ? "X value."
                                                            : "Y value.";
            say(DialogArt::Error, "After the offset the survey is still about " + WholeText(km) +
                                      " km from the origin. Check the " + axes);
        }
    } else if (plan.error != 0) {
        say(DialogArt::Error, plan.errorText);
    } else if (scene.hull.size() < 3) {
        // Three or more points can still lie on one line, so the count above isn't enough; the
        // hull must have at least three corners to enclose an area.
        say(DialogArt::Warning, "The points left after the filters lie on one line or on top of each other, so they "
                                "can\u2019t make a mesh boundary. Turn on more layers or fewer filters.");
    } else {
        ready = true;
    }
    if (!ready)
        return;

    // A failed build outranks the other messages, but ready stays true so that the user can try
    // again.
    if (!lastBuildError.empty()) {
        say(DialogArt::Error, lastBuildError);
    } else if (parser.cutShort || parser.leftOutPoints > 0) {
        // Never Ready over a survey that lacks what the file holds.
        std::string text = parser.cutShort ? CutShortText(filePath) : "";
        // A file can be cut short and also have unreadable points; both sentences are then shown,
        // joined by a space.
        if (parser.leftOutPoints > 0)
            text += (text.empty() ? "" : " ") + LeftOutText(filePath, parser);
        say(DialogArt::Warning, text);
    } else if (plan.swapHint) {
        // The advice names the opposite of the current switch, along with the distance the survey
        // would have there.
        say(DialogArt::Warning,
            "Check Swap X/Y: the survey lands about " + FixedText(plan.centreDistance / 1000, 1) +
                " km from the origin, but " + FixedText(plan.swappedDistance / 1000, 1) + " km with Swap X/Y " +
                (settings.swapXY ? "off" : "on") +
                (placement == kPlaceSurveyPoint ? ". The Survey Point was probably set with the other setting."
                                                : ". The offsets were probably made for the other setting."));
    } else if (scene.zMax - scene.zMin < 0.0005 && std::fabs(scene.zMin) >= 0.0005) {
        // The height spread counts as none below half a millimetre. Points all at 85.20 m are
        // warned about, while points all at 0 go on to Ready, as an intended flat survey.
        say(DialogArt::Warning, "Every point left is at the same height, " + FixedText(scene.zMin, 2) +
                                    " m, so the mesh will be flat. Check that the selected layers carry the "
                                    "survey\u2019s heights.");
    } else {
        std::string text = allSymbols ? "Symbols are on: this file\u2019s survey points are all symbols. " : "";
        text += "Ready: " + DialogArt::FormatCount(uniquePointCount).ToUtf8() +
                (uniquePointCount == 1 ? " point" : " points") + " from " + std::to_string(activeLayerCount) +
                (activeLayerCount == 1 ? " layer" : " layers");
        const int ridges = static_cast<int>(plan.ridgeLines.size());
        // The advice about ridges makes sense when lines or polylines are in use somewhere, so
        // both the row's tick and the dialog-wide switch must be on.
        bool linesTicked = false;
        for (const LayerRowState& row : layers.rows)
            linesTicked = linesTicked || (row.use[kLineType] && layers.typeOn[kLineType]) ||
                          (row.use[kPolylineType] && layers.typeOn[kPolylineType]);
        // With ridges the text gives their number, with unmarked lines it explains what marking
        // them does, and with points alone it just ends. Each branch supplies the full stop that
        // the next sentence needs.
        if (ridges >= 1)
            text += ", with " + Plural(ridges, " ridge line.", " ridge lines.");
        else if (linesTicked)
            text += ". Mark break lines such as ditches, road edges or walls as Ridge so the surface follows them.";
        else
            text += ".";
        text += " Leave out layers that aren\u2019t at ground level, such as roofs or floor levels.";
        say(DialogArt::Ready, text);
    }
}

}  // namespace Trv
