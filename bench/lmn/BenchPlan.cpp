/*
 * Fills the host with two synthetic floor plans and gives the benchmarks handles to them. The
 * first call to Plan creates the stories and then seeds both plans; later calls look the guids up
 * in a map that stays for the whole run. ShowPlan goes through Plan before it switches stories,
 * and Spread thins a plan's guids out to a selection. RunInTemporaryHome is a shared body for
 * main.
 */
#include "lmn/BenchPlan.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <map>

#include "TempDir.h"
#include "app/SampleFloorPlan.h"

namespace lmnbench {

namespace {

const std::vector<HostApp::Story> kStories = {{0, 0.0, "Ground Floor"}, {1, 3.2, "First Floor"}};

API_Box3D Box(double x0, double y0, double x1, double y1) { return API_Box3D{x0, y0, 0.0, x1, y1, 3.0}; }

std::vector<API_Coord> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Twenty elements to a 5 m room, rooms in rows of 100.
std::vector<API_Guid> Seed(Int16 story, int n)
{
    std::vector<API_Guid> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Integer division lays the rooms out: i = 2047 gives room 102 and k = 7, so the room's
        // corner is (10, 5) and the default spot is (13.5, 6.3).
        const int room = i / 20, k = i % 20;
        const double x0 = (room % 100) * 5.0, y0 = (room / 100) * 5.0;
        const double fx = x0 + 0.5 + (k % 4), fy = y0 + 0.5 + (k / 4) * 0.8;
        HostApp::ElementSpec spec;
        spec.story = story;
        spec.layer = 1 + k % 7;
        spec.box = Box(fx, fy, fx + 0.8, fy + 0.6);
        switch (k) {
        case 0:
        case 1:
        case 2:
        case 3:
            spec.type = API_WallID;
            spec.box = k < 2 ? Box(x0, y0 + k * 5.0 - 0.15, x0 + 5.0, y0 + k * 5.0 + 0.15)
                             : Box(x0 + (k - 2) * 5.0 - 0.15, y0, x0 + (k - 2) * 5.0 + 0.15, y0 + 5.0);
            break;
        case 4:
        case 5:
        case 6:
            spec.type = API_ObjectID;
            break;
        case 7:
            spec.type = API_TextID;
            spec.passesFilter = room % 2 == 0;
            break;
        case 8:
            spec.type = API_LabelID;
            break;
        case 9:
            spec.type = API_DoorID;
            break;
        case 10:
            spec.type = API_WindowID;
            break;
        case 11:
            spec.type = API_ColumnID;
            break;
        case 12:
            spec.type = API_LampID;
            break;
        case 13:
            spec.type = API_LineID;
            break;
        case 14:
            spec.type = API_DimensionID;
            break;
        case 15:
            spec.type = API_ZoneID;
            HostApp::SetPolygon(spec, {Rect(x0 + 0.1, y0 + 0.1, x0 + 4.9, y0 + 4.9)});
            // Drops the 0.8 by 0.6 box set before the switch, which does not match this outline.
            spec.box.reset();
            break;
        case 16:
            spec.type = API_HatchID;
            // A floor finish with a rounded end.
            HostApp::SetPolygon(spec, {Rect(x0 + 0.2, y0 + 0.2, x0 + 4.8, y0 + 4.8)}, {{0, 2, 1.2}});
            spec.box = Box(x0 + 0.2, y0 + 0.2, x0 + 4.8, y0 + 5.4);
            break;
        case 17:
            spec.type = API_SlabID;
            HostApp::SetPolygon(spec, {Rect(x0, y0, x0 + 5.0, y0 + 5.0)});
            spec.box.reset();
            break;
        case 18:
            // Routes and MEP elements have their own creating calls, so continue skips AddElement
            // below. One guid is still pushed per pass, which keeps out[i] the i-th element.
            out.push_back(HostApp::AddRoute(spec, HostApp::MepSystem::Ventilation,
                                            {{x0 + 0.5, y0 + 2.5, 2.8}, {x0 + 4.5, y0 + 2.5, 2.8}}, {0.4}, 2.8));
            continue;
        default:
            out.push_back(HostApp::AddMepElement(spec, HostApp::MepSystem::Ventilation, HostApp::MepKind::Terminal,
                                                 {fx, fy, 2.7}));
            continue;
        }
        out.push_back(HostApp::AddElement(spec));
    }
    return out;
}

}  // namespace

Int16 StoryFor(int elements) { return elements >= 100000 ? 1 : 0; }

const std::vector<API_Guid>& Plan(int elements)
{
    static std::map<int, std::vector<API_Guid>> plans;
    if (plans.empty()) {
        HostApp::SetStories(kStories, 0);
        HostApp::SetLayer(1, "Archicad Layer");
        plans[10000] = Seed(StoryFor(10000), 10000);
        plans[100000] = Seed(StoryFor(100000), 100000);
    }
    // Throws std::out_of_range for a size other than 10000 or 100000.
    return plans.at(elements);
}

void ShowPlan(int elements)
{
    // Must come first: the call that seeds makes story 0 current and would undo the switch below.
    Plan(elements);
    HostApp::SetStories(kStories, StoryFor(elements));
}

std::vector<API_Guid> Spread(const std::vector<API_Guid>& plan, int count, int first)
{
    std::vector<API_Guid> out;
    // count must be above zero. 10000 guids and a count of 300 give a step of 33, so first = 0
    // takes 0, 33 and so on up to 9867. The minimum of 1 keeps the loop advancing when count
    // exceeds the plan's size; fewer guids come back then.
    const std::size_t step = std::max<std::size_t>(1, plan.size() / static_cast<std::size_t>(count));
    for (std::size_t i = static_cast<std::size_t>(first);
         i < plan.size() && out.size() < static_cast<std::size_t>(count); i += step)
        out.push_back(plan[i]);
    return out;
}

double LoadAverage()
{
    double load[1] = {0.0};
    // getloadavg returns the number of samples it filled in, so -1.0 marks a load that could not
    // be read.
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

int RunInTemporaryHome(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built after the argument check and destroyed on return, after Shutdown, so the benchmarks
    // run wholly inside it.
    kxvtest::ScopedHome home;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lmnbench
