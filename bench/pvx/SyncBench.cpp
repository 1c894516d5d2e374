// A Project Info sync of one column of the project workbook (300 fields ×
// 500 project columns, with Custom and Category columns) into a Project Info
// of 300 fields in five groups whose values all differ, against reading that
// one column with the reader alone in the same run. Counters: read_ms, the
// reference's time per run, and ratio, the sync's over it; both in the
// thread's CPU time. Each sync writes every field, mirrors the order (all in
// place already) and writes the Session Report.
#include <benchmark/benchmark.h>

#include "BenchWorkbook.h"
#include "CpuTime.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "macos/CFLocale.h"
#include "pvx/ExcelReader.h"
#include "pvx/ProjectInfoSync.h"
#include "pvx/ui/WarningAlerts.h"

namespace {

using kxvbench::CpuSeconds;
using kxvbench::kFields;
using kxvbench::kProjects;

constexpr int kColumn = kProjects / 2;

std::vector<HostApp::PIGroup> ProjectInfo()
{
    std::vector<HostApp::PIGroup> groups(5);
    for (int g = 0; g < 5; ++g)
        groups[g].name = "Group " + std::to_string(g);
    for (int f = 0; f < kFields; ++f) {
        HostApp::PIField field;
        field.name = "Field " + std::to_string(f + 1);
        field.value = "old";
        field.custom = true;
        groups[f % 5].fields.push_back(field);
    }
    return groups;
}

void BM_SyncProjectColumn(benchmark::State& state)
{
    HostApp::AdoptMainThread();
    HostLocale::SetCurrent("en_US");
    const std::string path = kxvbench::WorkbookPath(false, true);
    const GS::UniString columnName = ("Project " + std::to_string(kColumn + 1)).c_str();
    const std::vector<HostApp::PIGroup> seed = ProjectInfo();
    double ours = 0, reference = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HostApp::SetProjectInfo(seed);
        state.ResumeTiming();
        double start = CpuSeconds();
        const Pvx::SyncResult result = Pvx::RunSync(path.c_str(), kColumn, columnName, "", Pvx::WarningAlerts());
        ours += CpuSeconds() - start;
        if (!result.ok || result.updated != kFields)
            state.SkipWithError("the sync did not update every field");

        state.PauseTiming();
        start = CpuSeconds();
        Pvx::ExcelReader reader;
        reader.Open(path.c_str());
        benchmark::DoNotOptimize(reader.ReadProjectNames().GetSize() +
                                 reader.ReadProjectInfoForColumn(kColumn).GetSize());
        reader.Close();
        reference += CpuSeconds() - start;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["read_ms"] = reference / runs * 1000;
    state.counters["ratio"] = ours / reference;
}

}  // namespace

BENCHMARK(BM_SyncProjectColumn)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
