// Reading a large survey: the DXF reader against a plain pass over the same
// bytes (read the file in chunks, split it into lines) in the same process.
// The surveys are written by tests/data/trv/make_survey.py (ezdxf) into a
// temporary folder when the first row that reads them runs, and removed at
// exit: R12 and R2000, each with LF and CR LF line ends, and a square R12
// grid of POINTs on one layer.
// KXV_BENCH_POINTS sets the number of survey points (default 1000000),
// KXV_BENCH_GRID_POINTS those of the grid (default 300000); KXV_BENCH_SURVEYS
// names a folder holding surveys written earlier, which are then read in place.
//
// Counters: ratio = reader CPU time / plain pass CPU time (thread CPU time,
// which a busy machine disturbs less than the wall clock); peak_x = the
// reader's peak memory (resident set growth while parsing, measured in a child
// process with a fresh heap) / file size; load = the one-minute load average.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../pvx/CpuTime.h"
#include "trv/DxfParser.h"

extern char** environ;

namespace {

// One run of the survey script; it may write two surveys (names in the folder).
struct Job {
    std::string file;
    std::string crlfCopy;  // empty: none
    std::string version;
    long points = 0;
    bool grid = false;
    bool ran = false;
    bool ok = false;
};

struct Survey {
    std::string name;
    std::string path;
    int job = -1;  // in gJobs; -1: written earlier, read in place
    bool measured = false;
    double bytes = 0;
    double peak = 0;  // bytes
};

std::vector<Job> gJobs;
std::vector<Survey> gSurveys;
std::string gFolder;
bool gFolderMade = false;
std::vector<std::string> gWritten;  // every survey's path once the folder is made
volatile pid_t gWriter = 0;         // the survey script while it runs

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

// The rows and the script runs that write their surveys; nothing is written yet.
void PlanSurveys(long points, long gridPoints, const char* existing)
{
    for (const char* version : {"R12", "R2000"}) {
        const std::string lf = std::string("survey_") + version + "_lf.dxf";
        const std::string crlf = std::string("survey_") + version + "_crlf.dxf";
        gJobs.push_back({lf, crlf, version, points, false});
        gSurveys.push_back({std::string(version) + "_LF", lf, static_cast<int>(gJobs.size()) - 1});
        gSurveys.push_back({std::string(version) + "_CRLF", crlf, static_cast<int>(gJobs.size()) - 1});
    }
    gJobs.push_back({"grid_R12.dxf", "", "R12", gridPoints, true});
    gSurveys.push_back({"R12_grid", "grid_R12.dxf", static_cast<int>(gJobs.size()) - 1});
    if (existing) {
        gFolder = existing;
        for (Survey& s : gSurveys)
            s.job = -1;
    }
}

std::string Path(const Survey& survey) { return gFolder + "/" + survey.path; }

// The surveys of a folder this run made, and the folder. Only unlink and
// rmdir: a signal handler calls it too.
void RemoveSurveys()
{
    if (!gFolderMade)
        return;
    for (const std::string& file : gWritten)
        unlink(file.c_str());
    rmdir(gFolder.c_str());
}

// An interrupted run stops the script and removes the surveys too; the
// default action then ends it.
void RemoveAndStop(int sig)
{
    if (const pid_t writer = gWriter; writer > 0) {
        kill(writer, SIGTERM);
        waitpid(writer, nullptr, 0);
    }
    RemoveSurveys();
    signal(sig, SIG_DFL);
    raise(sig);
}

bool RunJob(Job& job)
{
    if (!gFolderMade) {
        std::error_code ec;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "kxv-dxf-bench-XXXXXX").string();
        if (ec || !mkdtemp(folder.data()))
            return false;
        gFolder = folder;
        for (const Survey& s : gSurveys)
            gWritten.push_back(Path(s));
        gFolderMade = true;
    }
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(KXV_SOURCE_DIR) + "/tests/data/trv/make_survey.py",
                                  gFolder + "/" + job.file,
                                  "--points",
                                  std::to_string(job.points),
                                  "--version",
                                  job.version};
    if (job.grid)
        args.push_back("--grid");
    if (!job.crlfCopy.empty())
        args.insert(args.end(), {"--crlf-copy", gFolder + "/" + job.crlfCopy});
    std::fprintf(stderr, "Writing %s (%ld points) with ezdxf…\n", job.file.c_str(), job.points);
    const pid_t pid = Spawn(args);
    gWriter = pid;
    int status = 0;
    const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    gWriter = 0;
    return ok;
}

// The survey written (once) and measured; false when it cannot be.
bool Ready(Survey& survey)
{
    if (survey.job >= 0) {
        Job& job = gJobs[survey.job];
        if (!job.ran) {
            job.ran = true;
            job.ok = RunJob(job);
        }
        if (!job.ok)
            return false;
    }
    if (!survey.measured) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(Path(survey), ec);
        if (ec)
            return false;
        survey.bytes = static_cast<double>(size);
        survey.peak = PeakOf(Path(survey));
        survey.measured = true;
    }
    return true;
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

void ReadSurvey(benchmark::State& state, Survey* survey)
{
    if (!Ready(*survey)) {
        state.SkipWithError(("no survey " + Path(*survey)).c_str());
        return;
    }
    double plain = 0;
    double parse = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const double t0 = kxvbench::CpuSeconds();
        benchmark::DoNotOptimize(PlainPass(Path(*survey)));
        const double t1 = kxvbench::CpuSeconds();
        double t2 = 0;
        {
            Trv::DxfParser parser;
            parser.Parse(Path(*survey));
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
    // The arguments first: --help and a mistyped flag end here, and a
    // filter decides which rows run and so which surveys are written.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* env = std::getenv("KXV_BENCH_POINTS");
    long points = env ? std::atol(env) : 1000000;
    const char* gridEnv = std::getenv("KXV_BENCH_GRID_POINTS");
    long gridPoints = gridEnv ? std::atol(gridEnv) : 300000;
    PlanSurveys(points, gridPoints, std::getenv("KXV_BENCH_SURVEYS"));
    std::atexit(RemoveSurveys);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, RemoveAndStop);
    for (Survey& s : gSurveys)
        benchmark::RegisterBenchmark(("DxfRead/" + s.name).c_str(), ReadSurvey, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
