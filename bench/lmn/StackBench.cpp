// Lumeno's reads of the draw order on plans of 10 000 and 100 000 elements,
// each against one plain walk over the same view in the same run: the stack
// read, the comparison of an unchanged stack with the one shown, and the
// stack at a point. Then one point test on a 10 000-vertex outline with arcs
// against reading that outline's memo. Counters: each side's milliseconds
// of thread CPU time per run, their ratio and the one-minute load average.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "lmn/BenchPlan.h"
#include "lmn/DrawOrderUtils.h"
#include "lmn/ElementOutline.h"
#include "lmn/StackAtPoint.h"
#include "pvx/CpuTime.h"

namespace {

using namespace Lmn::DrawOrderUtils;

void Boot()
{
    static bool booted = false;
    if (booted)
        return;
    HostApp::Config config;
    config.resourcesDir = KXV_RESOURCES_DIR;
    HostApp::Boot(HostApp::AddOnEntries{}, config);
    booted = true;
}

// The host's draw-order walk of the current view with nothing done per element.
int PlainWalk()
{
    int count = 0;
    if (ACAPI_DrawOrder_DrawOrderInit() != NoError)
        return 0;
    API_Elem_Head head{};
    while (ACAPI_DrawOrder_DrawOrderGetNext(0x3406, &head) == NoError)
        ++count;
    ACAPI_DrawOrder_DrawOrderTerm();
    return count;
}

// True when both stacks list the same elements in the same order: the
// comparison an unchanged view's refresh costs.
bool SameOrder(const GS::Array<StackItem>& a, const GS::Array<StackItem>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (USize i = 0; i < a.GetSize(); ++i)
        if (a[i].guid != b[i].guid)
            return false;
    return true;
}

// Runs the reference and the measured work once per iteration, alternately,
// and reports both and their ratio.
void Compare(benchmark::State& state, const char* name, const std::function<void()>& reference,
             const std::function<void()>& measured)
{
    double ref = 0, work = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const double t0 = kxvbench::CpuSeconds();
        reference();
        const double t1 = kxvbench::CpuSeconds();
        measured();
        const double t2 = kxvbench::CpuSeconds();
        ref += t1 - t0;
        work += t2 - t1;
        ++runs;
    }
    state.counters["reference_ms"] = 1000 * ref / static_cast<double>(runs);
    state.counters[std::string(name) + "_ms"] = 1000 * work / static_cast<double>(runs);
    state.counters["ratio"] = work / ref;
    state.counters["load1"] = lmnbench::LoadAverage();
}

void Prepare(benchmark::State& state)
{
    Boot();
    lmnbench::ShowPlan(static_cast<int>(state.range(0)));
    GetStack();  // names cached and the view settled, as after the page's first read
}

void BM_StackRead(benchmark::State& state)
{
    Prepare(state);
    Compare(
        state, "stack", [] { benchmark::DoNotOptimize(PlainWalk()); },
        [] { benchmark::DoNotOptimize(GetStack().GetSize()); });
}

void BM_UnchangedComparison(benchmark::State& state)
{
    Prepare(state);
    const GS::Array<StackItem> shown = GetStack();
    const GS::Array<StackItem> fresh = GetStack();
    Compare(
        state, "compare", [] { benchmark::DoNotOptimize(PlainWalk()); },
        [&] { benchmark::DoNotOptimize(SameOrder(fresh, shown)); });
}

void BM_StackAtPoint(benchmark::State& state)
{
    Prepare(state);
    // Inside a room in the middle of the plan: its zone, finish, slab and duct.
    const int rooms = static_cast<int>(state.range(0)) / 20;
    const int room = rooms / 2 + 50;
    const double x = (room % 100) * 5.0 + 2.6, y = (room / 100) * 5.0 + 2.5;
    std::size_t hits = 0;
    Compare(
        state, "point", [] { benchmark::DoNotOptimize(PlainWalk()); }, [&] { hits = GetStackAtPoint(x, y).GetSize(); });
    state.counters["rows"] = static_cast<double>(hits);
}

// A 10 000-vertex fill: a wavy ring whose every tenth edge is an arc.
API_Guid BigOutline()
{
    static API_Guid guid = [] {
        constexpr int kVertices = 10000;
        std::vector<API_Coord> ring;
        std::vector<HostApp::ContourArc> arcs;
        for (int i = 0; i < kVertices; ++i) {
            const double a = 2 * M_PI * i / kVertices;
            const double r = 50.0 + 0.5 * std::sin(40 * a);
            ring.push_back({r * std::cos(a), r * std::sin(a)});
            if (i % 10 == 0)
                arcs.push_back({0, i, 0.3});
        }
        HostApp::ElementSpec spec;
        spec.type = API_HatchID;
        spec.onFloorPlan = false;
        HostApp::SetPolygon(spec, {ring}, arcs);
        return HostApp::AddElement(spec);
    }();
    return guid;
}

void BM_OutlinePoint(benchmark::State& state)
{
    Boot();
    API_Elem_Head head{};
    head.guid = BigOutline();
    head.type = API_ElemType(API_HatchID);
    Lmn::ElementOutline::Answer answer = Lmn::ElementOutline::NotTested;
    Compare(
        state, "point",
        [&] {
            API_ElementMemo memo{};
            benchmark::DoNotOptimize(ACAPI_Element_GetMemo(head.guid, &memo, APIMemoMask_Polygon));
            ACAPI_DisposeElemMemoHdls(&memo);
        },
        [&] { answer = Lmn::ElementOutline::Test(head, 10.0, 5.0); });
    if (answer != Lmn::ElementOutline::Inside)
        state.SkipWithError("the point should lie inside the outline");
}

BENCHMARK(BM_StackRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UnchangedComparison)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StackAtPoint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OutlinePoint)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

int main(int argc, char** argv) { return lmnbench::RunInTemporaryHome(argc, argv); }
