// Generate Documents: planning, the run document by document, the report.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "DocxFixture.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchReport.h"
#include "pvx/BatchRun.h"
#include "pvx/GeneratePlan.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace Pvx::Batch {
namespace {

namespace fs = std::filesystem;
using kxvtest::FileBytes;

const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The text goes into the XML unescaped, so it must not contain characters such as & or <.
std::string Document(const std::string& text)
{
    return "<w:document " + kW + "><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
}

// The field names are those of fieldNames_, so patterns and templates can use both. The client is
// derived from the column, for example "Client of Alpha", which lets a test tell from a written
// document whose values went into it.
Project MakeProject(const std::string& column, const std::string& number)
{
    return {column, number, {{"Project Number", number}, {"Client", "Client of " + column}}};
}

// Templates are made in dir_ and documents go to out_ below it, so a document can meet its own
// template only in a test that sets the request's folder to dir_.
class GenerateBatch : public testing::Test {
protected:
    void SetUp() override
    {
        // TMPDIR points to a folder of its own, so temporary files placed by that variable stay
        // apart from the folders whose contents the tests count.
        setenv("TMPDIR", tmp_.Path().c_str(), 1);
        // The folder has to exist before a plan is made, because planning refuses a request whose
        // folder is missing.
        fs::create_directory(out_);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    Template MakeTemplate(const std::string& name, const std::string& text = "{{Project Number}} for {{Client}}")
    {
        const std::string path = dir_ / (name + ".docx");
        EXPECT_TRUE(kxvtest::MakeDocx(path, kxvtest::MinimalDocx(Document(text))));
        return {path, name};
    }

    GenerateRequest Request(std::vector<Template> templates, std::vector<Project> projects,
                            const std::string& pattern = "{project} - {template}")
    {
        GenerateRequest r;
        r.templates = std::move(templates);
        r.projects = std::move(projects);
        r.folder = out_;
        r.pattern = pattern;
        r.date = "2026-01-15";
        return r;
    }

    // Puts each document into one text with the number of its action. In the tests below, 0 stands
    // for a free name, 1 for replacing, 2 for a numbered name, 3 for an existing file under policy
    // 0 and 4 for a file to be replaced that is open in Word.
    std::vector<std::string> Names(const GeneratePlan& plan)
    {
        std::vector<std::string> names;
        for (const PlannedDocument& d : plan.documents)
            names.push_back(d.name + ":" + std::to_string(d.action));
        return names;
    }

    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
    // Initialised from dir_, so it has to stay declared after it: members are constructed in the
    // order of their declaration.
    const std::string out_ = dir_ / "out";
    const std::vector<std::string> fieldNames_{"Project Number", "Client"};
};

TEST_F(GenerateBatch, PlansEveryProjectAndTemplateOrRefusesWithOneSentence)
{
    const Template letter = MakeTemplate("Letter");
    const Template offer = MakeTemplate("Offer");
    const Project alpha = MakeProject("Alpha", "P-1");
    const Project beta = MakeProject("Beta", "P-2");

    // Three projects and two templates make six documents, project by project. Index 1 is
    // therefore Alpha's second template and index 2 already Beta's first.
    const GeneratePlan six =
        PlanGenerate(Request({letter, offer}, {alpha, beta, MakeProject("Gamma", "P-3")}), fieldNames_);
    EXPECT_EQ(six.problem, "");
    ASSERT_EQ(six.documents.size(), 6u);
    EXPECT_EQ(six.documents[1].name, "Alpha - Offer.docx");
    EXPECT_EQ(six.documents[2].name, "Beta - Letter.docx");
    EXPECT_EQ(six.ToMake(), 6);

    struct Case {
        GenerateRequest request;
        std::string problem;
    };
    GenerateRequest noFolder = Request({letter}, {alpha});
    noFolder.folder = dir_ / "gone";
    // "Old.docx" is only named and never written, so planning finds no file at its path.
    GenerateRequest noTemplate = Request({letter, {dir_ / "Old.docx", "Old"}}, {alpha});
    // In the clashes the later of the two names is quoted: "ALPHA.docx" after "Alpha.docx". "A/B"
    // and "A-B" clash because the slash is turned into a hyphen, although the pattern already
    // contains {project}.
    const Case cases[] = {
        {Request({letter}, {alpha, beta}, "{template}"),
         "Add {project} to the file names: \xE2\x80\x9CLetter.docx\xE2\x80\x9D would be the name for several "
         "projects."},
        {Request({letter, offer}, {alpha}, "{project}"),
         "Add {template} to the file names: \xE2\x80\x9C"
         "Alpha.docx\xE2\x80\x9D would be the name for several templates."},
        {Request({letter}, {alpha, MakeProject("ALPHA", "P-9")}, "{project}"),
         "Add {project} to the file names: \xE2\x80\x9C"
         "ALPHA.docx\xE2\x80\x9D would be the name for several projects."},
        {Request({letter}, {MakeProject("A/B", "1"), MakeProject("A-B", "2")}, "{project}"),
         "Add {project} to the file names: \xE2\x80\x9C"
         "A-B.docx\xE2\x80\x9D would be the name for several projects."},
        {Request({letter}, {alpha}, "{{Phone}}"), "The workbook has no field \xE2\x80\x9CPhone\xE2\x80\x9D."},
        {noFolder, "The folder \xE2\x80\x9Cgone\xE2\x80\x9D isn't there any more. Choose it again."},
        {noTemplate, "\xE2\x80\x9COld.docx\xE2\x80\x9D isn't where it was. Remove it, then add it again."},
    };
    for (const Case& c : cases) {
        const GeneratePlan plan = PlanGenerate(c.request, fieldNames_);
        EXPECT_EQ(plan.problem, c.problem);
        // A plan has either a problem or documents, never both, so a refused request leaves
        // nothing to run.
        EXPECT_EQ(plan.documents.empty(), !c.problem.empty()) << c.problem;
    }

    // With subfolders the same file name may serve each project, and the pattern refused above now
    // passes. A project called ".." can't name a folder, so "Project" takes its place.
    GenerateRequest subfolders = Request({letter}, {alpha, beta, MakeProject("..", "3")}, "{template}");
    subfolders.subfolders = true;
    EXPECT_EQ(Names(PlanGenerate(subfolders, fieldNames_)),
              (std::vector<std::string>{"Alpha/Letter.docx:0", "Beta/Letter.docx:0", "Project/Letter.docx:0"}));

    // The folder is now the one the template lies in, and "{template}" yields the template's own
    // file name.
    GenerateRequest overTemplate = Request({letter}, {alpha}, "{template}");
    overTemplate.folder = dir_.Path();
    EXPECT_EQ(
        PlanGenerate(overTemplate, fieldNames_).problem,
        "\xE2\x80\x9CLetter.docx\xE2\x80\x9D would replace the template. Choose another folder or other file names.");
}

// Names the Mac's file system takes for one file (letter case beyond ASCII,
// NFC against NFD) clash in the plan as names that are equal do, and a
// numbered name steps over them.
TEST_F(GenerateBatch, NamesTheMacTakesForOneFileClashInThePlan)
{
    const Template letter = MakeTemplate("Letter");
    const std::string several = " would be the name for several projects.";
    // Each case has two projects whose names become file names unchanged. An empty problem, as for
    // the dotless i, means that the two names don't clash and both documents are planned.
    const struct {
        const char* name;
        std::vector<std::string> projects;
        std::string problem;
    } cases[] = {
        {"case",
         {"\xC3\x84rzte", "\xC3\xA4rzte"},
         "Add {project} to the file names: \xE2\x80\x9C\xC3\xA4rzte.docx\xE2\x80\x9D" + several},
        {"NFC and NFD",
         {"\xC3\x84rzte", "A\xCC\x88rzte"},
         "Add {project} to the file names: \xE2\x80\x9C"
         "A\xCC\x88rzte.docx\xE2\x80\x9D" +
             several},
        {"sharp s",
         {"Stra\xC3\x9F"
          "e",
          "STRASSE"},
         "Add {project} to the file names: \xE2\x80\x9CSTRASSE.docx\xE2\x80\x9D" + several},
        {"dotless i", {"Izmir", "\xC4\xB1zmir"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Project> projects;
        for (const std::string& p : c.projects)
            projects.push_back(MakeProject(p, p));
        const GeneratePlan plan = PlanGenerate(Request({letter}, projects, "{project}"), fieldNames_);
        EXPECT_EQ(plan.problem, c.problem);
        EXPECT_EQ(plan.documents.size(), c.problem.empty() ? 2u : 0u);
    }

    // A document the file system would write over its template.
    const Template overview = MakeTemplate("\xC3\x9C"
                                           "bersicht");
    // The project's name differs from the template's twice, by a small first letter and by a
    // separate combining mark, and it still has to be recognised as the same file.
    GenerateRequest overTemplate = Request({overview},
                                           {MakeProject("u\xCC\x88"
                                                        "bersicht",
                                                        "1")},
                                           "{project}");
    overTemplate.folder = dir_.Path();
    EXPECT_EQ(PlanGenerate(overTemplate, fieldNames_).problem,
              "\xE2\x80\x9Cu\xCC\x88"
              "bersicht.docx\xE2\x80\x9D would replace the template. Choose another "
              "folder or other file names.");

    // "Ärzte.docx" exists: its numbered name passes over the one another
    // project takes under another spelling.
    kxvtest::WriteFile(out_ + "/\xC3\x84rzte.docx", "old");
    GenerateRequest numbered =
        Request({letter}, {MakeProject("\xC3\x84rzte", "1"), MakeProject("A\xCC\x88RZTE 2", "2")}, "{project}");
    // Policy 2 numbers the new document. "Ärzte 2.docx" is free on the disk, but the second
    // project's "ÄRZTE 2.docx" is the same name to the file system, so the number goes on to 3.
    numbered.existing = 2;
    EXPECT_EQ(Names(PlanGenerate(numbered, fieldNames_)),
              (std::vector<std::string>{"\xC3\x84rzte 3.docx:2", "A\xCC\x88RZTE 2.docx:0"}));
}

// A new document is written only where no file is: one that came after the
// plan, or while the document was being packed (written into the empty file
// taken for it, or put in its place), is reported and kept as it is, with no
// backup. A document that fails is named as the user knows it, and nothing
// of the run is left beside the documents.
TEST_F(GenerateBatch, AFileThatCameAfterThePlanIsReportedNotReplaced)
{
    const Template letter = MakeTemplate("Letter");
    const auto path = [&](const std::string& project) { return out_ + "/" + project + " - Letter.docx"; };
    std::vector<Project> projects;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        projects.push_back(MakeProject(name, name));
    GenerateRequest request = Request({letter}, projects);
    // Even the policy that replaces existing files must not touch these, because the plan found
    // their names free.
    request.existing = 1;
    const GeneratePlan plan = PlanGenerate(request, fieldNames_);
    ASSERT_EQ(plan.ToMake(), 5);
    // Written between plan and run, so the plan still counts Beta as new and the run itself has to
    // notice the file.
    kxvtest::WriteFile(path("Beta"), "the user's Beta");
    // While a document is packed, the empty file taken for it is its own.
    std::set<std::string> met;
    // The hook sees each command before it is run. Returning nothing lets the command go ahead, as
    // for Alpha, and returning a number takes its place as the exit code.
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        const auto taken = [&](const std::string& project) {
            // The -X option picks out the call that packs a document. Since earlier documents
            // still exist when later ones are packed, met lets each project answer only once: at
            // Delta's call, Gamma's file is there but has been met, so the next branch is reached.
            return argv.size() > 1 && argv[1] == "-X" && fs::exists(path(project)) && met.insert(project).second;
        };
        if (taken("Gamma")) {
            kxvtest::WriteFile(path("Gamma"), "the user's Gamma");  // into the same file
        } else if (taken("Delta")) {
            kxvtest::WriteFile(out_ + "/new", "");
            // The file put in place is empty, just like the one taken for the document, so its
            // size alone can't show that it is another file.
            fs::rename(out_ + "/new", path("Delta"));  // another, empty, in its place
        } else if (taken("Epsilon")) {
            return 1;  // zip fails
        }
        return std::nullopt;
    });
    const BatchResult result = RunGenerate(request, plan, "V", nullptr);
    // The hook holds references to local variables of this test, so it must be removed before they
    // go out of scope.
    Seams::SetSpawnHook(nullptr);
    const std::string late = "another file of this name came while it was written; it was not replaced";
    std::vector<std::string> outcomes;
    for (const DocumentOutcome& o : result.outcomes)
        outcomes.push_back(std::to_string(o.kind) + " " + o.message);
    // Each entry is the number of the outcome's kind and its message. Beta was there before its
    // turn and gets another sentence than Gamma and Delta, whose files came during the packing.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"0 ", "5 another file of this name is there now; it was not replaced",
                                                  "5 " + late, "5 " + late,
                                                  "5 Couldn't pack the document (zip failed). \xE2\x80\x9C"
                                                  "Epsilon - Letter.docx\xE2\x80\x9D was not changed."}));
    EXPECT_EQ(FileBytes(path("Beta")), "the user's Beta");
    EXPECT_EQ(FileBytes(path("Gamma")), "the user's Gamma");
    EXPECT_EQ(FileBytes(path("Delta")), "");
    EXPECT_NE(kxvtest::ReadPart(path("Alpha"), "word/document.xml").find("Client of Alpha"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out_))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order, so they are sorted before the
    // comparison. The list has no Epsilon, no backup folder and no working files.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Alpha - Letter.docx", "Beta - Letter.docx", "Delta - Letter.docx",
                                              "Gamma - Letter.docx"}));
}

TEST_F(GenerateBatch, ExistingTargetsFollowThePolicy)
{
    const Template letter = MakeTemplate("Letter");
    kxvtest::WriteFile(out_ + "/Alpha - Letter.docx", "old");
    kxvtest::WriteFile(out_ + "/Alpha - Letter 2.docx", "old 2");
    kxvtest::WriteFile(out_ + "/Beta - Letter.docx", "open");
    // The "~$" file beside Beta's document marks it as open in Word. It matters only when the
    // document would be replaced: under policy 2 Beta is numbered like any other.
    kxvtest::WriteFile(out_ + "/~$Beta - Letter.docx", "");
    GenerateRequest request = Request({letter}, {MakeProject("Alpha", "1"), MakeProject("Beta", "2")});
    // The index is the policy. Under policy 2 Alpha becomes 3, since the plain name and 2 are both
    // taken, and Beta becomes 2.
    const std::vector<std::string> expected[] = {
        {"Alpha - Letter.docx:3", "Beta - Letter.docx:3"},
        {"Alpha - Letter.docx:1", "Beta - Letter.docx:4"},
        {"Alpha - Letter 3.docx:2", "Beta - Letter 2.docx:2"},
    };
    for (int policy = 0; policy < 3; ++policy) {
        request.existing = policy;
        const GeneratePlan plan = PlanGenerate(request, fieldNames_);
        EXPECT_EQ(Names(plan), expected[policy]) << policy;
        // Both counts describe what lies in the folder and not what will be done with it, so they
        // are the same under each policy.
        EXPECT_EQ(plan.existingCount, 2);
        EXPECT_EQ(plan.openInWordCount, 1);
    }
}

TEST_F(GenerateBatch, RunWritesEveryPlannedDocumentAndReportsEachOne)
{
    const Template letter = MakeTemplate("Letter", "{{Project Number}} for {{Client}} at {{Phone}}");
    const Template broken{dir_ / "Broken.docx", "Broken"};
    // The file exists, so planning accepts it as a template. That it is no Word document comes out
    // only in the run, once for each of the three projects.
    kxvtest::WriteFile(broken.path, "not a zip");
    kxvtest::WriteFile(out_ + "/Alpha - Letter.docx", "old");
    GenerateRequest request = Request({letter, broken}, {MakeProject("Alpha", "P-1"), MakeProject("Beta", "P-2"),
                                                         MakeProject("Gamma", "P-3")});
    request.existing = 1;
    const GeneratePlan plan = PlanGenerate(request, fieldNames_);
    ASSERT_EQ(plan.problem, "");
    std::vector<std::string> seen;
    // Progress is reported before each document with the number already done, so the six calls go
    // from 0/6 to 5/6. Returning true lets the run go on.
    const BatchResult result = RunGenerate(request, plan, "V", [&](size_t done, size_t total, const std::string& name) {
        seen.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + name);
        return true;
    });
    EXPECT_EQ(seen.front(), "0/6 Alpha - Letter.docx");
    EXPECT_EQ(seen.back(), "5/6 Gamma - Broken.docx");
    ASSERT_EQ(result.outcomes.size(), 6u);
    // Alpha's letter replaces the old file, Beta's and Gamma's are new, and the broken template
    // fails three times, which accounts for all six outcomes.
    EXPECT_EQ(result.Count(DocumentOutcome::Replaced), 1);
    EXPECT_EQ(result.Count(DocumentOutcome::Created), 2);
    EXPECT_EQ(result.Count(DocumentOutcome::Failed), 3);
    EXPECT_EQ(result.Attention(), 3);  // {{Phone}} is no field
    EXPECT_EQ(result.outcomes[1].message, "Couldn't open \xE2\x80\x9C"
                                          "Broken.docx\xE2\x80\x9D as a Word document.");
    EXPECT_NE(kxvtest::ReadPart(out_ + "/Beta - Letter.docx", "word/document.xml").find("Client of Beta"),
              std::string::npos);

    const std::vector<std::string> lines = ReportLines(result);
    // A document can take several lines. The first one counts the two fields that were filled, and
    // the placeholder without a field follows on an indented line of its own, so Alpha's second
    // document starts only at index 2.
    EXPECT_EQ(lines[0], "Replaced     Alpha - Letter.docx \xC2\xB7 2 fields \xC2\xB7 old file kept as Pvx Backups/" +
                            Today() + "/Alpha - Letter.docx");
    EXPECT_EQ(lines[1], "             no field in the workbook: {{Phone}}");
    EXPECT_EQ(lines[2], "Failed       Alpha - Broken.docx \xC2\xB7 Couldn't open \xE2\x80\x9C"
                        "Broken.docx\xE2\x80\x9D as a "
                        "Word document.");
    EXPECT_EQ(Summary(result), "2 created, 1 replaced, 3 failed");
}

TEST_F(GenerateBatch, StopLeavesTheRestAsItWas)
{
    const Template letter = MakeTemplate("Letter");
    std::vector<Project> projects;
    for (const char* name : {"A", "B", "C", "D", "E"})
        projects.push_back(MakeProject(name, name));
    kxvtest::WriteFile(out_ + "/D - Letter.docx", "the user's D");
    GenerateRequest request = Request({letter}, projects);
    request.existing = 1;
    const GeneratePlan plan = PlanGenerate(request, fieldNames_);
    // The callback answers false when two documents are done, that is before C. A and B are
    // complete by then, and C, D and E are reported as not run.
    const BatchResult result =
        RunGenerate(request, plan, "V", [](size_t done, size_t, const std::string&) { return done < 2; });
    EXPECT_TRUE(result.stopped);
    ASSERT_EQ(result.outcomes.size(), 5u);
    EXPECT_EQ(result.Count(DocumentOutcome::Created), 2);
    EXPECT_EQ(result.Count(DocumentOutcome::NotRun), 3);
    EXPECT_EQ(result.outcomes[4].message, "stopped before it");
    EXPECT_FALSE(fs::exists(out_ + "/C - Letter.docx"));
    // D was planned as a replacement, so the stop has to come before its old file is touched. The
    // missing backup folder shows that no replacement had begun.
    EXPECT_EQ(FileBytes(out_ + "/D - Letter.docx"), "the user's D");
    EXPECT_FALSE(fs::exists(out_ + "/Pvx Backups"));
    EXPECT_EQ(Summary(result), "2 created, 3 not run (stopped)");
}

TEST_F(GenerateBatch, NamesFromTheWorkbookStayInsideTheFolder)
{
    const Template letter = MakeTemplate("Letter");
    // The names try a way up, an absolute path, a hidden file, control characters and 300 letters,
    // more than the 255 bytes common file systems allow in a name. The length 5 given for "ctl"
    // counts its three letters and the two control bytes.
    const std::vector<Project> projects{MakeProject("../..", "1"), MakeProject("/etc", "2"),
                                        MakeProject(".hidden", "3"), MakeProject(std::string("ctl\x01\x1F", 5), "4"),
                                        MakeProject(std::string(300, 'x'), "5")};
    // With subfolders the project's name becomes a folder too, so it has to be made fit in both
    // places. The second round writes to other paths and again finds them free.
    for (const bool subfolders : {false, true}) {
        GenerateRequest request = Request({letter}, projects, "{project} {{Client}}");
        request.subfolders = subfolders;
        const GeneratePlan plan = PlanGenerate(request, fieldNames_);
        ASSERT_EQ(plan.problem, "") << subfolders;
        const BatchResult result = RunGenerate(request, plan, "V", nullptr);
        EXPECT_EQ(result.Count(DocumentOutcome::Created), 5) << subfolders;
        for (const DocumentOutcome& o : result.outcomes) {
            // The relative path is worked out from the text alone. A first part of ".." would mean
            // that the document lies outside the folder.
            const fs::path relative = fs::path(o.path).lexically_relative(out_);
            EXPECT_NE(*relative.begin(), "..") << o.path;
            EXPECT_TRUE(fs::exists(o.path)) << o.path;
        }
    }
}

TEST_F(GenerateBatch, LongNamesFromTheWorkbookAreMadeNumberedAndReplaced)
{
    const Template letter = MakeTemplate("Letter");
    std::string houses, accents;
    // 130 houses of four bytes make 520 bytes and 130 accented letters of two bytes make 260, so
    // both names have to be shortened to fit 255 bytes.
    for (int i = 0; i < 130; ++i) {
        houses += "\xF0\x9F\x8F\xA0";
        accents += "\xC3\xA9";
    }
    GenerateRequest request = Request({letter}, {MakeProject(houses, "1"), MakeProject(accents, "2")}, "{project}");
    // New, then numbered beside the first ones, then replacing them with backups.
    const std::pair<int, DocumentOutcome::Kind> runs[] = {{2, DocumentOutcome::Created},
                                                          {2, DocumentOutcome::Created},
                                                          {1, DocumentOutcome::Replaced}};
    for (const auto& [policy, kind] : runs) {
        request.existing = policy;
        const GeneratePlan plan = PlanGenerate(request, fieldNames_);
        ASSERT_EQ(plan.problem, "");
        const BatchResult result = RunGenerate(request, plan, "V", nullptr);
        ASSERT_EQ(result.outcomes.size(), 2u);
        for (const DocumentOutcome& o : result.outcomes) {
            EXPECT_EQ(o.kind, kind) << policy << " " << o.message;
            EXPECT_TRUE(fs::exists(o.path)) << o.path;
            // The limit holds for the whole name in bytes, so shortening has to leave room for the
            // number and ".docx".
            EXPECT_LE(fs::path(o.path).filename().string().size(), 255u);
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 5);  // 4 documents and the backups
}

TEST_F(GenerateBatch, ReadOnlyFolderFailsEachDocumentAndWritesNothing)
{
    const Template letter = MakeTemplate("Letter");
    kxvtest::WriteFile(out_ + "/Beta - Letter.docx", "the user's Beta");
    if (!kxvtest::SetReadOnlyFolder(out_, true))
        GTEST_SKIP() << "no way to make a folder read-only here";
    GenerateRequest request = Request({letter}, {MakeProject("Alpha", "1"), MakeProject("Beta", "2")});
    request.existing = 1;
    const BatchResult result = RunGenerate(request, PlanGenerate(request, fieldNames_), "V", nullptr);
    // Writing is allowed again before the first ASSERT, which would leave the test at once on a
    // failure and so keep the folder read-only while the temporary folder is cleaned up.
    kxvtest::SetReadOnlyFolder(out_, false);
    ASSERT_EQ(result.Count(DocumentOutcome::Failed), 2);
    // rfind with position 0 tests only how the message begins, so what follows the document's name
    // is left open.
    EXPECT_EQ(result.outcomes[0].message.rfind("Couldn't write into the folder of \xE2\x80\x9C"
                                               "Alpha - Letter.docx",
                                               0),
              0u)
        << result.outcomes[0].message;
    EXPECT_EQ(FileBytes(out_ + "/Beta - Letter.docx"), "the user's Beta");
    // Beta's old document is the only entry, so neither a part-written file nor a backup folder
    // was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

TEST(BatchReport, LinesSummaryAndFile)
{
    // The outcomes are filled in by hand, which lets the report's wording be checked without files
    // or a run.
    BatchResult result;
    DocumentOutcome created;
    created.kind = DocumentOutcome::Created;
    created.name = "Alpha - Letter.docx";
    created.changed = 1;
    created.missing = {"Client", "Site Address"};
    created.split = {"Phone"};
    created.notUpdated = {"X: the bookmark spans several paragraphs"};
    DocumentOutcome skipped;
    skipped.kind = DocumentOutcome::Skipped;
    skipped.name = "B.docx";
    DocumentOutcome upToDate;
    upToDate.kind = DocumentOutcome::UpToDate;
    upToDate.name = "C.docx";
    upToDate.message = "no value changed, not written";
    DocumentOutcome updated;
    updated.kind = DocumentOutcome::Updated;
    updated.name = "D.docx";
    updated.changed = 3;
    updated.unchanged = 9;
    updated.path = "/f/D.docx";
    // The report shows the backup relative to the document's folder: with the document in /f, the
    // line starts at "Pvx Backups/".
    updated.backup = "/f/Pvx Backups/2026-01-15/D.docx";
    result.outcomes = {created, skipped, upToDate, updated};
    EXPECT_EQ(ReportLines(result), (std::vector<std::string>{
                                       "Created      Alpha - Letter.docx \xC2\xB7 1 field",
                                       "             no field in the workbook: {{Client}}, {{Site Address}}",
                                       "             split by formatting, retype each in one go: {{Phone}}",
                                       "             not updated: X: the bookmark spans several paragraphs",
                                       "Skipped      B.docx",
                                       "Up to date   C.docx \xC2\xB7 no value changed, not written",
                                       "Updated      D.docx \xC2\xB7 3 updated, 9 unchanged \xC2\xB7 backup Pvx "
                                       "Backups/2026-01-15/D.docx",
                                   }));
    // Kinds that did not occur are left out of the summary, and a result without outcomes gets a
    // text of its own.
    EXPECT_EQ(Summary(result), "1 created, 1 updated, 1 up to date, 1 skipped");
    EXPECT_EQ(Summary(BatchResult()), "No documents");

    kxvtest::TempDir dir;
    const std::string first = WriteReportFile(dir.Path(), "Generate", {"a", "b"});
    const std::string second = WriteReportFile(dir.Path(), "Generate", {"a"});
    ASSERT_FALSE(first.empty());
    // The file starts with the UTF-8 byte order mark, and each line ends in a line feed, the last
    // one too. The literal is split because the a would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(FileBytes(first), "\xEF\xBB\xBF"
                                "a\nb\n");
    EXPECT_EQ(fs::path(first).filename().string().rfind("Pvx Generate Report ", 0), 0u);
    // Two reports in one minute: the second is numbered (unless the minute turned).
    if (fs::path(second).stem().string().rfind(fs::path(first).stem().string(), 0) == 0) {
        // The ending " (2).txt" is eight characters long, hence the 8.
        EXPECT_EQ(second.substr(second.size() - 8), " (2).txt");
    }
    // A report that can't be written gives an empty path, so a caller has to check for that before
    // using the result.
    EXPECT_EQ(WriteReportFile(dir / "missing", "Generate", {"a"}), "");
}

}  // namespace
}  // namespace Pvx::Batch
