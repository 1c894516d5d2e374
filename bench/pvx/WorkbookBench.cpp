// Opening the project workbook and reading one project column, as the page
// does on every refresh, against only inflating the same parts with libzip in
// the same run. The workbook has 300 fields × 500 project columns, with and
// without a further sheet of 100,000 rows the reader never needs. Counters:
// inflate_ms, the reference's time per run, and ratio, ours over it; both
// are the thread's CPU time, which a busy machine disturbs less than the
// wall clock.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "BenchWorkbook.h"
#include "CpuTime.h"
#include "macos/CFLocale.h"
#include "pvx/ExcelReader.h"

namespace {

using kxvbench::CpuSeconds;
using kxvbench::kProjects;
using kxvbench::WorkbookPath;

const char* const kParts[] = {"_rels/.rels",          "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                              "xl/sharedStrings.xml", "xl/styles.xml",   "xl/worksheets/sheet1.xml"};

// The reference: only inflating the parts the reader reads.
size_t InflateParts(const std::string& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    size_t total = 0;
    char buffer[1 << 16];
    for (const char* part : kParts) {
        zip_file_t* file = zip_fopen(archive, part, 0);
        for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
            total += static_cast<size_t>(got);
        zip_fclose(file);
    }
    zip_discard(archive);
    return total;
}

void BM_ReadProjectColumn(benchmark::State& state)
{
    HostLocale::SetCurrent("en_US");
    const bool extra = state.range(0) != 0;
    const std::string path = WorkbookPath(extra);
    double ours = 0, reference = 0;
    int runs = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        Pvx::ExcelReader reader;
        if (!reader.Open(GS::UniString(path)))
            state.SkipWithError("open failed");
        const auto names = reader.ReadProjectNames();
        const auto fields = reader.ReadProjectInfoForColumn(kProjects / 2);
        benchmark::DoNotOptimize(fields.GetSize() + names.GetSize());
        reader.Close();
        ours += CpuSeconds() - start;

        state.PauseTiming();
        start = CpuSeconds();
        benchmark::DoNotOptimize(InflateParts(path));
        reference += CpuSeconds() - start;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["inflate_ms"] = reference / runs * 1000;
    state.counters["ratio"] = ours / reference;
}

}  // namespace

BENCHMARK(BM_ReadProjectColumn)->Arg(0)->Arg(1)->ArgName("extra_sheet")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
