// One selection change on Lumeno's showing page, with 10 000 and 100 000
// elements in the view and 1, 300 and 5 000 of them selected: the host's
// notification through the module's handler, the stack comparison, the card
// and the list's tints written into the stand-in dialog manager. Measured
// against reading the stack once in the same run. Counters: each side's
// milliseconds of thread CPU time per run, their ratio and the one-minute
// load average.
#include <benchmark/benchmark.h>

#include "LinkedAddOn.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "lmn/BenchPlan.h"
#include "lmn/DrawOrderUtils.h"
#include "lmn/LmnModule.h"
#include "lmn/LmnPage.h"
#include "pvx/CpuTime.h"
#include "shell/VantorPalette.h"

namespace {

Lmn::LmnPage* OpenPage()
{
    lmnbench::Plan(10000);
    kxvtest::BootLinkedAddOn();
    Shell::VantorPalette::ShowTool(Core::Lumeno);
    return Lmn::CurrentPage();
}

void Raise(const std::vector<API_Guid>& selection)
{
    HostApp::SetSelection(selection);
    API_Neig neig;
    neig.guid = selection.front();
    HostApp::RaiseSelectionChange(&neig);
}

void BM_SelectionChange(benchmark::State& state)
{
    static Lmn::LmnPage* page = OpenPage();
    if (page == nullptr) {
        state.SkipWithError("Lumeno's page did not open");
        return;
    }
    const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
    lmnbench::ShowPlan(n);
    const std::vector<API_Guid>& plan = lmnbench::Plan(n);
    const std::vector<API_Guid> a = lmnbench::Spread(plan, k, 0), b = lmnbench::Spread(plan, k, 1);
    Raise(a);  // the page reads the new view's stack and fills its list once
    double reads = 0, changes = 0;
    std::int64_t runs = 0;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        const double t0 = kxvbench::CpuSeconds();
        benchmark::DoNotOptimize(Lmn::DrawOrderUtils::GetStack().GetSize());
        const double t1 = kxvbench::CpuSeconds();
        Raise(odd ? b : a);
        const double t2 = kxvbench::CpuSeconds();
        reads += t1 - t0;
        changes += t2 - t1;
        ++runs;
    }
    if (page->ViewStack().GetSize() < static_cast<USize>(n) * 9 / 10 || page->Card().positions.IsEmpty() ||
        page->Card().positions.GetSize() > static_cast<USize>(k))
        state.SkipWithError("the page did not show the selection");
    state.counters["stack_read_ms"] = 1000 * reads / static_cast<double>(runs);
    state.counters["change_ms"] = 1000 * changes / static_cast<double>(runs);
    state.counters["ratio"] = changes / reads;
    state.counters["load1"] = lmnbench::LoadAverage();
}

BENCHMARK(BM_SelectionChange)
    ->ArgsProduct({{10000, 100000}, {1, 300, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return lmnbench::RunInTemporaryHome(argc, argv); }
