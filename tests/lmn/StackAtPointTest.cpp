// The stack under a point: box and exact outline tests, MEP routes under the
// point, elevations of MEP elements and the user's point input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "LmnScene.h"
#include "app/Host.h"
#include "app/SampleFloorPlan.h"
#include "lmn/ElementOutline.h"
#include "lmn/MepTypes.h"
#include "lmn/StackAtPoint.h"

namespace {

using namespace Lmn::DrawOrderUtils;
using HostApp::MepKind;
using HostApp::MepSystem;
int Outline(const API_Elem_Head& head, double x, double y) { return Lmn::ElementOutline::Test(head, x, y); }
using kxvtest::Filled;

API_Elem_Head HeadOf(const API_Guid& g) { return *HostApp::ElementHead(g); }

std::vector<API_Coord> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(Outline, StraightEdgesHolesAndTolerance)
{
    const API_Guid slab = Filled(API_SlabID, {Square(0, 0, 10, 10)});
    const API_Guid zone = Filled(API_ZoneID, {Square(0, 0, 10, 10), Square(4, 4, 6, 6)});
    struct Row {
        API_Guid element;
        double x, y;
        int answer;
    };
    // Distance to a corner is measured straight to it: (-0.0099, -0.0099) is 0.0140 away and gives
    // 2, (-0.007, -0.007) is 0.0099 away and gives 1. In the zone, (3.985, 5) is beyond the
    // tolerance of the hole's edge but inside the filled part.
    const Row rows[] = {
        {slab, 5, 5, 1},   {slab, 10.005, 5, 1},        {slab, 10.02, 5, 2},
        {slab, 10, 5, 1},  {slab, -0.0099, -0.0099, 2}, {slab, -0.007, -0.007, 1},
        {zone, 5, 5, 2},   {zone, 4.0, 5, 1},           {zone, 3.985, 5, 1},
        {zone, 3.5, 5, 1}, {zone, 4.5, 4.5, 2},         {zone, 30, 5, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Outline(HeadOf(row.element), row.x, row.y), row.answer) << row.x << ", " << row.y;
}

// Answer 2 means tested and outside, 0 means not tested. The point (5, 5) is outside the unit
// square but inside the wide box from Filled, so a type that is tested must give 2.
TEST(Outline, OnlyFilledTypesAreTested)
{
    for (API_ElemTypeID type : {API_SlabID, API_RoofID, API_MeshID, API_ZoneID, API_HatchID})
        EXPECT_EQ(Outline(HeadOf(Filled(type, {Square(0, 0, 1, 1)})), 5, 5), 2) << type;
    for (API_ElemTypeID type : {API_WallID, API_ShellID, API_MorphID, API_ObjectID})
        EXPECT_EQ(Outline(HeadOf(Filled(type, {Square(0, 0, 1, 1)})), 5, 5), 0) << type;
    // Nine elements but five memo reads: the four other types must be turned away before the memo
    // is fetched.
    EXPECT_EQ(HostApp::CallCount("ACAPI_Element_GetMemo"), 5);
}

// The point (20, 20) lies outside these outlines but inside the boxes. A memo taken at face value
// would give 2, so 0 shows that it was rejected.
TEST(Outline, UnreadableOrMalformedMemosAreNotTested)
{
    struct Row {
        const char* what;
        std::vector<API_Coord> coords;
        std::vector<Int32> pends;
        std::vector<API_PolyArc> arcs;
    };
    // A well-formed memo has an unused coordinate at index 0, vertices from 1 on and the first
    // vertex repeated at the contour's end. Contour ends begin with 0 and then hold the index of
    // that repeat: here {0, 5} for six coordinates, with edges starting at 1 to 4.
    const std::vector<API_Coord> square = {{0, 0}, {0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}};
    // The arc rows break that numbering in turn: index 0 is the unused coordinate, 5 is the
    // closing vertex with no edge after it, and 1 to 3 skips a vertex. In the count row the last
    // end 4 asks for five coordinates, but there are six.
    const Row rows[] = {
        {"no coordinates", {}, {0, 5}, {}},
        {"no contour ends", square, {}, {}},
        {"63 bytes of coordinates", {{0, 0}, {0, 0}, {9, 0}}, {0, 2}, {}},
        {"7 bytes of contour ends", square, {5}, {}},
        {"first end not 0", square, {1, 5}, {}},
        {"count not last end + 1", square, {0, 4}, {}},
        {"two-vertex contour", {{0, 0}, {0, 0}, {9, 0}, {0, 0}, {1, 1}, {2, 1}, {1, 1}}, {0, 2, 6}, {}},
        {"arc at index 0", square, {0, 5}, {{0, 1, 0.5}}},
        {"arc beyond the last edge", square, {0, 5}, {{5, 6, 0.5}}},
        {"arc to a non-adjacent index", square, {0, 5}, {{1, 3, 0.5}}},
    };
    for (const Row& row : rows) {
        HostApp::ElementSpec spec;
        spec.type = API_SlabID;
        spec.coords = row.coords;
        spec.pends = row.pends;
        spec.arcs = row.arcs;
        spec.box = kxvtest::Box(-100, -100, 100, 100);
        const API_Guid g = HostApp::AddElement(spec);
        EXPECT_EQ(Outline(HeadOf(g), 20, 20), 0) << row.what;
    }
    const API_Guid g = Filled(API_SlabID, {Square(0, 0, 1, 1)});
    // Even a well-formed memo gives 0 when it cannot be read. The ten elements expected below are
    // the rows above, whose boxes reach to 100; the unit square must not be among them, so its
    // memo has to be readable again by then.
    HostApp::FailCall("ACAPI_Element_GetMemo", APIERR_MEMFULL);
    EXPECT_EQ(Outline(HeadOf(g), 20, 20), 0);
    // The stack at the point keeps such an element on its box alone.
    EXPECT_EQ(GetStackAtPoint(20, 20).GetSize(), 10u);
}

// A sector of radius r from the origin: (r, 0), then an arc of `angle` back to the centre.
API_Guid Sector(double r, double angle)
{
    // Edge 1, from (r, 0) to the third vertex, carries the arc, and its centre works out at the
    // origin: with r = 1000 and a quarter turn the chord's middle is (500, 500) and the shift from
    // it is (-500, -500).
    return Filled(API_HatchID, {{{0, 0}, {r, 0}, {r * std::cos(angle), r * std::sin(angle)}}}, {{0, 1, angle}});
}

TEST(Outline, ArcsBecomeChordsOfAtMostTheMaximumAngle)
{
    const double r = 1000.0, quarter = std::acos(-1.0) / 2;
    const API_Guid q = Sector(r, quarter);
    auto at = [&](double degrees, double inward) {
        const double a = degrees * std::acos(-1.0) / 180;
        return Outline(HeadOf(q), (r - inward) * std::cos(a), (r - inward) * std::sin(a));
    };
    // 45 chords of 2 degrees: a chord's middle sags 0.152 m below the arc, a vertex lies on it.
    EXPECT_EQ(at(45, 0.08), 2);
    // Chord ends fall on even degrees. A depth of 0.08 is therefore inside at 44 degrees but about
    // 0.07 beyond the chord at 45, where 0.16 is inside again.
    EXPECT_EQ(at(44, 0.08), 1);
    EXPECT_EQ(at(45, 0.16), 1);
    // Close to the true arc but about 0.157 from the chord: the tolerance is measured from the
    // chords.
    EXPECT_EQ(at(45, -0.005), 2);
    // A short arc still takes two chords.
    const API_Guid s = Sector(r, 0.05);
    // 0.05 / 0.035 rounds up to 2, which puts a vertex at 0.025. A single chord would sag 0.31 m
    // there and leave this point outside.
    EXPECT_EQ(Outline(HeadOf(s), (r - 0.1) * std::cos(0.025), (r - 0.1) * std::sin(0.025)), 1);
    // Along a counter-clockwise outline a positive arc bulges out, a negative one in.
    const API_Guid out = Filled(API_HatchID, {Square(0, 0, 10, 10)}, {{0, 0, std::acos(-1.0)}});
    // A half turn over the bottom edge has centre (5, 0) and radius 5, so it reaches down to y =
    // -5. Negated, it cuts in up to y = 5, which puts (5, 4) outside and leaves (5, 6) inside.
    EXPECT_EQ(Outline(HeadOf(out), 5, -4), 1);
    EXPECT_EQ(Outline(HeadOf(out), 5, -5.5), 2);
    const API_Guid in = Filled(API_HatchID, {Square(0, 0, 10, 10)}, {{0, 0, -std::acos(-1.0)}});
    EXPECT_EQ(Outline(HeadOf(in), 5, 4), 2);
    EXPECT_EQ(Outline(HeadOf(in), 5, 6), 1);
}

// The outline rule written out plainly: every edge of every contour, every
// arc as its chords. Large outlines pass over most edges without looking at
// them one by one; their answers must stay this rule's, bit for bit.
int PlainRule(const HostApp::ElementSpec& memo, double x, double y)
{
    // One angle per coordinate, 0 for straight. A later arc at the same index overwrites the
    // earlier one, and an angle stored at a closing vertex is not read, as the loop below stops
    // before it.
    std::vector<double> angle(memo.coords.size(), 0.0);
    for (const API_PolyArc& arc : memo.arcs)
        angle[static_cast<std::size_t>(arc.begIndex)] = arc.arcAngle;
    bool inside = false;
    double nearest2 = std::numeric_limits<double>::infinity();
    auto segment = [&](double ax, double ay, double bx, double by) {
        // A vertex level with the point counts as not above it, so an outline passing through it
        // is crossed once. A horizontal edge fails the first comparison, which keeps by - ay from
        // being zero in the division.
        if ((y < ay) != (y < by) && x < ax + (y - ay) * (bx - ax) / (by - ay))
            inside = !inside;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 1e-9 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
        // std::min returns its first argument when the comparison fails, so a NaN distance leaves
        // nearest2 as it was. With the arguments swapped, NaN would replace it.
        nearest2 = std::min(nearest2, ex * ex + ey * ey);
    };
    // Each contour starts one past the previous end. Its last edge runs to the repeated first
    // vertex at pends[k], so no wrap-around is needed.
    for (std::size_t k = 1; k < memo.pends.size(); ++k)
        for (Int32 j = memo.pends[k - 1] + 1; j < memo.pends[k]; ++j) {
            const API_Coord p = memo.coords[static_cast<std::size_t>(j)],
                            q = memo.coords[static_cast<std::size_t>(j) + 1];
            const double a = angle[static_cast<std::size_t>(j)];
            const double dx = q.x - p.x, dy = q.y - p.y;
            // A tiny angle would put the arc's centre immensely far away and lose its chords to
            // rounding, so the edge is drawn straight.
            if (a == 0.0 || std::fabs(a) < 1e-9 || dx * dx + dy * dy < 1e-9) {
                segment(p.x, p.y, q.x, q.y);
                continue;
            }
            const double k2 = 0.5 / std::tan(a / 2);
            const double cx = (p.x + q.x) / 2 - dy * k2, cy = (p.y + q.y) / 2 + dx * k2;
            const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a) / 0.035)));
            double ax = p.x, ay = p.y;
            for (int i = 1; i < n; ++i) {
                const double t = a * i / n, c = std::cos(t), s = std::sin(t);
                const double bx = cx + (p.x - cx) * c - (p.y - cy) * s, by = cy + (p.x - cx) * s + (p.y - cy) * c;
                segment(ax, ay, bx, by);
                ax = bx;
                ay = by;
            }
            // The last chord ends on q itself rather than on a computed point, so rounding cannot
            // open a gap before the next edge.
            segment(ax, ay, q.x, q.y);
        }
    // The root is compared with 0.01, not the square with 0.0001, because the two may round
    // differently right at the border.
    return std::sqrt(nearest2) <= 0.01 || inside ? 1 : 2;
}

TEST(Outline, LargeOutlinesAnswerAsThePlainRule)
{
    std::mt19937 rng(1217);
    std::uniform_real_distribution<double> u(0, 1);
    int points = 0, inside = 0;
    for (int trial = 0; trial < 6; ++trial) {
        // A wavy ring of a few hundred vertices and a wavy hole, counter-clockwise.
        HostApp::ElementSpec memo;
        memo.type = API_HatchID;
        memo.box = kxvtest::Box(-1000, -1000, 1000, 1000);
        memo.coords.assign(1, API_Coord{});
        memo.pends.assign(1, 0);
        for (const double radius : {40.0, 8.0}) {
            const int n = radius > 10 ? 150 + 90 * trial : 70 + trial;
            const Int32 first = static_cast<Int32>(memo.coords.size());
            for (int i = 0; i < n; ++i) {
                const double a = 2 * std::acos(-1.0) * i / n;
                const double r = radius * (1 + 0.05 * std::sin(7 * a + trial)) + (u(rng) < 0.1 ? u(rng) : 0.0);
                memo.coords.push_back({r * std::cos(a), r * std::sin(a)});
                if (u(rng) < 0.05)  // a vertex twice: an edge of no length
                    memo.coords.push_back(memo.coords.back());
            }
            // The first vertex is repeated before the end is recorded, since the recorded index
            // must be that of the repeat.
            memo.coords.push_back(memo.coords[static_cast<std::size_t>(first)]);
            memo.pends.push_back(static_cast<Int32>(memo.coords.size()) - 1);
        }
        // A height that is not a number leaves its edges out; the rest stays.
        if (trial % 3 == 0)
            for (std::size_t i = 40; i < memo.coords.size(); i += 13)
                memo.coords[i].y = std::numeric_limits<double>::quiet_NaN();
        const Int32 last = memo.pends.back();
        for (Int32 j = 1; j < last; ++j) {
            // One draw chooses the kind: about 8 in 100 edges bend by up to 0.6 either way, 1
            // turns through 3.3 to 4.3, which is beyond pi, 1 gets 1e-12, and the rest stay
            // straight.
            const double pick = u(rng);
            if (pick < 0.08)
                memo.arcs.push_back({j, j + 1, (u(rng) - 0.5) * 1.2});
            else if (pick < 0.09)
                memo.arcs.push_back({j, j + 1, (u(rng) < 0.5 ? -1 : 1) * (3.3 + u(rng))});  // more than half a turn
            else if (pick < 0.10)
                memo.arcs.push_back({j, j + 1, 1e-12});  // too small to bend
        }
        // An arc that begins at the outer ring's closing vertex bends nothing;
        // of two arcs at one vertex the later counts; the host's list may come
        // in any order.
        memo.arcs.push_back({memo.pends[1], memo.pends[1] + 1, 0.8});
        memo.arcs.push_back({5, 6, 0.9});
        // Unshuffled, edge 5 ends up with -0.4. PlainRule reads the same list in the same order,
        // so after a shuffle both sides still have to pick the same arc.
        memo.arcs.push_back({5, 6, -0.4});
        if (trial % 2 == 1)
            std::shuffle(memo.arcs.begin(), memo.arcs.end(), rng);
        const API_Elem_Head head = HeadOf(HostApp::AddElement(memo));
        // Points on, beside and at the tolerance band's edges around vertices,
        // and a spread over the box.
        std::vector<API_Coord> probes;
        // Where a vertex height is NaN the probe is NaN too; PlainRule then finds neither a
        // crossing nor a distance and gives 2.
        for (std::size_t i = 1; i < memo.coords.size(); i += 5) {
            const API_Coord v = memo.coords[i];
            for (const API_Coord d : std::initializer_list<API_Coord>{{0, 0},
                                                                      {0.005, 0},
                                                                      {-0.3, 0},
                                                                      {0.2, 0.01},
                                                                      {-0.2, -0.01},
                                                                      {0.1, 0.0100001},
                                                                      {0, 0.02},
                                                                      {0.5, 0.3}})
                probes.push_back({v.x + d.x, v.y + d.y});
        }
        for (int i = 0; i < 300; ++i)
            probes.push_back({-50 + 100 * u(rng), -50 + 100 * u(rng)});
        // Right at the band's edge: a vertex exactly 0.01 below or above the
        // point still counts.
        for (std::size_t i = 2; i < memo.coords.size(); i += 2) {
            const API_Coord v = memo.coords[i];
            for (const double side : {1.0, -1.0}) {
                // Adding 0.01 rounds, so subtracting it again may miss v.y by a bit. Up to four
                // steps to a neighbouring double look for an exact return; a point that does not
                // get there, NaN included, is dropped.
                double py = v.y + side * 0.01;
                for (int step = 0; step < 4 && py - side * 0.01 != v.y; ++step)
                    py = std::nextafter(py, py - side * 0.01 < v.y ? 1e300 : -1e300);
                if (py - side * 0.01 == v.y)
                    probes.push_back({v.x, py});
            }
        }
        for (const API_Coord& p : probes) {
            const int expected = PlainRule(memo, p.x, p.y);
            ASSERT_EQ(Outline(head, p.x, p.y), expected) << "trial " << trial << " point " << p.x << ", " << p.y;
            ++points;
            inside += expected == 1;
        }
    }
    // Both answers must be well represented, so that agreement is not won on one side alone.
    EXPECT_GT(inside, points / 4);
    EXPECT_LT(inside, points * 3 / 4);
}

TEST(StackAtPoint, BoxEdgesCountAndOutlinesDecide)
{
    HostApp::ElementSpec wall;
    wall.type = API_WallID;
    wall.box = kxvtest::Box(0, 0, 1, 1);
    const API_Guid w = HostApp::AddElement(wall);
    HostApp::ElementSpec slab;
    slab.type = API_SlabID;
    // The edge x + y = 1 passes about 0.71 from (1, 1), so the slab drops out there, while the
    // wall still counts at that corner of its box.
    HostApp::SetPolygon(slab, {{{0, 0}, {1, 0}, {0, 1}}});
    const API_Guid s = HostApp::AddElement(slab);
    const API_Guid failing = kxvtest::Put(API_ObjectID);
    // This object's unit box covers (0.2, 0.2) too, yet with its bounds failing it appears in the
    // full stack and not in the stack at a point. The positions 2 and 3 expected below are those
    // of the full stack, not renumbered.
    HostApp::FailCall("ACAPI_Element_CalcBounds", APIERR_GENERAL, {APIGuidToString(failing).ToUtf8(), 0, -1});

    const auto full = GetStack();
    ASSERT_EQ(full.GetSize(), 3u);
    EXPECT_EQ(kxvtest::GuidsOf(GetStackAtPoint(1.0, 1.0)), (std::vector<API_Guid>{w}));
    const auto both = GetStackAtPoint(0.2, 0.2);
    EXPECT_EQ(kxvtest::GuidsOf(both), (std::vector<API_Guid>{w, s}));
    EXPECT_EQ(kxvtest::PositionsOf(both), (std::vector<int>{2, 3}));
    EXPECT_TRUE(GetStackAtPoint(1.0001, 0.5).IsEmpty());
}

// The duct runs from x = 0 to 10 along y = 0. Its expected elevation of 2.5 comes from the last
// argument of AddRoute, not from the path height 2.8.
struct RouteScene {
    RouteScene()
    {
        HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}}, 0);
        HostApp::ElementSpec spec;
        duct = HostApp::AddRoute(spec, MepSystem::Ventilation, {{0, 0, 2.8}, {10, 0, 2.8}}, {0.4}, 2.5);
    }
    API_Guid duct;
};

TEST(StackAtPoint, RoutesOnTheFloorPlanOnlyWhereTheyPass)
{
    RouteScene scene;  // 0.4 wide along y = 0
    // Half the width is 0.2, so 0.205 lies 0.005 past the side and must still count, while 0.25
    // lies 0.05 past it and must not.
    const auto near = GetStackAtPoint(5.0, 0.205);
    ASSERT_EQ(near.GetSize(), 1u);
    EXPECT_TRUE(near[0].hasElevation);
    EXPECT_DOUBLE_EQ(near[0].elevation, 2.5);
    EXPECT_TRUE(GetStackAtPoint(5.0, 0.25).IsEmpty());

    // In a section every route stays and none shows an elevation.
    const Int32 section = HostApp::AddView(APIWind_SectionID, "Section A");
    HostApp::ShowInView(section, scene.duct);
    HostApp::OpenView(section);
    const auto inSection = GetStackAtPoint(5.0, 0.25);
    ASSERT_EQ(inSection.GetSize(), 1u);
    EXPECT_FALSE(inSection[0].hasElevation);
    // A failed window call is no floor plan either.
    HostApp::OpenFloorPlan();
    // The floor plan is open again, so without the failure (5, 0.25) would miss the duct; that it
    // is listed shows the route test was passed over.
    HostApp::FailCall("ACAPI_Window_GetCurrentWindow", APIERR_GENERAL);
    EXPECT_EQ(GetStackAtPoint(5.0, 0.25).GetSize(), 1u);
}

TEST(StackAtPoint, NearestEdgeGivesTheHeightAndTheFirstOfEqualEdgesWins)
{
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}}, 0);
    HostApp::ElementSpec spec;
    spec.story = 1;
    spec.box = kxvtest::Box(-1, -1, 11, 1);
    // The second edge doubles back over the first, so at x = 5 both are equally near. The first is
    // level with the start, offset 0; the second is at height 2 there, which would give offset 1
    // and an elevation of 4.5.
    const API_Guid route =
        HostApp::AddRoute(spec, MepSystem::Piping, {{0, 0, 1}, {10, 0, 1}, {0, 0, 3}}, {0.1, 0.1}, 0.5);
    // The route's home is story 1, so it has to be shown in the plan of story 0 to enter the stack
    // there.
    HostApp::ShowInView(HostApp::FloorPlanViewId(0), route);
    const auto hit = Lmn::MepTypes::RouteAt(route, spec.box.value(), 5.0, 0.03);
    EXPECT_TRUE(hit.valid);
    EXPECT_TRUE(hit.hit);
    EXPECT_DOUBLE_EQ(hit.offset, 0.0);
    // Elevation: home story level 3 + 0.5 + offset − the current story's 0.
    const auto stack = GetStackAtPoint(5.0, 0.03);
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_DOUBLE_EQ(stack[0].elevation, 3.5);
}

TEST(StackAtPoint, UnreadableRoutesStayListedWithoutAnOffset)
{
    RouteScene scene;
    HostApp::ElementSpec spec;
    spec.box = kxvtest::Box(-1, -1, 11, 1);
    // Widths that do not match the edges: every edge takes the widest.
    const API_Guid mixed =
        HostApp::AddRoute(spec, MepSystem::Piping, {{0, 0, 1}, {5, 0, 1}, {10, 0, 1}}, {0.1, 0.6, 0.2}, 0.0);
    // Three widths for two edges: half of 0.6 just reaches the point at 0.3, which the first width
    // of 0.1 would miss.
    EXPECT_TRUE(Lmn::MepTypes::RouteAt(mixed, spec.box.value(), 2.0, 0.3).hit);
    const auto segments = HostApp::RouteSegments(scene.duct);
    ASSERT_EQ(segments.size(), 1u);
    HostApp::FailCall("ACAPI::MEP::RoutingSegment::Get", APIERR_GENERAL,
                      {APIGuidToString(segments[0]).ToUtf8(), 0, -1});
    const auto r = Lmn::MepTypes::RouteAt(scene.duct, *HostApp::ElementBox(scene.duct), 5.0, 0.15);
    EXPECT_FALSE(r.valid);
    // Path outside its own box: not valid either.
    HostApp::SetRoutePath(mixed, {{0, 0, 1}, {20, 0, 1}});
    // The new path runs to x = 20 while the box ends at 11.
    EXPECT_FALSE(Lmn::MepTypes::RouteAt(mixed, spec.box.value(), 2.0, 0.3).valid);
    const auto stack = GetStackAtPoint(5.0, 0.15);
    // Neither route can be measured now, and neither may vanish for that reason: both stay listed,
    // with the elevation they have without a path offset.
    EXPECT_EQ(stack.GetSize(), 2u);
    for (const auto& item : stack)
        EXPECT_TRUE(item.hasElevation);
}

TEST(StackAtPoint, ElevationsOfMepElementsRelativeToTheCurrentStory)
{
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}, {2, 6.0, "Roof"}}, 1);
    HostApp::ElementSpec spec;
    spec.story = 1;
    // Story 1 at 3.0 is current: the terminal gets 5.6 - 3.0 from its position, the duct 3.0 + 2.8
    // - 3.0 from its home story and the last argument.
    const API_Guid terminal = HostApp::AddMepElement(spec, MepSystem::Ventilation, MepKind::Terminal, {1, 1, 5.6});
    const API_Guid duct = HostApp::AddRoute(spec, MepSystem::Ventilation, {{0, 0, 5.8}, {4, 0, 5.8}}, {0.3}, 2.8);
    const API_Guid wall = kxvtest::Put(API_WallID);
    HostApp::ElementSpec stray = spec;
    const API_Guid lost = HostApp::AddRoute(stray, MepSystem::Piping, {{0, 0, 1}, {1, 0, 1}}, {0.1}, 0.4);
    HostApp::SetHeaderStory(lost, 7);  // a story the list does not hold

    auto stack = GetStack();
    AddElevations(stack);
    std::map<API_Guid, std::pair<bool, double>> seen;
    for (const auto& item : stack)
        seen[item.guid] = {item.hasElevation, item.elevation};
    EXPECT_EQ(seen[terminal], std::make_pair(true, 5.6 - 3.0));
    EXPECT_EQ(seen[duct].first, true);
    EXPECT_DOUBLE_EQ(seen[duct].second, 2.8);
    EXPECT_FALSE(seen[lost].first);
    (void)wall;

    // The current story outside the list: no elevation at all.
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}}, 5);
    // The terminal must be shown on this plan, or the stack would be empty and there would be no
    // item to check.
    HostApp::ShowInView(HostApp::FloorPlanViewId(5), terminal);
    auto other = GetStack();
    AddElevations(other);
    ASSERT_EQ(other.GetSize(), 1u);
    EXPECT_FALSE(other[0].hasElevation);
}

TEST(StackAtPoint, RefreshElevationTellsChanges)
{
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.0, "First"}}, 0);
    HostApp::ElementSpec spec;
    spec.box = kxvtest::Box(-1, -1, 11, 1);
    const API_Guid route = HostApp::AddRoute(spec, MepSystem::Piping, {{0, 0, 1}, {10, 0, 2}}, {0.1}, 1.0);
    StackItem item = GetStack()[0];
    // The result tells whether the item changed: going from no elevation to 1.0 counts, the same
    // call again does not.
    EXPECT_TRUE(RefreshElevation(item, false, 0, 0));
    EXPECT_DOUBLE_EQ(item.elevation, 1.0);
    EXPECT_FALSE(RefreshElevation(item, false, 0, 0));
    // At a point half-way along the rising pipe the centre line is 0.5 higher.
    EXPECT_TRUE(RefreshElevation(item, true, 5.0, 0.0));
    EXPECT_DOUBLE_EQ(item.elevation, 1.5);
    HostApp::FailCall("ACAPI::MEP::RoutingElement::Get", APIERR_GENERAL, {"", 0, -1});
    // Losing the elevation is a change as well, so the result is true.
    EXPECT_TRUE(RefreshElevation(item, true, 5.0, 0.0));
    EXPECT_FALSE(item.hasElevation);
    // Cleared so that the section window alone accounts for the missing elevation. As it was
    // missing already, nothing changes and the result is false.
    HostApp::ClearFailures();
    HostApp::OpenWindow(APIWind_SectionID);
    EXPECT_FALSE(RefreshElevation(item, false, 0, 0));
    EXPECT_FALSE(item.hasElevation);
    (void)route;
}

TEST(StackAtPoint, PointInputAsksWithThePromptAndPassesCancel)
{
    HostApp::ScriptPoints({API_Coord{3.5, -2.25}, std::nullopt});
    double x = 0, y = 0;
    EXPECT_EQ(PickPointFromUser(x, y), NoError);
    EXPECT_EQ(x, 3.5);
    EXPECT_EQ(y, -2.25);
    EXPECT_EQ(PickPointFromUser(x, y), APIERR_CANCEL);
    // A cancel must leave the caller's coordinate as the first pick set it.
    EXPECT_EQ(x, 3.5);
    ASSERT_EQ(HostApp::PointRequests().size(), 2u);
    EXPECT_EQ(HostApp::PointRequests()[0].prompt, "Lmn: click a point to inspect the stack");
    EXPECT_FALSE(HostApp::PointRequests()[0].withCallbacks);
}

TEST(StackAtPoint, SampleFloorPlanHoleAndDuct)
{
    const HostApp::SampleFloorPlan plan = HostApp::SeedFloorPlan();
    const auto stack = GetStack();
    EXPECT_GT(stack.GetSize(), 300u);
    // Inside the hole the hall zone's outline must drop it, while the slab still covers the point
    // and is listed once.
    const auto inHole = kxvtest::GuidsOf(GetStackAtPoint(plan.inHole.x, plan.inHole.y));
    EXPECT_EQ(std::count(inHole.begin(), inHole.end(), plan.hallZone), 0);
    EXPECT_EQ(std::count(inHole.begin(), inHole.end(), plan.slab), 1);
    const auto onDuct = GetStackAtPoint(6.0, 9.1);
    // Without this flag a missing duct would pass, as the checks inside the loop would not run.
    bool ductListed = false;
    for (const auto& item : onDuct)
        if (item.guid == plan.duct) {
            ductListed = true;
            EXPECT_TRUE(item.hasElevation);
            EXPECT_NEAR(item.elevation, 2.8, 1e-9);
            EXPECT_EQ(item.typeName, GS::UniString("Duct"));
        }
    EXPECT_TRUE(ductListed);
}

}  // namespace
