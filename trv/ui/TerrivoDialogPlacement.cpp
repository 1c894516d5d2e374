// The import dialog's placement group: the radios, the X, Y and Z fields (the
// user's offsets in Offset placement, read-outs otherwise), the note, the
// mark of a bad offset and the working-unit hint.
#include <cmath>

#include "trv/ui/TerrivoDialog.h"

namespace Trv {

namespace {

// Three decimals without a negative zero: -0.0004 would read "-0.000" and becomes "0.000". Negated
// zero coordinates need this too.
std::string Fixed3(double v)
{
    const std::string text = FixedText(v, 3);
    return text == "-0.000" ? "0.000" : text;
}

struct Turn {
    bool turned = false;
    std::string turnText;   // "turned 90° clockwise"
    std::string northText;  // "Project North 0°"
};

// The sign of the turn picks the direction word and the number is shown without it. The texts are
// filled even when turned is false, as the Survey Point note uses northText either way; the small
// threshold keeps rounding noise from counting as a turn.
Turn TurnOfFrame(const SurveyFrame& frame)
{
    Turn turn;
    const double t = MeshBuilder::TurnOf(frame.northAngle);
    turn.turned = std::fabs(t) > 1e-6;
    turn.turnText = "turned " + MeshBuilder::DegreesText(std::fabs(t)) + (t < 0 ? " clockwise" : " counterclockwise");
    turn.northText = "Project North " + MeshBuilder::DegreesText(frame.northAngle);
    return turn;
}

// Cut after at most 22 bytes at a character start, with "…", when longer than 24.
std::string ShortName(const std::string& name)
{
    if (name.size() <= 24)
        return name;
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If byte 22 is the second byte of
    // a two-byte character, the cut moves to 21 and the character is dropped whole.
    std::size_t cut = 22;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "\u2026";
}

}  // namespace

// Works out the three field texts and the note for the current placement, then writes them and
// updates the marks and hints. It reads plan, surveyFrame and settings, so these must be up to
// date first.
void TerrivoDialog::UpdatePlacementControls()
{
    const Turn turn = TurnOfFrame(surveyFrame);
    std::string x, y, z, note;
    if (settings.placement == kPlaceAutomatic) {
        if (plan.shifted) {
            // Turns the shift back by the plan's angle and negates it, giving the values in the
            // survey's own axes. Without a turn this is just -sx and -sy; with cosine 0, sine 1
            // and a shift of (5, 2) it gives X -2 and Y 5.
            const double c = plan.cosTurn, s = plan.sinTurn;
            const double sx = plan.shift.x, sy = plan.shift.y, sz = plan.shift.z;
            x = Fixed3(-(c * sx + s * sy));
            y = Fixed3(s * sx - c * sy);
            z = Fixed3(-sz);
            // Rounds the larger extent to whole kilometers: 456700 m becomes 456.7, plus 0.5 and
            // cut down gives 457.
            const std::string km = FixedText(std::floor(std::max(plan.maxAbsXY.x, plan.maxAbsXY.y) / 1000.0 + 0.5), 0);
            note = turn.turned ? "About " + km + " km from the origin: moved next to it (values above), " +
                                     turn.turnText + " to " + turn.northText + "."
                               : "The survey is about " + km +
                                     " km from the origin, so it is moved next to it "
                                     "(values above).";
        } else if (loadState == kLoaded && plan.pointCount > 2) {
            // Zeros are shown once a loaded file has more than two points; before that the fields
            // stay empty and the note describes the placement in general.
            x = y = z = "0";
            note = turn.turned ? "Within 100 km of the origin: used as it is, but " + turn.turnText + " to " +
                                     turn.northText + "."
                               : "The survey is within 100 km of the origin and is used as it is.";
        } else {
            note = "Moves the survey next to the origin when it is more than 100 km away.";
        }
    } else if (settings.placement == kPlaceOffset) {
        x = settings.offsetX;
        y = settings.offsetY;
        z = settings.offsetZ;
        note = turn.turned
                   ? "Meters, with a minus sign. The survey is then " + turn.turnText + " to " + turn.northText + "."
                   : "Meters, whatever the working unit. Enter the real-world reference point with a minus sign.";
        // The note holds only while the fields still carry the picked texts and X and Y are
        // swapped as they were at the pick. Editing one digit brings the general note back.
        if (pickedOrigin.valid && pickedOrigin.swapXY == settings.swapXY && pickedOrigin.textX == x &&
            pickedOrigin.textY == y && pickedOrigin.textZ == z) {
            note = "Origin at a point of \u201c" + ShortName(DisplayUtf8(pickedOrigin.layerName)) + "\u201d (X " +
                   Fixed3(pickedOrigin.point.x) + ", Y " + Fixed3(pickedOrigin.point.y) + ", Z " +
                   Fixed3(pickedOrigin.point.z) + ")" + (turn.turned ? ", " + turn.turnText + "." : ".");
        }
    } else if (surveyFrameRead) {
        x = Fixed3(surveyFrame.surveyPoint.x);
        y = Fixed3(surveyFrame.surveyPoint.y);
        z = Fixed3(surveyFrame.surveyPoint.z);
        note = "The Survey Point\u2019s Easting, Northing and Elevation. " + turn.northText +
               (turn.turned ? ": the survey is " + turn.turnText + "." : ", so the survey isn\u2019t turned.");
    } else {
        note = "Couldn\u2019t read the project\u2019s Survey Point.";
    }

    // Setting a field's text can raise the same event as typing; the flag makes TextEditChanged
    // ignore these writes.
    writingOffsets = true;
    SetEditText(offsetXEdit, x);
    SetEditText(offsetYEdit, y);
    SetEditText(offsetZEdit, z);
    writingOffsets = false;

    const bool offset = settings.placement == kPlaceOffset;
    for (short item = 23; item <= 31; ++item)
        offset ? DGEnableItem(GetId(), item) : DGDisableItem(GetId(), item);
    if (badOffsetItem != 0) {
        // The mark is placed relative to the field's stored rectangle, so placed must already hold
        // an entry for this item.
        const DG::Rect field = placed[badOffsetItem];
        Place(kBadOffsetMark, static_cast<short>(field.GetLeft() + 162), static_cast<short>(field.GetTop() + 4), 16,
              16);
        DGShowItem(GetId(), kBadOffsetMark);
    } else {
        DGHideItem(GetId(), kBadOffsetMark);
    }
    placementNote.SetText(GS::UniString(note));
    if (!unitHint.IsEmpty()) {
        unitHintText.SetText(unitHint);
        DGShowItem(GetId(), kUnitMark);
        DGShowItem(GetId(), kUnitHint);
    } else {
        DGHideItem(GetId(), kUnitMark);
        DGHideItem(GetId(), kUnitHint);
    }
}

// In the other placements the fields hold read-outs, and reading them would overwrite the offsets
// the user typed earlier.
void TerrivoDialog::ReadOffsetFields()
{
    if (settings.placement != kPlaceOffset)
        return;
    settings.offsetX = offsetXEdit.GetText().ToUtf8();
    settings.offsetY = offsetYEdit.GetText().ToUtf8();
    settings.offsetZ = offsetZEdit.GetText().ToUtf8();
}

void TerrivoDialog::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    const int chosen = offsetRadio.IsSelected()        ? kPlaceOffset
                       : surveyPointRadio.IsSelected() ? kPlaceSurveyPoint
                                                       : kPlaceAutomatic;
    // Also stops the event that offsetRadio.Select() may raise in PickOrigin, since the placement
    // is already set there.
    if (chosen == settings.placement || !opened)
        return;
    // Still under the old placement, so leaving Offset keeps the typed offsets.
    ReadOffsetFields();
    settings.placement = chosen;
    // An error from the last build belongs to the old placement and would mislead under the new
    // one.
    lastBuildError.clear();
    UpdateAll();
}

void TerrivoDialog::TextEditChanged(const DG::TextEditChangeEvent&)
{
    if (writingOffsets || settings.placement != kPlaceOffset || !opened)
        return;
    Changed();
}

// Shows the coordinates that a click would use, in the survey's own values rather than the placed
// ones. The note is cleared first, so leaving a point or pick mode leaves no old text behind.
void TerrivoDialog::UpdatePickNote()
{
    view.pickNote.clear();
    if (!view.pickMode || view.pickHover < 0 || static_cast<std::size_t>(view.pickHover) >= scene.points.size())
        return;
    const DialogArt::ScenePoint& s = scene.points[view.pickHover];
    const MeshPoint placedPoint{s.x, s.y, s.z, s.layerIndex};
    const MeshPoint p = MeshBuilder::SurveyCoordinatesOf(parser.entities, settings.swapXY, plan, placedPoint);
    view.pickNote =
        "Click to put the origin here: X " + Fixed3(p.x) + ", Y " + Fixed3(p.y) + ", Z " + Fixed3(p.z) + ".";
}

// Makes the picked point the origin by switching to Offset with its negated survey coordinates. A
// point at X 1250.5 writes "-1250.500" into the field, while the note shows the positive value.
void TerrivoDialog::PickOrigin(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= scene.points.size())
        return;
    const DialogArt::ScenePoint& s = scene.points[index];
    const MeshPoint placedPoint{s.x, s.y, s.z, s.layerIndex};
    // Must be worked out before UpdateAll, while plan still describes the placement under which
    // the scene's points were made.
    const MeshPoint p = MeshBuilder::SurveyCoordinatesOf(parser.entities, settings.swapXY, plan, placedPoint);
    // Starting from an empty record keeps the layer name of an earlier pick from staying when this
    // point has no valid layer.
    pickedOrigin = PickedOrigin();
    pickedOrigin.valid = true;
    pickedOrigin.swapXY = settings.swapXY;
    if (s.layerIndex >= 0 && static_cast<std::size_t>(s.layerIndex) < parser.layers.size())
        pickedOrigin.layerName = parser.layers[s.layerIndex];
    pickedOrigin.point = p;
    pickedOrigin.textX = Fixed3(-p.x);
    pickedOrigin.textY = Fixed3(-p.y);
    pickedOrigin.textZ = Fixed3(-p.z);

    // The same texts go into the settings and the record; the note in UpdatePlacementControls
    // compares the two to recognise the pick.
    settings.offsetX = pickedOrigin.textX;
    settings.offsetY = pickedOrigin.textY;
    settings.offsetZ = pickedOrigin.textZ;
    // Set before the radio is selected, so that RadioItemChanged sees no change and does not read
    // the old field texts over the new offsets.
    settings.placement = kPlaceOffset;
    offsetRadio.Select();
    EndPickMode();
    lastBuildError.clear();
    UpdateAll();
    if (view.topZoom > 1) {
        // The new origin is where the user looked: keep it in the middle.
        view.topCentred = true;
        // With the new offsets the picked point lies at 0, 0, so this is where a zoomed top view
        // has to be centred.
        view.topCentreX = 0.0;
        view.topCentreY = 0.0;
        UpdateViewControls();
        RedrawPreviews();
    }
}

}  // namespace Trv
