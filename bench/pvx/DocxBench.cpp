// One template with 50 fields filled into a document and the document
// re-synced with 50 new values, against running unzip and zip on the same
// file in the same run. Counters:
//   ratio      wall time of our fill + re-sync over two unzip + zip round trips
//              (each of our two saves unpacks, packs and tests the archive once)
//   own_ratio  our own work: the CPU time of this process during fill and
//              re-sync (the programs run as children and are not counted) over
//              the CPU time of the unzip and zip children of the round trips.
//              CPU time, unlike wall time, is not skewed by other load.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pvx/DocxPackage.h"
#include "pvx/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFields = 50;
const std::string kCorpusDocument =
    KXV_SOURCE_DIR "/../shared/corpus/docx/word2010_sections_hdr_ftr_clause_bookmarks.docx";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real document with 50 placeholders added to its body, every fifth one
// split over two runs by a proofing mark as Word leaves them.
struct Workspace {
    fs::path root;
    fs::path templ;
    std::vector<Pvx::DocxXml::Field> first;
    std::vector<Pvx::DocxXml::Field> second;

    Workspace()
    {
        root = fs::temp_directory_path() / ("kxv-bench-docx-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "pkg");
        Pvx::ProcessRunner::Run({"/usr/bin/cp", kCorpusDocument, (root / "in.zip").string()});
        Pvx::ProcessRunner::Run({"/usr/bin/unzip", "-q", (root / "in.zip").string(), "-d", (root / "pkg").string()});
        const fs::path main = root / "pkg/word/document.xml";
        std::string xml = ReadAll(main);
        std::string added;
        for (int i = 1; i <= kFields; ++i) {
            const std::string name = "Field " + std::to_string(i);
            if (i % 5 == 0)
                added += "<w:p><w:r><w:t xml:space=\"preserve\">" + name +
                         ": {{Field</w:t></w:r><w:proofErr "
                         "w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> " +
                         std::to_string(i) + "}} end</w:t></w:r></w:p>";
            else
                added += "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">" + name + ": {{" + name +
                         "}}.</w:t></w:r></w:p>";
            first.push_back({name, "Value " + std::to_string(i)});
            second.push_back({name, "Changed value " + std::to_string(i)});
        }
        xml.insert(xml.rfind("<w:sectPr"), added);
        std::ofstream(main, std::ios::binary) << xml;
        templ = root / "Template.docx";
        Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-D", "-r", "-q", templ.string(), "."}, (root / "pkg").string());
    }
    ~Workspace() { fs::remove_all(root); }
};

// unzip and zip of the same file, as one round trip.
double ProgramsRoundTrip(const Workspace& w, const fs::path& document)
{
    const fs::path folder = w.root / "ref";
    fs::remove_all(folder);
    const auto start = Clock::now();
    Pvx::ProcessRunner::Run({"/usr/bin/unzip", "-o", "-q", document.string(), "-d", folder.string()});
    Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-D", "-r", "-q", (w.root / "ref.docx").string(), "."},
                            folder.string());
    const double t = Seconds(start);
    fs::remove(w.root / "ref.docx");
    return t;
}

void BM_FillAndResync50Fields(benchmark::State& state)
{
    Workspace w;
    const fs::path document = w.root / "Document.docx";
    double ours = 0;
    double ownCpu = 0;
    double reference = 0;
    double programsCpu = 0;
    for (auto _ : state) {
        fs::remove(document);
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        {
            Pvx::DocxPackage package;
            package.Open(w.templ.string(), Pvx::DocxPackage::Generate);
            const auto result = package.Save(w.first, {"P1", "", "Template.docx", "V"}, document.string());
            if (!result.ok || result.outcome.changed.size() != kFields)
                state.SkipWithError("fill failed");
        }
        {
            Pvx::DocxPackage package;
            package.Open(document.string(), Pvx::DocxPackage::Resync);
            const auto result = package.Save(w.second, {"P1", "", "", "V"}, document.string());
            if (!result.ok || result.outcome.changed.size() != kFields)
                state.SkipWithError("re-sync failed");
        }
        const double t = Seconds(start);
        ownCpu += CpuSeconds(RUSAGE_SELF) - cpuBefore;
        fs::remove_all(w.root / "Pvx Backups");
        state.SetIterationTime(t);
        ours += t;
        const double childrenBefore = CpuSeconds(RUSAGE_CHILDREN);
        reference += ProgramsRoundTrip(w, w.templ) + ProgramsRoundTrip(w, document);
        programsCpu += CpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1000 / n;
    state.counters["unzip_zip_ms"] = reference * 1000 / n;
    state.counters["ratio"] = ours / reference;
    state.counters["own_cpu_ms"] = ownCpu * 1000 / n;
    state.counters["unzip_zip_cpu_ms"] = programsCpu * 1000 / n;
    state.counters["own_ratio"] = ownCpu / programsCpu;
}
BENCHMARK(BM_FillAndResync50Fields)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
