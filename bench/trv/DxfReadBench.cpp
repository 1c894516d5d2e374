// Reading a large survey: the DXF reader against a plain pass over the same
// bytes (read the file in chunks, split it into lines) in the same process.
// The surveys are written at start by tests/data/trv/make_survey.py (ezdxf)
// into a temporary folder: R12 and R2000, each with LF and CR LF line ends,
// and a square R12 grid of POINTs on one layer.
// KXV_BENCH_POINTS sets the number of survey points (default 1000000),
// KXV_BENCH_GRID_POINTS those of the grid (default 300000); KXV_BENCH_SURVEYS
// names a folder holding surveys written earlier, which are then read in place.
//
// Counters: ratio = reader CPU time / plain pass CPU time (thread CPU time,
// which a busy machine disturbs less than the wall clock); peak_x = the
// reader's peak memory (resident set growth while parsing, measured in a child
// process with a fresh heap) / file size; load = the one-minute load average.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../pvx/CpuTime.h"
#include "trv/DxfParser.h"

extern char** environ;

namespace {

struct Survey {
    std::string name;
    std::string path;
    double bytes = 0;
    double peak = 0;  // bytes
};

std::vector<Survey> gSurveys;
std::string gFolder;

long KilobytesOf(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The reader's peak memory for one file, in a child with a fresh heap.
double PeakOf(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";  // resets the peak resident size to the current one
        }
        long before = KilobytesOf("VmRSS:");
        Trv::DxfParser parser;
        parser.Parse(path);
        long peak = KilobytesOf("VmHWM:");
        long grown = (peak - before) * 1024;
        ssize_t written = write(fds[1], &grown, sizeof grown);
        _exit(written == sizeof grown ? 0 : 1);
    }
    close(fds[1]);
    long grown = 0;
    ssize_t got = read(fds[0], &grown, sizeof grown);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == sizeof grown ? static_cast<double>(grown) : 0.0;
}

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

bool Generate(long points, long gridPoints, const char* existing)
{
    char folder[] = "/tmp/kxv-dxf-bench-XXXXXX";
    if (existing) {
        gFolder = existing;
    } else {
        if (!mkdtemp(folder))
            return false;
        gFolder = folder;
    }
    const std::string script = std::string(KXV_SOURCE_DIR) + "/tests/data/trv/make_survey.py";
    std::vector<pid_t> jobs;
    for (const char* version : {"R12", "R2000"}) {
        std::string lf = gFolder + "/survey_" + version + "_lf.dxf";
        std::string crlf = gFolder + "/survey_" + version + "_crlf.dxf";
        if (!existing)
            jobs.push_back(Spawn({"/usr/bin/python3", script, lf, "--points", std::to_string(points), "--version",
                                  version, "--crlf-copy", crlf}));
        gSurveys.push_back({std::string(version) + "_LF", lf});
        gSurveys.push_back({std::string(version) + "_CRLF", crlf});
    }
    const std::string grid = gFolder + "/grid_R12.dxf";
    if (!existing)
        jobs.push_back(Spawn(
            {"/usr/bin/python3", script, grid, "--points", std::to_string(gridPoints), "--version", "R12", "--grid"}));
    gSurveys.push_back({"R12_grid", grid});
    bool ok = true;
    for (pid_t pid : jobs) {
        int status = 0;
        ok = ok && pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    for (auto& s : gSurveys) {
        std::FILE* f = std::fopen(s.path.c_str(), "rb");
        if (!f)
            return false;
        std::fseek(f, 0, SEEK_END);
        s.bytes = static_cast<double>(std::ftell(f));
        std::fclose(f);
    }
    return ok;
}

// The reference: read the file in chunks and find every line.
std::size_t PlainPass(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return 0;
    std::vector<char> buffer(1 << 20);
    std::size_t lines = 0;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        const char* p = buffer.data();
        const char* end = p + got;
        while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    return lines;
}

void ReadSurvey(benchmark::State& state, const Survey* survey)
{
    double plain = 0;
    double parse = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const double t0 = kxvbench::CpuSeconds();
        benchmark::DoNotOptimize(PlainPass(survey->path));
        const double t1 = kxvbench::CpuSeconds();
        double t2 = 0;
        {
            Trv::DxfParser parser;
            parser.Parse(survey->path);
            t2 = kxvbench::CpuSeconds();
            points = parser.allPoints.size();
            benchmark::DoNotOptimize(points);
        }
        plain += t1 - t0;
        parse += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(survey->bytes) * state.iterations());
    state.counters["points"] = static_cast<double>(points);
    state.counters["plain_MBps"] = survey->bytes * state.iterations() / plain / 1e6;
    state.counters["ratio"] = parse / plain;
    state.counters["peak_x"] = survey->peak / survey->bytes;
    state.counters["file_MB"] = survey->bytes / 1e6;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load"] = load[0];
}

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("KXV_BENCH_POINTS");
    long points = env ? std::atol(env) : 1000000;
    const char* gridEnv = std::getenv("KXV_BENCH_GRID_POINTS");
    long gridPoints = gridEnv ? std::atol(gridEnv) : 300000;
    const char* existing = std::getenv("KXV_BENCH_SURVEYS");
    if (!existing)
        std::fprintf(stderr, "Generating surveys of %ld points and a grid of %ld with ezdxf…\n", points, gridPoints);
    if (!Generate(points, gridPoints, existing)) {
        std::fprintf(stderr, "Could not generate the surveys in %s.\n", gFolder.c_str());
        return 1;
    }
    for (auto& s : gSurveys)
        s.peak = PeakOf(s.path);
    for (const auto& s : gSurveys)
        benchmark::RegisterBenchmark(("DxfRead/" + s.name).c_str(), ReadSurvey, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!existing) {
        for (const auto& s : gSurveys)
            std::remove(s.path.c_str());
        rmdir(gFolder.c_str());
    }
    return 0;
}
