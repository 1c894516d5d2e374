/*
 * Fills the simulated host with a small building of 6 by 4 rooms and returns the identifiers of
 * the elements that later steps refer to. Stories, layers, combinations and filters are set first,
 * then elements are added room by room, along the grid lines, around the building and as services.
 * The local helpers add and simple record what they create in plan.all, while service elements are
 * pushed there by hand. The first floor comes last, after the ground floor's count is taken, so
 * that order must be kept.
 */
#include "app/SampleFloorPlan.h"

#include <cmath>

namespace HostApp {

namespace {

constexpr double kRoom = 5.0;  // rooms on a 5 m grid
constexpr int kColumns = 6;
constexpr int kRows = 4;

// The argument order differs from the struct's: here both heights come last, so that most calls
// can leave them at 0 to 3 m.
API_Box3D Box(double x0, double y0, double x1, double y1, double z0 = 0.0, double z1 = 3.0)
{
    return API_Box3D{x0, y0, z0, x1, y1, z1};
}

// The corners run counter-clockwise from the lower left, so edge 0 is the bottom and edge 2 the
// top. The round-ended fill below relies on that numbering.
std::vector<API_Coord> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A deterministic spread of small offsets, so the plan looks drawn by hand.
double Jitter(int i) { return 0.35 * std::sin(i * 12.9898); }

}  // namespace

SampleFloorPlan SeedFloorPlan()
{
    SampleFloorPlan plan;
    SetStories({{0, 0.0, "Ground Floor"}, {1, 3.2, "First Floor"}, {2, 6.4, "Roof Level"}}, 0);
    SetLayer(1, "Archicad Layer");
    SetLayer(2, "Structural - Bearing");
    SetLayer(3, "Interior - Furniture");
    SetLayer(4, "Annotation");
    SetLayer(5, "MEP - Ventilation");
    SetLayer(6, "MEP - Piping");
    SetLayer(7, "Finishes");
    // The number lists refer to the layer indices set above: "Without MEP" lists 5 and 6,
    // ventilation and piping. Renumbering a layer means changing these lists too.
    SetLayerCombinations({{1, "Entire Model", true, {}},
                          {2, "Structure Only", true, {3, 4, 5, 6, 7}},
                          {3, "Without MEP", true, {5, 6}},
                          {4, "Annotation Off", false, {4}}},
                         1);
    // The last argument repeats the identifier of the fourth filter, so the two must be changed
    // together.
    SetRenovationFilters({{APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1001"), "01 Existing Plan"},
                          {APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1002"), "02 Demolition Plan"},
                          {APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1003"), "03 New Construction"},
                          {APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1004"), "04 Planned Status"}},
                         APIGuidFromString("6A0E7C11-3C2B-4D55-9E51-0C4A6E7D1004"));
    SetCutPlaneHeight(1.1);

    // Elements land in plan.all in the order they are created, which the ground floor's count
    // further down depends on.
    auto add = [&](ElementSpec spec) {
        const API_Guid g = AddElement(spec);
        plan.all.push_back(g);
        return g;
    };
    auto simple = [&](API_ElemTypeID type, Int32 layer, const API_Box3D& box) {
        ElementSpec s;
        s.type = type;
        s.layer = layer;
        s.box = box;
        return add(s);
    };
    const double w = kColumns * kRoom, h = kRows * kRoom;

    ElementSpec slab;
    slab.type = API_SlabID;
    slab.layer = 2;
    SetPolygon(slab, {Rect(-0.3, -0.3, w + 0.3, h + 0.3)});
    // The box repeats the polygon's outline, 0.3 m beyond the grid on each side, so both need the
    // same edit. Its top lies at height 0, level with the floor.
    slab.box = Box(-0.3, -0.3, w + 0.3, h + 0.3, -0.3, 0.0);
    plan.slab = add(slab);

    // Rooms: a zone and a floor finish fill each; the hall has an atrium hole.
    int n = 0;
    // n numbers the rooms row by row from 0, so row 1, column 2 is room 1 * 6 + 2 = 8. It picks
    // the rooms treated specially below and varies the furniture.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c, ++n) {
            const double x0 = c * kRoom, y0 = r * kRoom, x1 = x0 + kRoom, y1 = y0 + kRoom;
            ElementSpec zone;
            zone.type = API_ZoneID;
            zone.layer = 1;
            if (r == 1 && c == 2) {
                // This room starts at (10, 5): the zone covers 10.1 to 14.9 by 5.1 to 9.9, and the
                // second contour cuts out 11.5 to 13.5 by 6.5 to 8.5. The point inHole, (12.5,
                // 7.5), is the middle of that opening.
                SetPolygon(zone, {Rect(x0 + 0.1, y0 + 0.1, x1 - 0.1, y1 - 0.1),
                                  Rect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5)});
                plan.inHole = {x0 + 2.5, y0 + 2.5};
            } else {
                SetPolygon(zone, {Rect(x0 + 0.1, y0 + 0.1, x1 - 0.1, y1 - 0.1)});
            }
            const API_Guid z = add(zone);
            if (r == 1 && c == 2)
                plan.hallZone = z;
            ElementSpec fill;
            fill.type = API_HatchID;
            fill.layer = 7;
            if (r == 2 && c == 4) {
                // A bay with a round end: the top edge bulges out by an arc.
                SetPolygon(fill, {Rect(x0 + 0.1, y0 + 0.1, x1 - 0.1, y1 - 0.1)}, {{0, 2, 3.14159265358979}});
                // An arc of pi over the top edge is a half circle. The edge is 5 - 0.2 = 4.8 m
                // long, so the arc rises by its radius of 2.4 m, and the box reaches from the edge
                // at 14.9 up to 17.3.
                fill.box = Box(x0 + 0.1, y0 + 0.1, x1 - 0.1, y1 - 0.1 + 2.4);
                plan.roundFill = add(fill);
            } else {
                SetPolygon(fill, {Rect(x0 + 0.1, y0 + 0.1, x1 - 0.1, y1 - 0.1)});
                add(fill);
            }
            // Furniture and a lamp, the room's name and its label.
            for (int k = 0; k < 3; ++k) {
                // The two multipliers give the pieces different offsets in x and y. An offset is
                // at most 0.35 m, so a piece stays between 0.45 and 4.55 m from the room's left
                // side and does not reach a wall. In room 0 the first piece has no offset and is
                // centred on (1.2, 1.5).
                const double fx = x0 + 1.2 + k * 1.3 + Jitter(n * 3 + k), fy = y0 + 1.5 + Jitter(n * 7 + k);
                simple(API_ObjectID, 3, Box(fx - 0.4, fy - 0.4, fx + 0.4, fy + 0.4, 0.0, 0.9));
            }
            simple(API_LampID, 3, Box(x0 + 2.3, y0 + 2.3, x0 + 2.7, y0 + 2.7, 2.4, 2.7));
            ElementSpec text;
            text.type = API_TextID;
            text.layer = 4;
            text.box = Box(x0 + 1.0, y0 + 3.6, x0 + 3.5, y0 + 4.1, 0, 0);
            // The filter hides the texts of rooms 3, 8, 13, 18 and 23. hiddenText below is taken
            // from room 3 and roomText from room 0, so a change to this rule has to keep the first
            // hidden and the second visible.
            text.passesFilter = n % 5 != 3;
            const API_Guid t = add(text);
            if (n == 0)
                plan.roomText = t;
            if (n == 3)
                plan.hiddenText = t;
            simple(API_LabelID, 4, Box(x0 + 3.6, y0 + 0.4, x0 + 4.8, y0 + 0.9, 0, 0));
        }
    // Walls on the grid lines, a column at each crossing, doors and windows.
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // There is one more grid line than there are rows, hence the loop up to and including
            // kRows. Walls are centred on the line, 0.15 m to either side, which makes 5 * 6 = 30
            // of them.
            const double y = r * kRoom, x0 = c * kRoom;
            const API_Guid wall = simple(API_WallID, 2, Box(x0, y - 0.15, x0 + kRoom, y + 0.15));
            if (r == 0 && c == 0)
                plan.wall = wall;
            if (r == 0 || r == kRows)
                simple(API_WindowID, 2, Box(x0 + 1.5, y - 0.15, x0 + 3.0, y + 0.15, 0.9, 2.1));
            else {
                // Inner lines get doors where the two outer ones get windows. The door kept in the
                // plan stands at y = 5, from x = 2.0 to 2.9.
                const API_Guid d = simple(API_DoorID, 2, Box(x0 + 2.0, y - 0.15, x0 + 2.9, y + 0.15, 0.0, 2.1));
                if (r == 1 && c == 0)
                    plan.door = d;
            }
        }
    for (int c = 0; c <= kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const double x = c * kRoom, y0 = r * kRoom;
            simple(API_WallID, 2, Box(x - 0.15, y0, x + 0.15, y0 + kRoom));
            // The outermost lines, c = 0 and c = 6, get no door, so these walls stay closed.
            if (c > 0 && c < kColumns)
                simple(API_DoorID, 2, Box(x - 0.15, y0 + 1.0, x + 0.15, y0 + 1.9, 0.0, 2.1));
        }
    for (int c = 0; c <= kColumns; ++c)
        for (int r = 0; r <= kRows; ++r)
            simple(API_ColumnID, 2, Box(c * kRoom - 0.2, r * kRoom - 0.2, c * kRoom + 0.2, r * kRoom + 0.2));
    for (int r = 0; r <= kRows; ++r)
        simple(API_BeamID, 2, Box(0, r * kRoom - 0.15, w, r * kRoom + 0.15, 2.7, 3.0));

    // Drafting and annotation around the building.
    for (int i = 0; i < 12; ++i) {
        const double x = i * 2.5;
        simple(API_LineID, 1, Box(x, -2.0, x + 2.0, -2.0, 0, 0));
        simple(API_DimensionID, 4, Box(x, -3.2, x + 2.5, -2.8, 0, 0));
        // The remainder deals out arc, circle and polyline in turn, four of each over the 12
        // steps.
        simple(i % 3 == 0 ? API_ArcID : (i % 3 == 1 ? API_CircleID : API_PolyLineID), 1,
               Box(x + 0.5, h + 1.0, x + 1.5, h + 2.0, 0, 0));
        // A hotspot is a point, so its box has no width or height.
        simple(API_HotspotID, 1, Box(x + 0.1, h + 2.5, x + 0.1, h + 2.5, 0, 0));
    }
    simple(API_SplineID, 1, Box(w + 1.0, 0, w + 3.0, h, 0, 0));
    simple(API_LevelDimensionID, 4, Box(w + 1.0, 2, w + 1.6, 2.4, 0, 0));
    simple(API_RadialDimensionID, 4, Box(20.5, 12, 22, 13, 0, 0));
    simple(API_AngleDimensionID, 4, Box(20.5, 14, 22, 15, 0, 0));
    simple(API_CutPlaneID, 4, Box(-2.0, 7.5, w + 2.0, 7.5, 0, 0));
    simple(API_ElevationID, 4, Box(w / 2 - 0.5, -5.0, w / 2 + 0.5, -4.0, 0, 0));
    simple(API_DetailID, 4, Box(4.0, 4.0, 6.0, 6.0, 0, 0));
    simple(API_InteriorElevationID, 4, Box(11.0, 11.0, 14.0, 14.0, 0, 0));
    simple(API_WorksheetID, 4, Box(25.5, 0.5, 29.5, 4.5, 0, 0));
    simple(API_ChangeMarkerID, 4, Box(16.0, 16.0, 17.0, 17.0, 0, 0));
    simple(API_CameraID, 4, Box(-4.0, -4.0, -3.5, -3.5, 1.6, 1.6));
    simple(API_PictureID, 4, Box(w + 4.0, h - 4.0, w + 8.0, h, 0, 0));
    simple(API_CurtainWallID, 2, Box(0, h - 0.1, kRoom, h + 0.1));
    simple(API_StairID, 2, Box(11.0, 6.0, 14.0, 9.0));
    simple(API_RailingID, 2, Box(11.0, 9.0, 14.0, 9.1, 0, 1.1));
    simple(API_ShellID, 2, Box(20.0, 15.0, 25.0, 20.0, 2.8, 3.6));
    simple(API_MorphID, 3, Box(26.0, 16.0, 27.0, 17.0, 0, 1.0));
    simple(API_OpeningID, 2, Box(16.0, 6.0, 17.0, 7.0, 2.9, 3.2));
    ElementSpec roof;
    roof.type = API_RoofID;
    roof.layer = 2;
    roof.drwIndex = 14 - 3;
    SetPolygon(roof, {Rect(25.0, 15.0, 30.0, 20.0)});
    roof.box = Box(25.0, 15.0, 30.0, 20.0, 2.8, 4.2);
    add(roof);
    ElementSpec mesh;
    mesh.type = API_MeshID;
    mesh.layer = 1;
    SetPolygon(mesh, {{{-6, -6}, {-1, -6}, {-1, h}, {-6, h}}});
    mesh.box = Box(-6, -6, -1, h, -0.5, 0.2);
    add(mesh);

    // Services: a duct along the corridor with its terminals, pipes, cable trays.
    ElementSpec mep;
    // One spec serves every service element, and its layer is switched to 6 before the piping
    // calls. The cable tray and the last piece of equipment are added after that switch and land
    // on layer 6 as well.
    mep.layer = 5;
    plan.duct =
        AddRoute(mep, MepSystem::Ventilation, {{1.0, 9.0, 2.8}, {14.0, 9.0, 2.8}, {14.0, 16.0, 2.9}}, {0.4, 0.3}, 2.8);
    plan.all.push_back(plan.duct);
    for (int i = 0; i < 4; ++i)
        plan.all.push_back(AddMepElement(mep, MepSystem::Ventilation, MepKind::Terminal, {2.5 + i * 3.0, 8.2, 2.7}));
    // back() is the last terminal, at x = 2.5 + 3 * 3.0 = 11.5, so this must be read before the
    // next element is pushed. The fitting that follows sits at (14, 9), where the duct turns.
    plan.terminal = plan.all.back();
    plan.all.push_back(AddMepElement(mep, MepSystem::Ventilation, MepKind::Fitting, {14.0, 9.0, 2.8}));
    mep.layer = 6;
    plan.pipe = AddRoute(mep, MepSystem::Piping, {{1.0, 11.0, 0.3}, {28.0, 11.0, 0.3}}, {0.05}, 0.3);
    plan.all.push_back(plan.pipe);
    // This route starts at the point where the first pipe ends, (28, 11) at height 0.3, so the two
    // meet.
    plan.all.push_back(AddRoute(mep, MepSystem::Piping, {{28.0, 11.0, 0.3}, {28.0, 18.0, 0.6}}, {0.05}, 0.3));
    plan.all.push_back(AddMepElement(mep, MepSystem::Piping, MepKind::Equipment, {28.5, 18.5, 0.0}));
    plan.all.push_back(AddMepElement(mep, MepSystem::Piping, MepKind::Accessory, {10.0, 11.0, 0.3}));
    plan.all.push_back(AddRoute(mep, MepSystem::CableCarrier, {{0.5, 0.8, 2.6}, {29.5, 0.8, 2.6}}, {0.2}, 2.6));
    plan.all.push_back(AddMepElement(mep, MepSystem::None, MepKind::Equipment, {29.0, 1.5, 0.0}));
    // Taken before the upstairs walls are added, so the first groundFloorCount entries of plan.all
    // are the elements created up to here.
    plan.groundFloorCount = static_cast<int>(plan.all.size());

    // The first floor: its own walls and slab, not in the ground floor's plan.
    for (int c = 0; c < kColumns; ++c) {
        ElementSpec up;
        up.type = API_WallID;
        up.layer = 2;
        up.story = 1;
        // Seen from above these walls cover the same strip as the ground floor's walls along y =
        // 0, and only story and height tell them apart. The heights start at 3.2, the level given
        // to story 1 at the top, so changing that level means changing them too.
        up.box = Box(c * kRoom, -0.15, c * kRoom + kRoom, 0.15, 3.2, 6.2);
        const API_Guid g = add(up);
        if (c == 0)
            plan.upstairsWall = g;
    }
    return plan;
}

}  // namespace HostApp
