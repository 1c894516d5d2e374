// The import dialog's pipeline behind one change (re-plan, scene rebuild with
// its triangulation and trim, checks; no drawing), driven as a user types an
// offset, and one tracked step of the maximum-edge slider (re-trim of the
// stored surface, scene update, both previews drawn into the recording
// context), each against one triangulation of the same survey in the same run.
// Counters: update_ms or step_ms, and triangulate_ms (thread CPU time per run),
// and ratio, the first over the second.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "HostBoot.h"
#include "dg/DGHost.h"
#include "gfx/NativeContext.h"
#include "trv/Store.h"
#include "trv/Surface.h"
#include "trv/ui/TerrivoDialog.h"

namespace {

double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A survey of about n points: spot heights on ten layers at one point per
// 4 m², and a tenth of the points on ridge polylines of ten vertices.
std::string WriteSurvey(int n)
{
    const std::string path = std::filesystem::temp_directory_path().string() + "/kxv-dialog-bench-" +
                             std::to_string(getpid()) + "-" + std::to_string(n) + ".dxf";
    std::FILE* out = std::fopen(path.c_str(), "w");
    std::mt19937 rng(static_cast<unsigned>(n));
    const double side = std::sqrt(static_cast<double>(n)) * 2.0;
    std::uniform_real_distribution<double> u(0, side);
    auto z = [](double x, double y) { return 400.0 + 6.0 * std::sin(x / 40.0) + y / 100.0; };
    std::fputs("0\nSECTION\n2\nENTITIES\n", out);
    const int ridgeLines = n / 100;
    for (int i = 0; i < n - ridgeLines * 10; ++i) {
        const double x = u(rng), y = u(rng);
        std::fprintf(out, "0\nPOINT\n8\nSPOTS_%d\n10\n%.3f\n20\n%.3f\n30\n%.3f\n", i % 10, 2600000 + x, 1200000 + y,
                     z(x, y));
    }
    for (int l = 0; l < ridgeLines; ++l) {
        double x = u(rng), y = u(rng);
        std::fputs("0\nPOLYLINE\n8\nRIDGE\n66\n1\n70\n8\n", out);
        for (int k = 0; k < 10; ++k, x += 1.7, y += 0.9)
            std::fprintf(out, "0\nVERTEX\n8\nRIDGE\n10\n%.3f\n20\n%.3f\n30\n%.3f\n70\n32\n", 2600000 + x, 1200000 + y,
                         z(x, y));
        std::fputs("0\nSEQEND\n8\nRIDGE\n", out);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", out);
    std::fclose(out);
    return path;
}

void BM_OneChange(benchmark::State& state)
{
    TrvBench::BootHostOnce();
    const int n = static_cast<int>(state.range(0));
    const std::string path = WriteSurvey(n);
    Trv::Store store;
    store.placement = 1;  // Offset: the fields take typing
    store.offsetX = "-2600000";
    store.offsetY = "-1200000";
    Trv::TerrivoDialog dialog(store, path);
    double updates = 0, triangulations = 0;
    std::int64_t runs = 0;
    DG::Host::Script({DG::Host::Call([&] {
        // RIDGE is the last row in file order: mark it, as a user would.
        const short rows = DG::ListBox(dialog, Trv::TerrivoDialog::kLayerList).GetItemCount();
        DG::Host::Apply(dialog, DG::Host::ListClick(Trv::TerrivoDialog::kLayerList, rows, 13));
        bool odd = false;
        for (auto _ : state) {
            odd = !odd;
            const double t0 = CpuSeconds();
            DG::Host::Apply(dialog, DG::Host::Type(Trv::TerrivoDialog::kOffsetX, odd ? "-2600000.5" : "-2600000"));
            const double t1 = CpuSeconds();
            const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(dialog.CurrentPlan());
            benchmark::DoNotOptimize(surface.triangles.data());
            const double t2 = CpuSeconds();
            updates += t1 - t0;
            triangulations += t2 - t1;
            ++runs;
        }
        if (!dialog.IsReady())
            state.SkipWithError(dialog.Message().ToUtf8().c_str());
    })});
    dialog.Invoke();
    DG::Host::ClearScript();
    std::remove(path.c_str());
    if (runs > 0) {
        state.counters["update_ms"] = 1000 * updates / static_cast<double>(runs);
        state.counters["triangulate_ms"] = 1000 * triangulations / static_cast<double>(runs);
        state.counters["ratio"] = updates / triangulations;
    }
}

BENCHMARK(BM_OneChange)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Trim on, then the maximum edge dragged back and forth between a third and
// half of its range, one tracked event per step, as the pointer moves.
void BM_SliderStep(benchmark::State& state)
{
    TrvBench::BootHostOnce();
    const int n = static_cast<int>(state.range(0));
    const std::string path = WriteSurvey(n);
    Trv::Store store;
    using Dialog = Trv::TerrivoDialog;
    Dialog dialog(store, path);
    double steps = 0, triangulations = 0, trimmedShare = 0;
    std::int64_t runs = 0;
    DG::Host::Script({DG::Host::Call([&] {
        DG::Host::Apply(dialog, DG::Host::Click(Dialog::kTrimBays));
        const DG::Detail::ItemState* slider = dialog.FindItem(Dialog::kMaxEdge);
        const double low = slider->min + (slider->max - slider->min) / 3;
        const double high = slider->min + (slider->max - slider->min) / 2;
        bool odd = false;
        for (auto _ : state) {
            odd = !odd;
            const double t0 = CpuSeconds();
            DG::Host::Apply(dialog, DG::Host::Slide(Dialog::kMaxEdge, odd ? high : low, true));
            const NewDisplay::NativeContext& top = DG::Host::DrawUserItem(dialog, Dialog::kTopView);
            const NewDisplay::NativeContext& view3D = DG::Host::DrawUserItem(dialog, Dialog::kView3D);
            benchmark::DoNotOptimize(&top);
            benchmark::DoNotOptimize(&view3D);
            const double t1 = CpuSeconds();
            const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(dialog.CurrentPlan());
            benchmark::DoNotOptimize(surface.triangles.data());
            const double t2 = CpuSeconds();
            steps += t1 - t0;
            triangulations += t2 - t1;
            ++runs;
        }
        if (!dialog.IsReady())
            state.SkipWithError(dialog.Message().ToUtf8().c_str());
        trimmedShare = dialog.Scene().trimmedShare;
    })});
    dialog.Invoke();
    DG::Host::ClearScript();
    std::remove(path.c_str());
    if (runs > 0) {
        state.counters["step_ms"] = 1000 * steps / static_cast<double>(runs);
        state.counters["triangulate_ms"] = 1000 * triangulations / static_cast<double>(runs);
        state.counters["ratio"] = steps / triangulations;
        state.counters["trimmed_pct"] = 100 * trimmedShare;
    }
}

BENCHMARK(BM_SliderStep)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
