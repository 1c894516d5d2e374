// A Generate batch of 200 documents (5 templates x 40 projects, 50 fields
// each) and a Re-sync of the same 200 with every value changed, as wall time
// per document against the bare unzip + zip round trip of the same files in
// the same run. Counters: generate_ms and resync_ms per document,
// unzip_zip_ms per document, and the two ratios over it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "pvx/BatchRun.h"
#include "pvx/GeneratePlan.h"
#include "pvx/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The success checks below expect kTemplates * kProjects = 200 documents, and the per-document
// figures divide by the same product.
constexpr int kTemplates = 5;
constexpr int kProjects = 40;
constexpr int kFields = 50;

// Seconds since start, on the steady clock so that a change of the system time cannot distort a
// measurement.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A template whose body holds every field once, in a sentence of its own.
void WriteTemplate(const fs::path& root, int index)
{
    const fs::path pkg = root / ("t" + std::to_string(index));
    // An ofstream does not create folders, so both must exist before the parts are written.
    fs::create_directories(pkg / "word");
    fs::create_directories(pkg / "_rels");
    std::string body;
    for (int f = 1; f <= kFields; ++f)
        body += "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">Field " + std::to_string(f) +
                " of template " + std::to_string(index) + ": {{Field " + std::to_string(f) + "}}.</w:t></w:r></w:p>";
    // The stream is a temporary that closes at the end of the statement, so the part is complete
    // on disk before zip reads it.
    std::ofstream(pkg / "word/document.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\""
           "http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        << body << "</w:body></w:document>";
    std::ofstream(pkg / "[Content_Types].xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"http://schemas."
           "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
           "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
           "ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
           "wordprocessingml.document.main+xml\"/></Types>";
    std::ofstream(pkg / "_rels/.rels")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas."
           "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
           "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>";
    // Runs inside the package folder with "." as input, so entries are named from the package
    // root, such as word/document.xml. -D leaves out folder entries and -X extra file attributes.
    // zip would update an archive that already exists; the caller empties root before each pass,
    // so this one starts new.
    Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-D", "-r", "-q",
                             (root / ("Template " + std::to_string(index) + ".docx")).string(), "."},
                            pkg.string());
}

// Builds the same projects and field names on each call, with only the prefix of the values
// differing. Calling it with "Value " and then "Changed " is what makes the re-sync find a new
// value in every field.
std::vector<Pvx::Batch::Project> Projects(const std::string& prefix)
{
    std::vector<Pvx::Batch::Project> projects;
    for (int p = 1; p <= kProjects; ++p) {
        Pvx::Batch::Project project{"Project " + std::to_string(p), "P-" + std::to_string(p), {}};
        // Fields stay below 100, so p * 100 + f is different for each pair: project 3, field 7
        // gets 307 after the prefix. The names must match the {{Field n}} placeholders that
        // WriteTemplate puts in the body.
        for (int f = 1; f <= kFields; ++f)
            project.fields.push_back({"Field " + std::to_string(f), prefix + std::to_string(p * 100 + f)});
        projects.push_back(std::move(project));
    }
    return projects;
}

// unzip and zip of each document once.
double RoundTrips(const fs::path& root, const std::vector<Pvx::Batch::DocumentOutcome>& documents)
{
    const auto start = Clock::now();
    for (const Pvx::Batch::DocumentOutcome& d : documents) {
        const fs::path folder = root / "ref";
        // Starts from no folder, or files left from the previous document would be packed into
        // this one.
        fs::remove_all(folder);
        Pvx::ProcessRunner::Run({"/usr/bin/unzip", "-o", "-q", d.path, "-d", folder.string()});
        Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-D", "-r", "-q", (root / "ref.docx").string(), "."},
                                folder.string());
        // Removed so that the next zip writes a new archive instead of updating this one.
        fs::remove(root / "ref.docx");
    }
    return Since(start);
}

void BM_GenerateAndResync200(benchmark::State& state)
{
    // The process id keeps two runs on one machine out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("kxv-bench-batch-" + std::to_string(::getpid()));
    for (auto _ : state) {
        fs::remove_all(root);
        fs::create_directories(root / "out");
        Pvx::Batch::GenerateRequest request;
        for (int t = 1; t <= kTemplates; ++t) {
            WriteTemplate(root, t);
            request.templates.push_back(
                {(root / ("Template " + std::to_string(t) + ".docx")).string(), "Template " + std::to_string(t)});
        }
        request.projects = Projects("Value ");
        request.folder = (root / "out").string();
        request.subfolders = true;
        request.pattern = "{project} - {template}";
        std::vector<std::string> names;
        for (int f = 1; f <= kFields; ++f)
            names.push_back("Field " + std::to_string(f));

        // Templates, projects and names are ready by now, so the clock covers the planning and the
        // writing of the documents and none of the setup.
        auto start = Clock::now();
        const Pvx::Batch::GeneratePlan plan = Pvx::Batch::PlanGenerate(request, names);
        const Pvx::Batch::BatchResult made = Pvx::Batch::RunGenerate(request, plan, "V", nullptr);
        const double generate = Since(start);
        // A batch that fell short would give flattering times, so the run is marked as failed.
        // SkipWithError does not leave the function: the rest of this pass still executes.
        if (made.Count(Pvx::Batch::DocumentOutcome::Created) != kTemplates * kProjects)
            state.SkipWithError("the batch did not create every document");

        Pvx::Batch::ResyncRequest resync;
        resync.projects = Projects("Changed ");
        // projectIndex was assigned against request.projects. It stays valid for resync.projects
        // because Projects returns the same projects in the same order.
        for (const Pvx::Batch::PlannedDocument& d : plan.documents)
            resync.items.push_back({d.path, d.name, static_cast<int>(d.projectIndex), "", false});
        // Restarted here to keep the building of the re-sync request out of the figure.
        start = Clock::now();
        const Pvx::Batch::BatchResult synced = Pvx::Batch::RunResync(resync, "V", nullptr);
        const double resynced = Since(start);
        if (synced.Count(Pvx::Batch::DocumentOutcome::Updated) != kTemplates * kProjects)
            state.SkipWithError("the re-sync did not update every document");

        const double reference = RoundTrips(root, made.outcomes);
        const double n = kTemplates * kProjects;
        // Seconds for the whole batch become milliseconds per document: 12 s over 200 documents is
        // 60 ms. The ratios below divide two batch totals, so n cancels out.
        state.counters["generate_ms"] = generate * 1000 / n;
        state.counters["resync_ms"] = resynced * 1000 / n;
        state.counters["unzip_zip_ms"] = reference * 1000 / n;
        state.counters["generate_ratio"] = generate / reference;
        state.counters["resync_ratio"] = resynced / reference;
    }
    fs::remove_all(root);
}

}  // namespace

// One pass already covers 200 documents. The counters are assigned, not summed, so with more
// iterations the last pass alone would show. The library's own time also includes writing the
// templates, which makes the counters the figures to compare.
BENCHMARK(BM_GenerateAndResync200)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
