// The import dialog's previews against a triangulation of the same survey, in
// one run: building the scene from the engine's plan (which triangulates and
// trims), drawing the Top view and the shaded 3D view into the recording
// context, and one hit test in each view. Like a window, each drawing reuses
// its context's storage from the frame before; the redraw of both previews
// keeps the 3D view's cache as the dialog does, once with the view still (a
// pointer move) and once turned a step every frame. BM_DialogRedraw takes the
// path a redraw takes in an open import dialog: the dialog manager's update
// events of both previews, in the contexts the host hands out. Surveys of 10 k,
// 100 k and 300 k uniform points over 20 layers with 100 ridge lines of 100
// segments. Counter ratio: the benchmark's time over the median of several
// triangulations, as one cold run is slower than the rest; times are the
// thread's CPU time, as the machine is shared.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "HostBoot.h"
#include "dg/DGHost.h"
#include "gfx/NativeContext.h"
#include "trv/SceneBuild.h"
#include "trv/Store.h"
#include "trv/ui/TerrivoDialog.h"
#include "trv/ui/TopView.h"
#include "trv/ui/View3D.h"

namespace {

namespace Art = Trv::DialogArt;

constexpr float kWidth = 440;
constexpr float kHeight = 320;

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Trv::MeshPoint Pt(double x, double y, double z, int layer)
{
    Trv::MeshPoint p;
    p.x = std::round(x * 1000.0) / 1000.0;
    p.y = std::round(y * 1000.0) / 1000.0;
    p.z = std::round(z * 1000.0) / 1000.0;
    p.layerIndex = layer;
    return p;
}

struct Survey {
    Trv::DxfParser parser;
    Trv::MeshPlan plan;
    Trv::Terrain::Surface surface;
    Trv::Terrain::Outline outline;
    Art::PreviewScene scene;
    double triangulate = 0;  // seconds, the median of kTriangulations
};

constexpr int kTriangulations = 5;

// Seconds of a triangulation of the plan: the median of several runs.
double TriangulateSeconds(const Trv::MeshPlan& plan)
{
    std::vector<double> runs;
    for (int i = 0; i < kTriangulations; ++i) {
        const double start = Now();
        const Trv::Terrain::Surface surface = Trv::Terrain::Triangulate(plan);
        runs.push_back(Now() - start);
        benchmark::DoNotOptimize(surface.triangles.data());
    }
    std::nth_element(runs.begin(), runs.begin() + kTriangulations / 2, runs.end());
    return runs[kTriangulations / 2];
}

// One point per 4 m², a gentle hill, 20 layers; 10,000 ridge segments.
std::unique_ptr<Survey> MakeSurvey(int n)
{
    auto s = std::make_unique<Survey>();
    for (int i = 0; i < 20; ++i) {
        s->parser.AddLayer("SURVEY_" + std::to_string(i));
        s->parser.layerColors.emplace_back("SURVEY_" + std::to_string(i), i + 1);
    }
    std::mt19937 rng(static_cast<unsigned>(n));
    const double side = std::sqrt(static_cast<double>(n)) * 2.0;
    std::uniform_real_distribution<double> u(0, side);
    auto height = [side](double x, double y) { return 100 + 8 * std::sin(x / side * 6) + 5 * std::cos(y / side * 4); };
    for (int line = 0; line < 100; ++line) {
        std::vector<Trv::MeshPoint> pts;
        const double y0 = (line + 0.5) * side / 100;
        for (int k = 0; k <= 100; ++k) {
            const double x = (k + 0.013) * side / 100.5;
            const double y = y0 + std::sin(k * 0.7) * side / 800 + 0.0137;
            pts.push_back(Pt(x, y, height(x, y), 19));
        }
        s->plan.ridgeLines.push_back(std::move(pts));
    }
    for (int i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng);
        s->plan.singles.push_back(Pt(x, y, height(x, y), i % 19));
    }
    s->plan.pointCount = n + 100 * 101;
    s->triangulate = TriangulateSeconds(s->plan);
    Art::FillScene(s->parser, s->plan, s->scene, s->surface);
    Trv::Terrain::TrimSettings trim;
    trim.enabled = true;
    Art::TrimScene(s->surface, trim, s->outline, s->scene);
    return s;
}

Survey& Cached(int n)
{
    static std::map<int, std::unique_ptr<Survey>> cache;
    auto& slot = cache[n];
    if (!slot)
        slot = MakeSurvey(n);
    return *slot;
}

Art::Theme LightTheme()
{
    Art::Theme theme;
    theme.canvas = Gfx::Color(0xFA, 0xFA, 0xFA);
    theme.ink = Gfx::Color(0x26, 0x26, 0x26);
    theme.outline = Gfx::Color(0x2F, 0x8F, 0x55);
    return theme;
}

// One frame first, untimed: a window open on the dialog has drawn before.
template <typename Body> void Measure(benchmark::State& state, Survey& s, Body body)
{
    body();
    double total = 0;
    for (auto _ : state) {
        const double start = Now();
        body();
        const double t = Now() - start;
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["triangulate_ms"] = s.triangulate * 1000;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / s.triangulate;
    state.counters["triangles"] = static_cast<double>(s.scene.triangles.size() / 3);
}

void BM_SceneBuild(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    Measure(state, s, [&] {
        Art::PreviewScene scene;
        Trv::Terrain::Surface surface;
        Trv::Terrain::Outline outline;
        Art::FillScene(s.parser, s.plan, scene, surface);
        Trv::Terrain::TrimSettings trim;
        trim.enabled = true;
        Art::TrimScene(surface, trim, outline, scene);
        benchmark::DoNotOptimize(scene.triangles.data());
    });
}

void BM_DrawTop(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    const Art::Theme theme = LightTheme();
    NewDisplay::NativeContext ctx;
    Measure(state, s, [&] {
        ctx.Reset();
        Art::DrawTopView(ctx, kWidth, kHeight, theme, s.scene, Art::PreviewView());
        benchmark::DoNotOptimize(ctx.RecordCount());
    });
}

void BM_Draw3DShaded(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    const Art::Theme theme = LightTheme();
    Art::PreviewView view;
    view.mode = Art::kShaded;
    NewDisplay::NativeContext ctx;
    Measure(state, s, [&] {
        ctx.Reset();
        Art::Draw3DView(ctx, kWidth, kHeight, theme, s.scene, view);
        benchmark::DoNotOptimize(ctx.RecordCount());
    });
}

// Both previews as every pointer move or slider step redraws them; turning
// makes the 3D view sort its triangles again on each frame.
void RedrawBoth(benchmark::State& state, bool turning)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    const Art::Theme theme = LightTheme();
    Art::PreviewView view;
    view.mode = Art::kShaded;
    NewDisplay::NativeContext top, solid;
    Art::View3DCache cache;
    Measure(state, s, [&] {
        if (turning)
            view.turnSteps = (view.turnSteps + 1) % 12;
        top.Reset();
        solid.Reset();
        Art::DrawTopView(top, kWidth, kHeight, theme, s.scene, view);
        Art::Draw3DView(solid, kWidth, kHeight, theme, s.scene, view, cache);
        benchmark::DoNotOptimize(solid.RecordCount());
    });
}

void BM_RedrawBoth(benchmark::State& state) { RedrawBoth(state, false); }
void BM_RedrawBothTurning(benchmark::State& state) { RedrawBoth(state, true); }

// What the recording context alone costs for the shaded view's triangles:
// the same operations with fixed coordinates and colours.
void BM_RecordTrianglesOnly(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    const Gfx::Color grey(200, 200, 200);
    const std::size_t count = s.scene.triangles.size() / 3;
    NewDisplay::NativeContext ctx;
    Measure(state, s, [&] {
        ctx.Reset();
        for (std::size_t t = 0; t < count; ++t) {
            ctx.BeginPolygon(NewDisplay::LinearGradientFillEffect(grey, grey, {1, 2}, {1, 3}));
            ctx.MoveTo(1, 2);
            ctx.LineTo(3, 4);
            ctx.LineTo(5, 6);
            ctx.EndPolygon();
        }
        benchmark::DoNotOptimize(ctx.RecordCount());
    });
}

void BM_HitTop(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    Measure(state, s, [&] {
        benchmark::DoNotOptimize(Art::TopViewHitAt(s.scene, Art::PreviewView(), kWidth, kHeight, 200, 150, false));
    });
}

void BM_Hit3D(benchmark::State& state)
{
    Survey& s = Cached(static_cast<int>(state.range(0)));
    Art::PreviewView view;
    view.mode = Art::kShaded;
    view.highlightLayer = 3;
    Measure(state, s,
            [&] { benchmark::DoNotOptimize(Art::View3DHitAt(s.scene, view, kWidth, kHeight, 200, 150, false)); });
}

// The survey as a DXF file: its single points on their layers, then the ridge
// lines on the last layer as 3D polylines.
std::string WriteSurvey(const Survey& s, int n)
{
    const std::string path = std::filesystem::temp_directory_path().string() + "/kxv-preview-bench-" +
                             std::to_string(getpid()) + "-" + std::to_string(n) + ".dxf";
    std::FILE* out = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nENTITIES\n", out);
    for (const Trv::MeshPoint& p : s.plan.singles)
        std::fprintf(out, "0\nPOINT\n8\nSURVEY_%d\n10\n%.3f\n20\n%.3f\n30\n%.3f\n", p.layerIndex, p.x, p.y, p.z);
    for (const auto& line : s.plan.ridgeLines) {
        std::fputs("0\nPOLYLINE\n8\nSURVEY_19\n66\n1\n70\n8\n", out);
        for (const Trv::MeshPoint& p : line)
            std::fprintf(out, "0\nVERTEX\n8\nSURVEY_19\n10\n%.3f\n20\n%.3f\n30\n%.3f\n70\n32\n", p.x, p.y, p.z);
        std::fputs("0\nSEQEND\n8\nSURVEY_19\n", out);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", out);
    std::fclose(out);
    return path;
}

// The survey open in the import dialog as a user sets it up (the ridge layer
// marked, bays trimmed, the 3D view shaded); each frame the dialog manager
// redraws both previews, as after a pointer move.
void BM_DialogRedraw(benchmark::State& state)
{
    TrvBench::BootHostOnce();
    const int n = static_cast<int>(state.range(0));
    const std::string path = WriteSurvey(Cached(n), n);
    Trv::Store store;
    using Dialog = Trv::TerrivoDialog;
    Dialog dialog(store, path);
    double total = 0, triangulate = 0, triangles = 0;
    DG::Host::Script({DG::Host::Call([&] {
        // SURVEY_19, the ridge lines' layer, is the last row in file order.
        const short rows = DG::ListBox(dialog, Dialog::kLayerList).GetItemCount();
        DG::Host::Apply(dialog, DG::Host::ListClick(Dialog::kLayerList, rows, 13));
        DG::Host::Apply(dialog, DG::Host::Click(Dialog::kTrimBays));
        DG::Host::Apply(dialog, DG::Host::Pick(Dialog::kViewMode, 2));
        if (!dialog.IsReady() || dialog.CurrentPlan().ridgeLines.empty()) {
            state.SkipWithError("the survey is not ready in the dialog");
            return;
        }
        auto redraw = [&] {
            const NewDisplay::NativeContext& top = DG::Host::DrawUserItem(dialog, Dialog::kTopView);
            benchmark::DoNotOptimize(top.RecordCount());
            const NewDisplay::NativeContext& view3D = DG::Host::DrawUserItem(dialog, Dialog::kView3D);
            benchmark::DoNotOptimize(view3D.RecordCount());
        };
        redraw();  // an open window has drawn once
        for (auto _ : state) {
            const double start = Now();
            redraw();
            const double t = Now() - start;
            state.SetIterationTime(t);
            total += t;
        }
        triangulate = TriangulateSeconds(dialog.CurrentPlan());
        triangles = static_cast<double>(dialog.Scene().triangles.size() / 3);
    })});
    dialog.Invoke();
    DG::Host::ClearScript();
    std::remove(path.c_str());
    if (triangulate > 0) {
        state.counters["triangulate_ms"] = triangulate * 1000;
        state.counters["ratio"] = total / static_cast<double>(state.iterations()) / triangulate;
        state.counters["triangles"] = triangles;
    }
}

}  // namespace

BENCHMARK(BM_SceneBuild)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTop)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw3DShaded)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBoth)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBothTurning)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogRedraw)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordTrianglesOnly)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTop)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hit3D)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
