// Unpacking, editing, packing, testing, backing up and replacing documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "DocxFixture.h"
#include "pvx/DocxPackage.h"
#include "pvx/ProcessRunner.h"
#include "pvx/ValueDigest.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;
using kxvtest::FileBytes;
using kxvtest::MakeDocx;
using kxvtest::MinimalDocx;
using kxvtest::ReadPart;

// Defined ahead of kTemplateXml, whose initializer calls Document: objects in one source file are
// initialized in the order they are written.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Wraps the paragraphs in a main part with the XML declaration. The body is inserted as it stands
// and has to be escaped already.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + kW + "><w:body>" + body +
           "</w:body></w:document>";
}

// A template as Word writes it: one placeholder whole, one split over runs
// by a proofing mark and a change of formatting, one naming no field.
const std::string kTemplateXml =
    Document("<w:p><w:r><w:t>Project: {{Project Number}}</w:t></w:r></w:p>"
             "<w:p><w:r><w:t xml:space=\"preserve\">Dear {{Client</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
             "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> Name}}, welcome</w:t></w:r></w:p>"
             "<w:p><w:r><w:t>{{Unknown}}</w:t></w:r></w:p>");

// The ampersand shows whether values are escaped on their way into the XML. Unknown has no entry
// here, so the template's third placeholder stays.
const std::vector<DocxXml::Field> kFields{{"Project Number", "P-7"}, {"Client Name", "ACME & Sons"}};

// The day in local time, in the form that names a backup folder, such as 2024-03-05. That takes
// ten characters and the terminator, which fits the buffer.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Gives each test a folder for its documents and another that TMPDIR names, so that what the
// package leaves among temporary files can be counted apart from the documents.
class DocxPackageTest : public testing::Test {
protected:
    void SetUp() override { setenv("TMPDIR", tmp_.Path().c_str(), 1); }
    // The variable belongs to the whole process, so it is removed before the folder it names
    // disappears.
    void TearDown() override { unsetenv("TMPDIR"); }

    std::string At(const std::string& name) const { return dir_ / name; }

    int TempFolders() const
    {
        // Counts entries whose name starts with the prefix of the package's working folders; a
        // comparison adds one or nothing.
        int n = 0;
        for (const auto& entry : fs::directory_iterator(tmp_.Path()))
            n += entry.path().filename().string().rfind("kestrix-pvx-", 0) == 0;
        return n;
    }

    std::string MakeTemplate(const std::string& name = "Template.docx")
    {
        // EXPECT rather than ASSERT, as the fatal form returns without a value and can't be used
        // in a function that returns one.
        EXPECT_TRUE(MakeDocx(At(name), MinimalDocx(kTemplateXml)));
        return At(name);
    }

    // Opens the source and saves it in one go. The package is a local object, so its working
    // folder is gone by the time the caller looks for leftovers. A failed Open is reported here,
    // and Save then returns an error of its own.
    DocxPackage::Result Generate(const std::string& source, const std::string& target,
                                 const std::vector<DocxXml::Field>& fields = kFields)
    {
        DocxPackage package;
        EXPECT_TRUE(package.Open(source, DocxPackage::Generate)) << package.error;
        return package.Save(fields, {"Column A", "P-7", "Template.docx", "KESTRIX Vantor 1.2.0.0"}, target);
    }

    // Passes a column, a number and a template name that differ from those of Generate, so a test
    // can tell which of them a re-sync records.
    DocxPackage::Result Resync(const std::string& document, const std::string& target,
                               const std::vector<DocxXml::Field>& fields)
    {
        DocxPackage package;
        EXPECT_TRUE(package.Open(document, DocxPackage::Resync)) << package.error;
        return package.Save(fields, {"Column B", "P-8", "Ignored.dotx", "KESTRIX Vantor 1.2.0.0"}, target);
    }

    // Reads the recorded values back through Peek with no name for the number field. at(0) throws
    // when there is no glance, which fails the test instead of reading past the end.
    DocxPackage::Info InfoOf(const std::string& document)
    {
        std::vector<DocxPackage::Glance> glances;
        std::string error;
        EXPECT_TRUE(DocxPackage::Peek({document}, "", glances, error, nullptr)) << error;
        return glances.at(0).info;
    }

    // GTEST_SKIP and FAIL return from this helper only, so the calling test goes on with its next
    // line and must not count on the text having been checked.
    void ExpectPythonDocxText(const std::string& document, const std::vector<std::string>& wanted)
    {
        std::string text;
        bool skip = false;
        if (!kxvtest::PythonDocxText(document, text, skip)) {
            if (skip)
                GTEST_SKIP() << "python-docx is not installed";
            FAIL() << "python-docx could not read " << document;
        }
        for (const std::string& w : wanted)
            EXPECT_NE(text.find(w), std::string::npos) << w << " in:\n" << text;
    }

    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
};

TEST_F(DocxPackageTest, GenerateFillsTheTemplateIntoANewDocument)
{
    const std::string source = MakeTemplate();
    const std::string before = FileBytes(source);
    const DocxPackage::Result result = Generate(source, At("Offer.docx"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.written);
    // No file stood under the target's name, so there was nothing to back up and no backup folder
    // is made.
    EXPECT_TRUE(result.backup.empty());
    EXPECT_EQ(result.outcome.changed, (std::set<std::string>{"Client Name", "Project Number"}));
    EXPECT_EQ(result.outcome.missing, std::vector<std::string>{"Unknown"});
    // The template is only read; filling happens in the unpacked copy.
    EXPECT_EQ(FileBytes(source), before);
    // The name used beside the target while saving; it must be gone after a successful save.
    EXPECT_FALSE(fs::exists(At("Offer.docx.pvx-tmp")));
    EXPECT_FALSE(fs::exists(At("Pvx Backups")));
    EXPECT_EQ(TempFolders(), 0);

    const DocxPackage::Info info = InfoOf(At("Offer.docx"));
    EXPECT_EQ(info.column, "Column A");
    // The number comes from the values given to Save, while numberShown further down is what the
    // document's own text shows.
    EXPECT_EQ(info.number, "P-7");
    EXPECT_EQ(info.templateName, "Template.docx");
    EXPECT_EQ(info.version, "KESTRIX Vantor 1.2.0.0");
    EXPECT_EQ(info.numberShown, "P-7");
    const std::string types = ReadPart(At("Offer.docx"), "[Content_Types].xml");
    // A new part counts only when the content types and the package's relationships both name it,
    // so both are checked.
    EXPECT_NE(types.find("<Override PartName=\"/docProps/custom.xml\""), std::string::npos);
    EXPECT_NE(ReadPart(At("Offer.docx"), "_rels/.rels").find("Target=\"docProps/custom.xml\""), std::string::npos);
    ExpectPythonDocxText(At("Offer.docx"), {"Project: P-7", "Dear ACME & Sons, welcome", "{{Unknown}}"});
}

TEST_F(DocxPackageTest, ResyncAfterUserEditsKeepsTheEdits)
{
    ASSERT_TRUE(Generate(MakeTemplate(), At("Offer.docx")).ok);
    bool skip = false;
    if (!kxvtest::PythonDocxEdit(At("Offer.docx"), skip)) {
        if (skip)
            GTEST_SKIP() << "python-docx is not installed";
        FAIL() << "python-docx could not edit the document";
    }
    // Read after the user's edit: the backup has to hold the document as it was just before the
    // re-sync, not as it was generated.
    const std::string edited = FileBytes(At("Offer.docx"));
    const DocxPackage::Result result =
        Resync(At("Offer.docx"), At("Offer.docx"), {{"Project Number", "P-8"}, {"Client Name", "Beta Ltd"}});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.outcome.changed, (std::set<std::string>{"Client Name", "Project Number"}));
    EXPECT_TRUE(result.outcome.skips.empty());
    // Backups lie beside the document, in a folder for the day, and the first one keeps the file's
    // own name.
    const std::string backup = At("Pvx Backups/" + Today() + "/Offer.docx");
    EXPECT_EQ(result.backup, backup);
    EXPECT_EQ(FileBytes(backup), edited);
    ExpectPythonDocxText(At("Offer.docx"), {"Note added by the user", "Project: P-8", "Dear Beta Ltd, welcome",
                                            "Closing line added by the user"});
    const DocxPackage::Info info = InfoOf(At("Offer.docx"));
    EXPECT_EQ(info.column, "Column B");
    // Resync passed Ignored.dotx, yet the template of the generation is still on record.
    EXPECT_EQ(info.templateName, "Template.docx");  // a re-sync never records a template
    EXPECT_EQ(info.numberShown, "P-8");
}

// Every field bookmark's digest goes into the custom properties beside the
// user's own; a re-sync reads them, records the new values' digests and
// leaves alone a bookmark whose text the user changed.
TEST_F(DocxPackageTest, LettersRecordTheDigestOfEveryValueTheyHold)
{
    // Kept as a literal, so that the search further down can show that the user's property came
    // through character for character.
    const std::string userProperty = "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" "
                                     "name=\"Checked by\"><vt:lpwstr>Eva</vt:lpwstr></property>";
    ASSERT_TRUE(
        MakeDocx(At("Template.docx"),
                 MinimalDocx(kTemplateXml,
                             {{"docProps/custom.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties "
                               "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
                               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
                                   userProperty + "</Properties>"}})));
    ASSERT_TRUE(Generate(At("Template.docx"), At("Offer.docx")).ok);
    // Unpacks the part again on each call, so it shows the document as it is at that moment.
    const auto properties = [&] {
        return DocxXml::ReadCustomProperties(ReadPart(At("Offer.docx"), "docProps/custom.xml"));
    };
    std::map<std::string, std::string> made = properties();
    EXPECT_EQ(made["Checked by"], "Eva");
    // Each with what followed it in its paragraph: nothing, and ", welcome".
    EXPECT_EQ(made["Pvx Digest Project_Number__1"], DocxXml::RecordOf("P-7", "", DocxXml::FollowerEnd::Enclosing));
    EXPECT_EQ(made["Pvx Digest Client_Name__2"],
              DocxXml::RecordOf("ACME & Sons", ", welcome", DocxXml::FollowerEnd::Enclosing));
    // The user's property and the two digests make three, which leaves four for the column,
    // number, template and version given to Save: 3 + 4 = 7.
    EXPECT_EQ(made.size(), 7u);
    EXPECT_NE(ReadPart(At("Offer.docx"), "docProps/custom.xml").find(userProperty), std::string::npos);

    // Only the number differs from the generation, and its record has to follow the new value.
    ASSERT_TRUE(Resync(At("Offer.docx"), At("Offer.docx"), {{"Project Number", "P-8"}, {"Client Name", "ACME & Sons"}})
                    .written);
    EXPECT_EQ(properties()["Pvx Digest Project_Number__1"],
              DocxXml::RecordOf("P-8", "", DocxXml::FollowerEnd::Enclosing));

    // Stands for the user typing inside a field bookmark. The search runs on raw XML, so the
    // ampersand is written in its escaped form.
    ASSERT_TRUE(
        kxvtest::ReplaceInPart(At("Offer.docx"), "word/document.xml", "ACME &amp; Sons", "ACME &amp; Daughters"));
    const DocxPackage::Result kept =
        Resync(At("Offer.docx"), At("Offer.docx"), {{"Project Number", "P-9"}, {"Client Name", "Beta Ltd"}});
    ASSERT_TRUE(kept.written) << kept.error;
    // The client's name was given a new value as well, but its bookmark no longer holds what was
    // recorded, so the field is skipped and the user's text stays.
    EXPECT_EQ(kept.outcome.changed, std::set<std::string>{"Project Number"});
    ASSERT_EQ(kept.outcome.skips.size(), 1u);
    EXPECT_EQ(DocxXml::Describe(kept.outcome.skips[0]),
              "Client Name: the bookmark's text was changed since Pavox wrote it");
    ExpectPythonDocxText(At("Offer.docx"), {"Project: P-9", "Dear ACME & Daughters, welcome"});
    // The record still describes the value last written, not the user's text, so a later re-sync
    // can find the same difference again.
    EXPECT_EQ(properties()["Pvx Digest Client_Name__2"],
              DocxXml::RecordOf("ACME & Sons", ", welcome", DocxXml::FollowerEnd::Enclosing));
}

// Overlapping field bookmarks are put down to an earlier version only
// where the document records one.
TEST_F(DocxPackageTest, OverlapsNameAnEarlierVersionOnlyWhereTheDocumentRecordsOne)
{
    // The second bookmark lies wholly inside the first, so neither can be filled without touching
    // the other, and both are skipped.
    const std::string nested = Document(
        "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"A__1\"/><w:r><w:t>x</w:t></w:r><w:bookmarkStart w:id=\"2\" "
        "w:name=\"B__2\"/><w:r><w:t>y</w:t></w:r><w:bookmarkEnd w:id=\"2\"/><w:bookmarkEnd w:id=\"1\"/></w:p>");
    const std::pair<const char*, bool> versions[] = {
        {"KESTRIX Vantor 1.1.0.0", true},
        {"KESTRIX Vantor 0.9", true},
        {"KESTRIX Vantor 1.2.0.0", false},
        {"KESTRIX Vantor 1.2", false},
        {"KESTRIX Vantor 1.10.0.0", false},
        {"KESTRIX Vantor 1.2.0.1", false},
        {"", false},
        {"KESTRIX Vantor 1.x", false},
        {"1.1.0.0", true},
    };
    for (const auto& [version, earlier] : versions) {
        // The empty entry leaves the property out altogether instead of writing one without a
        // value.
        const std::string property = *version == '\0' ? ""
                                                      : "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" "
                                                        "pid=\"2\" name=\"Pvx Version\"><vt:lpwstr>" +
                                                            std::string(version) + "</vt:lpwstr></property>";
        ASSERT_TRUE(MakeDocx(
            At("Letter.docx"),
            MinimalDocx(nested, {{"docProps/custom.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties "
                                  "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
                                  "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
                                      property + "</Properties>"}})));
        const DocxPackage::Result result = Resync(At("Letter.docx"), At("Letter.docx"), {{"A", "1"}, {"B", "2"}});
        // Asserted, because the two skips are read by index below.
        ASSERT_EQ(result.outcome.skips.size(), 2u) << version;
        const std::string tail = earlier ? " (a document made before 1.2.0.0)" : "";
        EXPECT_EQ(DocxXml::Describe(result.outcome.skips[0]), "A: the bookmark overlaps the one of B" + tail)
            << version;
        EXPECT_EQ(DocxXml::Describe(result.outcome.skips[1]), "B: the bookmark overlaps the one of A" + tail)
            << version;
    }
}

// The same values written to the same path need no save; another path still has to receive its
// file, even with nothing changed.
TEST_F(DocxPackageTest, UnchangedResyncInPlaceWritesNothing)
{
    ASSERT_TRUE(Generate(MakeTemplate(), At("Offer.docx")).ok);
    const std::string before = FileBytes(At("Offer.docx"));
    const DocxPackage::Result same = Resync(At("Offer.docx"), At("Offer.docx"), kFields);
    EXPECT_TRUE(same.ok);
    EXPECT_FALSE(same.written);
    EXPECT_EQ(DocxXml::UnchangedFields(same.outcome), 2);
    EXPECT_EQ(FileBytes(At("Offer.docx")), before);
    EXPECT_FALSE(fs::exists(At("Pvx Backups")));

    // The folder has to be there already, as Save doesn't create the target's folder.
    fs::create_directory(At("Copies"));
    const DocxPackage::Result copy = Resync(At("Offer.docx"), At("Copies/Offer.docx"), kFields);
    EXPECT_TRUE(copy.ok && copy.written) << copy.error;
    EXPECT_TRUE(fs::exists(At("Copies/Offer.docx")));
}

// Replacing one document repeatedly numbers its backups from the second on, and a day with no
// number left makes Save refuse rather than replace the document without a backup.
TEST_F(DocxPackageTest, BackupsAreNumberedWithinTheDay)
{
    const std::string source = MakeTemplate();
    ASSERT_TRUE(MakeDocx(At("Report.docx"), MinimalDocx(Document("<w:p/>"))));
    const std::string original = FileBytes(At("Report.docx"));
    // The first round backs up the existing report under its plain name, the second as (2) and the
    // third as (3), so (4) must not exist yet.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Generate(source, At("Report.docx")).ok);
    const std::string day = At("Pvx Backups/" + Today());
    EXPECT_EQ(FileBytes(day + "/Report.docx"), original);
    EXPECT_TRUE(fs::exists(day + "/Report (2).docx"));
    EXPECT_TRUE(fs::exists(day + "/Report (3).docx"));
    EXPECT_FALSE(fs::exists(day + "/Report (4).docx"));

    // Takes the remaining numbers up to 999, so the next save finds no free name.
    for (int i = 4; i <= 999; ++i)
        kxvtest::WriteFile(day + "/Report (" + std::to_string(i) + ").docx", "x");
    const std::string current = FileBytes(At("Report.docx"));
    const DocxPackage::Result full = Generate(source, At("Report.docx"));
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error.rfind("Couldn't keep a backup of \xE2\x80\x9CReport.docx\xE2\x80\x9D (", 0), 0u) << full.error;
    // The reason in the brackets is left open. The start of the message is checked above, and its
    // fixed end is 25 characters long.
    EXPECT_EQ(full.error.substr(full.error.size() - 25), "), so it was not changed.");
    EXPECT_EQ(FileBytes(At("Report.docx")), current);
    EXPECT_FALSE(fs::exists(At("Report.docx.pvx-tmp")));
}

// Goes through files that fail for different reasons, at the archive or at the parts inside it,
// and expects one message for them all, an unchanged file and no working folder.
TEST_F(DocxPackageTest, DocumentsThatAreNoWordDocumentsAreRefused)
{
    kxvtest::WriteFile(At("text.docx"), "just text");
    ASSERT_TRUE(MakeDocx(At("good.docx"), MinimalDocx(kTemplateXml)));
    const std::string good = FileBytes(At("good.docx"));
    // A zip keeps its directory at the end, so half of the file has lost it.
    kxvtest::WriteFile(At("cut.docx"), good.substr(0, good.size() / 2));
    ASSERT_TRUE(MakeDocx(At("no-types.docx"), {{"word/document.xml", kTemplateXml}}));
    {
        kxvtest::TempDir staging;
        kxvtest::WriteFile(staging / "[Content_Types].xml", "<Types/>");
        // The password makes zip encrypt the entry, which can't then be unpacked without it.
        ASSERT_EQ(ProcessRunner::Run({"/usr/bin/zip", "-q", "-P", "secret", At("locked.docx"), "[Content_Types].xml"},
                                     staging.Path()),
                  0);
    }
    // Zips with content types but no main document text: a workbook renamed.
    fs::copy_file(std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx", At("workbook.docx"));
    kxvtest::Parts noMain = MinimalDocx(kTemplateXml);
    // The content types still name word/document.xml while the text lies under another name, so
    // the main part they promise is absent.
    noMain.erase("word/document.xml");
    noMain["word/other.xml"] = kTemplateXml;
    ASSERT_TRUE(MakeDocx(At("no-main.docx"), noMain));
    ASSERT_TRUE(MakeDocx(At("empty-main.docx"), MinimalDocx("")));
    for (const std::string name : {"text.docx", "cut.docx", "no-types.docx", "locked.docx", "missing.docx",
                                   "workbook.docx", "no-main.docx", "empty-main.docx"}) {
        // The missing file reads as an empty string before and after, so the comparison holds for
        // it too and shows that none was created.
        const std::string before = FileBytes(At(name));
        DocxPackage package;
        EXPECT_FALSE(package.Open(At(name), DocxPackage::Generate)) << name;
        EXPECT_EQ(package.error, "Couldn't open \xE2\x80\x9C" + name + "\xE2\x80\x9D as a Word document.");
        EXPECT_TRUE(package.tempRoot.empty());
        EXPECT_EQ(FileBytes(At(name)), before);
        // A failed Open leaves nothing to save, and Save says so without writing the target.
        EXPECT_EQ(package.Save(kFields, {}, At("x.docx")).error, "No document is open.");
    }
    EXPECT_EQ(TempFolders(), 0);

    // The main part the content types name is the one that counts.
    kxvtest::Parts renamed = noMain;
    std::string& types = renamed["[Content_Types].xml"];
    // Replaces the 18 characters of the old part name, which makes the content types agree with
    // the archive again.
    types.replace(types.find("/word/document.xml"), 18, "/word/other.xml");
    ASSERT_TRUE(MakeDocx(At("renamed-main.docx"), renamed));
    DocxPackage package;
    EXPECT_TRUE(package.Open(At("renamed-main.docx"), DocxPackage::Generate)) << package.error;
}

TEST_F(DocxPackageTest, EditThatWouldDamageThePartIsNotSaved)
{
    // Not well formed, yet the split placeholder is joined in the raw text.
    const std::string broken = Document("<w:p><w:r><w:t>{{Client</w:t></w:r><w:r><w:t> Name}}</w:t></w:r>");
    // The paragraph is never closed. The placeholder can still be joined and filled in the raw
    // text, so the refusal has to come from checking the edited part.
    ASSERT_TRUE(MakeDocx(At("broken.docx"), MinimalDocx(broken)));
    ASSERT_TRUE(MakeDocx(At("Offer.docx"), MinimalDocx(Document("<w:p/>"))));
    const std::string before = FileBytes(At("Offer.docx"));
    const DocxPackage::Result result = Generate(At("broken.docx"), At("Offer.docx"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Updating word/document.xml would have damaged the document, so nothing was saved.");
    EXPECT_EQ(FileBytes(At("Offer.docx")), before);
    // The part is refused before the target is touched, so no backup is made either.
    EXPECT_FALSE(fs::exists(At("Pvx Backups")));
}

TEST_F(DocxPackageTest, APartThatCannotBeWrittenIsNotSaved)
{
    // A folder where the custom properties part goes: the edited part can't be written.
    ASSERT_TRUE(MakeDocx(At("folder.docx"), MinimalDocx(kTemplateXml, {{"docProps/custom.xml/note.txt", "x"}})));
    // A target that exists already, so that the test can show it is neither replaced nor backed
    // up.
    ASSERT_TRUE(MakeDocx(At("Offer.docx"), MinimalDocx(Document("<w:p/>"))));
    const std::string before = FileBytes(At("Offer.docx"));
    // Generation has to record its values in docProps/custom.xml, but a folder of that name was
    // unpacked from the template, so the write fails.
    const DocxPackage::Result result = Generate(At("folder.docx"), At("Offer.docx"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Couldn't write the temporary copy of docProps/custom.xml.");
    EXPECT_EQ(FileBytes(At("Offer.docx")), before);
    EXPECT_FALSE(fs::exists(At("Pvx Backups")));
}

TEST_F(DocxPackageTest, PackagesWithFileLinksAreRefused)
{
    // Staged by hand instead of through MakeDocx, because the link has to be added to the folder
    // before it is packed.
    kxvtest::TempDir staging;
    for (const auto& [name, text] : MinimalDocx(kTemplateXml)) {
        fs::create_directories((fs::path(staging.Path()) / name).parent_path());
        kxvtest::WriteFile(staging / name, text);
    }
    fs::create_symlink("/etc/passwd", staging / "word/styles.xml");
    // The option -y stores the link itself; without it zip would follow the link and pack the
    // content of the file it names.
    ASSERT_EQ(ProcessRunner::Run({"/usr/bin/zip", "-q", "-r", "-y", At("linked.docx"), "."}, staging.Path()), 0);
    DocxPackage package;
    EXPECT_FALSE(package.Open(At("linked.docx"), DocxPackage::Generate));
    EXPECT_EQ(package.error, "\xE2\x80\x9Clinked.docx\xE2\x80\x9D contains file links, which Word documents don't "
                             "have; Pvx doesn't open it.");
    EXPECT_EQ(TempFolders(), 0);
}

TEST_F(DocxPackageTest, FileNamesReachTheArchiveProgramsUnchanged)
{
    // unzip reads a name with brackets as a pattern: "[v2]" would pick "Offer 2.docx".
    ASSERT_TRUE(MakeDocx(At("Offer 2.docx"), MinimalDocx(Document("<w:p><w:r><w:t>other</w:t></w:r></w:p>"))));
    // Brackets are a pattern to unzip, the quote, the dollar sign and the backquotes mean
    // something to a shell, and a leading dash looks like an option.
    const std::string names[] = {"Offer [v2].docx", "Client's $HOME `x` offer.docx", "-o.docx"};
    for (const std::string& name : names) {
        MakeTemplate(name);
        // Source and target are the same file, so the name passes through unpacking, packing and
        // replacing.
        const DocxPackage::Result result = Generate(At(name), At(name));
        ASSERT_TRUE(result.ok) << name << ": " << result.error;
        EXPECT_NE(ReadPart(At(name), "word/document.xml").find("Project_Number__1"), std::string::npos) << name;
    }
    // The neighbour whose name the bracket pattern would match must still hold its own text.
    EXPECT_EQ(ReadPart(At("Offer 2.docx"), "word/document.xml").find("Project_Number"), std::string::npos);
}

TEST_F(DocxPackageTest, ArchiveEntriesCannotLeaveThePackageFolder)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is needed to write such an archive";
    // zip itself refuses to store such names; Python's zipfile writes them as given.
    const std::string script = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    z.writestr('[Content_Types].xml', '<Types/>')\n"
                               "    z.writestr('word/document.xml', '<w:document/>')\n"
                               "    z.writestr('../../escaped.txt', 'x')\n"
                               "    z.writestr(sys.argv[2], 'x')\n";
    // An entry with an absolute name, placed in the test's own folder so that a stray file would
    // be found and cleaned up with it.
    const std::string absolute = tmp_ / "absolute.txt";
    ASSERT_EQ(ProcessRunner::Run({"/usr/bin/python3", "-c", script, At("escape.docx"), absolute}), 0);
    // Whether the archive opens is left open; the test asks only where its entries end up.
    DocxPackage package;
    package.Open(At("escape.docx"), DocxPackage::Generate);
    // The package is unpacked into pkg inside the working folder, which lies in tmp_. Two steps up
    // from pkg lead to tmp_, so this is where the entry would land if its name were followed.
    EXPECT_FALSE(fs::exists(tmp_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    // Peek unpacks by itself, so the same two places are checked again after it.
    EXPECT_TRUE(DocxPackage::Peek({At("escape.docx")}, "", glances, error, nullptr));
    EXPECT_FALSE(fs::exists(tmp_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(DocxPackageTest, PartNamesOutsideThePackageAreSkipped)
{
    const std::string victim = tmp_ / "victim.xml";
    // Holds a placeholder that the fields would fill, so an edit of the outside file would show in
    // its bytes.
    const std::string bait = Document("<w:p><w:r><w:t>{{Client Name}}</w:t></w:r></w:p>");
    kxvtest::WriteFile(victim, bait);
    const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    kxvtest::Parts parts = MinimalDocx(kTemplateXml);
    std::string& types = parts["[Content_Types].xml"];
    // Declares three more main parts whose names climb upwards, start with two slashes or hold a
    // backslash. They go before the closing tag, so the list stays well formed.
    types.insert(types.find("</Types>"), "<Override PartName=\"/word/../../victim.xml\" ContentType=\"" + main +
                                             "\"/>"
                                             "<Override PartName=\"//" +
                                             victim + "\" ContentType=\"" + main +
                                             "\"/>"
                                             "<Override PartName=\"/word\\x.xml\" ContentType=\"" +
                                             main + "\"/>");
    ASSERT_TRUE(MakeDocx(At("evil.docx"), parts));
    const DocxPackage::Result result = Generate(At("evil.docx"), At("out.docx"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(FileBytes(victim), bait);
    // Only the real main part was filled. The odd names don't make the save fail; they are passed
    // over.
    EXPECT_EQ(result.outcome.changedParts, 1);
}

TEST_F(DocxPackageTest, EveryStoryPartIsFilledWhereverItLies)
{
    const std::string type = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string story = Document("<w:p><w:r><w:t>{{Client Name}}</w:t></w:r></w:p>");
    // One part lies in word, one in a subfolder and one outside word, so they have to be found by
    // their content types and not by folder.
    const std::vector<std::pair<std::string, std::string>> stories = {
        {"word/header1.xml", "header+xml"},
        {"word/notes/footnotes.xml", "footnotes+xml"},
        {"story/footer9.xml", "footer+xml"},
    };
    kxvtest::Parts parts = MinimalDocx(kTemplateXml);
    // A reference into the map, which stays valid while the loop adds parts, as inserting into a
    // std::map moves no other element.
    std::string& types = parts["[Content_Types].xml"];
    for (const auto& [name, suffix] : stories) {
        parts[name] = story;
        types.insert(types.find("</Types>"),
                     "<Override PartName=\"/" + name + "\" ContentType=\"" + type + suffix + "\"/>");
    }
    ASSERT_TRUE(MakeDocx(At("stories.docx"), parts));
    const DocxPackage::Result result = Generate(At("stories.docx"), At("out.docx"));
    ASSERT_TRUE(result.ok) << result.error;
    // The three stories and the main part: 3 + 1 = 4.
    EXPECT_EQ(result.outcome.changedParts, 4);
    for (const auto& [name, suffix] : stories) {
        const std::string filled = ReadPart(At("out.docx"), name);
        EXPECT_NE(filled.find("ACME &amp; Sons"), std::string::npos) << name;
        EXPECT_EQ(filled.find("{{"), std::string::npos) << name;
    }
}

TEST_F(DocxPackageTest, TemporaryFolderIsPrivateAndRemoved)
{
    const std::string source = MakeTemplate();
    // Declared outside the block, so the path is still known after the package has been destroyed.
    std::string root;
    {
        DocxPackage package;
        ASSERT_TRUE(package.Open(source, DocxPackage::Generate));
        root = package.tempRoot;
        EXPECT_EQ(fs::path(root).parent_path(), fs::path(tmp_.Path()));
        const std::string name = fs::path(root).filename().string();
        // The prefix takes 12 characters and is followed by 16 hexadecimal digits: 12 + 16 = 28.
        EXPECT_EQ(name.size(), 28u);
        // Starts at position 12, behind the prefix, whose letters are not all hexadecimal digits.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 12), std::string::npos);
        struct stat info { };
        ASSERT_EQ(stat(root.c_str(), &info), 0);
        // Only the owner may enter the folder, as it holds the unpacked text of the user's
        // document.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::exists(fs::path(root) / "pkg" / "[Content_Types].xml"));
    }
    // The destructor removes the folder; no call of a method is needed.
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(DocxPackageTest, FoldersThatCannotBeWrittenLeaveEverythingAsItWas)
{
    const std::string source = MakeTemplate();
    // A missing target folder is an error and is not created, which the check for it below
    // confirms.
    const DocxPackage::Result noFolder = Generate(source, At("Missing/Offer.docx"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.error,
              "Couldn't write into the folder of \xE2\x80\x9COffer.docx\xE2\x80\x9D (No such file or directory).");
    EXPECT_FALSE(fs::exists(At("Missing")));

    // Names a folder that doesn't exist, so neither Open nor Peek has a place to unpack. TearDown
    // removes the variable again.
    setenv("TMPDIR", (tmp_ / "gone").c_str(), 1);
    DocxPackage package;
    EXPECT_FALSE(package.Open(source, DocxPackage::Generate));
    EXPECT_EQ(package.error.rfind("There is no temporary folder (", 0), 0u) << package.error;
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    EXPECT_FALSE(DocxPackage::Peek({source}, "", glances, error, nullptr));
    // Both calls report a missing temporary folder in the same words.
    EXPECT_EQ(error, package.error);
    // Peek fails as a whole here, but still leaves an unreadable glance for the path it was given.
    ASSERT_EQ(glances.size(), 1u);
    EXPECT_FALSE(glances[0].readable);
}

TEST_F(DocxPackageTest, ArchiveOptionsFromTheEnvironmentAreIgnored)
{
    // Listing instead of extracting, and encrypting what is packed.
    setenv("UNZIP", "-l", 1);
    // unzip takes extra options from UNZIP and UNZIPOPT, and zip from ZIP and ZIPOPT. With the
    // first two a document would not be unpacked, and with the others the result could not be read
    // without the password.
    setenv("UNZIPOPT", "-l", 1);
    setenv("ZIP", "-P secret", 1);
    setenv("ZIPOPT", "-P secret", 1);
    // The template is made after the variables are set, so the fixture's own zip call runs with
    // them in place too.
    const DocxPackage::Result result = Generate(MakeTemplate(), At("Offer.docx"));
    EXPECT_TRUE(result.ok) << result.error;
}

TEST_F(DocxPackageTest, ArchiveToolsComeFromTheToolTableAndTheSpawnHook)
{
    // Made before the hook is set, so the fixture's zip call doesn't appear in the list of started
    // programs.
    const std::string source = MakeTemplate();
    const std::string unzip = Seams::ProgramPath(Seams::Program::Unzip);
    const std::string zip = Seams::ProgramPath(Seams::Program::Zip);
    std::vector<std::string> started;
    bool zipFails = false;
    // The hook sees each start. A returned status stands in for running the program, and nullopt
    // lets it run as usual.
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
        started.push_back(argv[0]);
        if (zipFails && argv[0] == zip)
            return 12;
        return std::nullopt;
    });
    EXPECT_TRUE(Generate(source, At("Offer.docx")).ok);
    // One unzip opens the template, zip packs the result, and the second unzip tests the new
    // archive before it becomes the document.
    EXPECT_EQ(started, (std::vector<std::string>{unzip, zip, unzip}));

    zipFails = true;
    const DocxPackage::Result failed = Generate(source, At("Refused.docx"));
    // Removed before the checks, because the hook refers to local variables of this test.
    Seams::SetSpawnHook(nullptr);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error,
              "Couldn't pack the document (zip failed). \xE2\x80\x9CRefused.docx\xE2\x80\x9D was not changed.");
    EXPECT_FALSE(fs::exists(At("Refused.docx")));

    // A path that doesn't exist shows that the table is asked on each start and that no other
    // unzip is used instead.
    Seams::SetProgramPath(Seams::Program::Unzip, At("gone/unzip"));
    DocxPackage package;
    EXPECT_FALSE(package.Open(source, DocxPackage::Generate));
    // The table outlives the test, so the path saved at the start is put back for the ones that
    // follow.
    Seams::SetProgramPath(Seams::Program::Unzip, unzip);
}

// One opened template can serve several documents: OpenCopy takes over its unpacked folder as a
// copy, and filling the copy leaves the template's folder alone.
TEST_F(DocxPackageTest, CopiesOfAnOpenTemplate)
{
    DocxPackage copy;
    DocxPackage closed;
    EXPECT_FALSE(copy.OpenCopy(closed));
    EXPECT_EQ(copy.error, "The template isn't open.");

    DocxPackage templ;
    ASSERT_TRUE(templ.Open(MakeTemplate(), DocxPackage::Generate));
    for (const std::string name : {"A.docx", "B.docx"}) {
        // The same object is opened again in the second round, so OpenCopy also has to work on a
        // package that was used and saved before.
        ASSERT_TRUE(copy.OpenCopy(templ)) << copy.error;
        EXPECT_EQ(copy.source, templ.source);
        // Each document gets its own file name as the value, which shows that it was filled from a
        // fresh copy: a placeholder already filled with A.docx could not take B.docx.
        const DocxPackage::Result result = copy.Save({{"Client Name", name}}, {}, At(name));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_NE(ReadPart(At(name), "word/document.xml").find(name), std::string::npos);
    }
    // The template's own folder was not filled by the copies.
    EXPECT_EQ(FileBytes(templ.packageFolder + "/word/document.xml"), kTemplateXml);
}

TEST_F(DocxPackageTest, PeekReadsRecordedValuesOnly)
{
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    // An empty list of paths is a success with no glances and needs no working folder.
    EXPECT_TRUE(DocxPackage::Peek({}, "", glances, error, nullptr));
    EXPECT_TRUE(glances.empty());
    EXPECT_EQ(TempFolders(), 0);

    ASSERT_TRUE(Generate(MakeTemplate(), At("Offer.docx")).ok);
    // A field bookmark with no custom properties beside it: the shown number can be read, while
    // the recorded values stay blank.
    ASSERT_TRUE(
        MakeDocx(At("plain.docx"),
                 MinimalDocx(Document("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Job_No__4\"/><w:r><w:t>J-1</w:t>"
                                      "</w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"))));
    ASSERT_TRUE(MakeDocx(At("nomain.docx"), {{"[Content_Types].xml", "<Types/>"}}));
    ASSERT_TRUE(MakeDocx(At("empty.docx"), MinimalDocx("")));
    kxvtest::WriteFile(At("text.docx"), "text");
    const std::vector<std::string> paths{At("Offer.docx"), At("plain.docx"), At("nomain.docx"),
                                         At("empty.docx"), At("text.docx"),  At("missing.docx")};
    std::vector<size_t> reported;
    // Documents that can't be read don't fail the call; each just gets a glance marked unreadable.
    ASSERT_TRUE(DocxPackage::Peek(paths, "Job No", glances, error,
                                  [&](size_t i, size_t n) { reported.push_back(i * 10 + n); }));
    // Index times ten plus the total: the first of six gives 0 * 10 + 6 = 6 and the last 5 * 10 +
    // 6 = 56. The callback thus runs once for each path, in order, unreadable ones included.
    EXPECT_EQ(reported, (std::vector<size_t>{6, 16, 26, 36, 46, 56}));
    ASSERT_EQ(glances.size(), 6u);
    EXPECT_TRUE(glances[0].readable);
    EXPECT_EQ(glances[0].info.column, "Column A");
    EXPECT_EQ(glances[0].info.numberShown, "");  // no "Job No" bookmark there
    // The names come in document order, with blanks turned into underscores and a running number
    // behind.
    EXPECT_EQ(glances[0].bookmarks, (std::vector<std::string>{"Project_Number__1", "Client_Name__2"}));
    EXPECT_TRUE(glances[1].readable);
    EXPECT_EQ(glances[1].info.column, "");
    EXPECT_EQ(glances[1].info.numberShown, "J-1");
    for (size_t i = 2; i < 6; ++i)
        EXPECT_FALSE(glances[i].readable) << paths[i];
    EXPECT_EQ(TempFolders(), 0);
}

TEST_F(DocxPackageTest, WordOwnerFiles)
{
    struct Case {
        const char* owner;
        bool open;
    };
    // The owner file is the prefix followed by the whole name, or by the name without its first or
    // its first two characters. With three dropped it no longer belongs to Offer.docx, and without
    // any owner file the answer is no.
    const Case cases[] = {{"~$Offer.docx", true},
                          {"~$ffer.docx", true},
                          {"~$fer.docx", true},
                          {"~$er.docx", false},
                          {nullptr, false}};
    for (const Case& c : cases) {
        // A fresh folder for each case, so that an owner file from an earlier one can't answer for
        // it.
        kxvtest::TempDir folder;
        if (c.owner)
            kxvtest::WriteFile(folder / c.owner, "");
        EXPECT_EQ(DocxPackage::WordOwnerFileExists(folder / "Offer.docx"), c.open) << (c.owner ? c.owner : "none");
    }
    kxvtest::TempDir folder;
    kxvtest::WriteFile(folder / "~$ngebot.docx", "");
    // The first letter takes two bytes in UTF-8, and the owner file's name leaves out the whole
    // letter.
    EXPECT_TRUE(DocxPackage::WordOwnerFileExists(folder / "\xC3\x84ngebot.docx"));
}

// Gives the permission bits without the file type, or 0 when the file can't be looked up, which
// matches none of the modes used below.
mode_t ModeOf(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST_F(DocxPackageTest, ReplacementKeepsTheTargetsPermissions)
{
    const std::string source = MakeTemplate();
    const std::string target = At("Offer.docx");
    struct Case {
        mode_t mode;
        bool replaced;
    };
    // The first two targets can be written by their owner and are replaced. The third is read-only
    // and has to be refused, although the writable folder around it would allow the name to be
    // replaced.
    for (const Case c : {Case{0600, true}, Case{0640, true}, Case{0444, false}}) {
        // Backups of the case before would otherwise spoil the check that a refusal makes none.
        fs::remove_all(At("Pvx Backups"));
        // MakeDocx removes the old file first, so each case starts with a new one and sets its
        // mode afterwards.
        ASSERT_TRUE(MakeDocx(target, MinimalDocx(Document("<w:p/>"))));
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        const std::string before = FileBytes(target);
        const DocxPackage::Result result = Generate(source, target);
        EXPECT_EQ(result.ok, c.replaced) << std::oct << c.mode << ": " << result.error;
        EXPECT_EQ(ModeOf(target), c.mode) << std::oct << c.mode;
        if (c.replaced) {
            // The backup must not be open to more people than the document it was taken from.
            EXPECT_EQ(ModeOf(result.backup), c.mode);
        } else {
            EXPECT_EQ(result.error, "Couldn't replace \xE2\x80\x9COffer.docx\xE2\x80\x9D (Permission denied). If it is "
                                    "open in Word, close it and try again.");
            // Compared as a truth value, so that a failure doesn't print the archives' bytes.
            EXPECT_TRUE(FileBytes(target) == before);
            EXPECT_FALSE(fs::exists(At("Pvx Backups")));
        }
        EXPECT_FALSE(fs::exists(target + ".pvx-tmp"));
    }
}

TEST_F(DocxPackageTest, ArchivesThatUnpackBeyondSaneSizesAreRefused)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is needed to write such archives";
    struct Case {
        std::string kind;
        bool mainPartReadable;  // Peek reads only the main and custom properties parts
    };
    // Open looks at the whole package and refuses all four. Peek gets by with two parts, so in the
    // first two kinds, where those parts are in order, it can still read the document.
    const Case cases[] = {{"big-part", true}, {"big-package", true}, {"high-ratio", false}, {"understated", false}};
    for (const Case& c : cases) {
        const std::string path = At(c.kind + ".docx");
        ASSERT_EQ(ProcessRunner::Run(
                      {"/usr/bin/python3", std::string(KXV_TEST_DATA_DIR) + "/pvx/hostile_docx.py", c.kind, path}),
                  0);
        DocxPackage package;
        EXPECT_FALSE(package.Open(path, DocxPackage::Generate)) << c.kind;
        EXPECT_EQ(package.error, "Couldn't open \xE2\x80\x9C" + c.kind + ".docx\xE2\x80\x9D as a Word document.");
        EXPECT_EQ(TempFolders(), 0) << c.kind;
        std::vector<DocxPackage::Glance> glances;
        std::string error;
        // Success of the call says nothing about the one document; that is in its glance.
        EXPECT_TRUE(DocxPackage::Peek({path}, "", glances, error, nullptr));
        EXPECT_EQ(glances.at(0).readable, c.mainPartReadable) << c.kind;
        EXPECT_EQ(TempFolders(), 0) << c.kind;
        fs::remove(path);
    }
}

// Sizes, offsets and counts that only zip64 records carry are read as such.
TEST_F(DocxPackageTest, Zip64PackagesOpenAndFill)
{
    // Needed because a script writes the archive with the zip64 records this test is about.
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is needed to write such archives";
    const std::string path = At("zip64.docx");
    ASSERT_EQ(ProcessRunner::Run(
                  {"/usr/bin/python3", std::string(KXV_TEST_DATA_DIR) + "/pvx/hostile_docx.py", "zip64", path}),
              0);
    DocxPackage package;
    ASSERT_TRUE(package.Open(path, DocxPackage::Generate)) << package.error;
    const DocxPackage::Result result = package.Save({{"Client Name", "Ana Moreau"}}, {}, At("Filled.docx"));
    ASSERT_TRUE(result.ok) << result.error;
    // The brackets around the name show that the value fills its text element alone, with nothing
    // of the placeholder left.
    EXPECT_NE(kxvtest::ReadPart(At("Filled.docx"), "word/document.xml").find(">Ana Moreau<"), std::string::npos);
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    EXPECT_TRUE(DocxPackage::Peek({path}, "", glances, error, nullptr));
    EXPECT_TRUE(glances.at(0).readable);
}

// Runs the call on a thread of its own; when it has not returned after a
// few seconds, it is waiting on the FIFO, which is then opened for writing
// and closed, so that the call sees an empty file and the test can end.
bool ReturnsWithoutWaiting(const std::function<void()>& call, const std::string& fifo)
{
    // The async policy forces a new thread; a deferred call would not start until someone waited
    // for its result.
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    // The future's destructor waits for the call, so returning while it still hangs would hang the
    // test as well. The loop goes on until the call has ended, however often it opens the FIFO.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
        // while nobody reads, and the loop tries again.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
    }
    return false;
}

TEST_F(DocxPackageTest, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting)
{
    const std::string fifo = At("pipe.docx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    DocxPackage package;
    // The result of Open is dropped here, and the error text checked below tells that it refused
    // the FIFO.
    EXPECT_TRUE(ReturnsWithoutWaiting([&] { package.Open(fifo, DocxPackage::Generate); }, fifo));
    EXPECT_EQ(package.error, "Couldn't open \xE2\x80\x9Cpipe.docx\xE2\x80\x9D as a Word document.");

    std::vector<DocxPackage::Glance> glances;
    std::string error;
    EXPECT_TRUE(ReturnsWithoutWaiting([&] { DocxPackage::Peek({fifo}, "", glances, error, nullptr); }, fifo));
    ASSERT_EQ(glances.size(), 1u);
    EXPECT_FALSE(glances[0].readable);

    // A FIFO under the target's name is not read for the backup.
    DocxPackage::Result result;
    EXPECT_TRUE(ReturnsWithoutWaiting([&] { result = Generate(MakeTemplate(), fifo); }, fifo));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("Couldn't keep a backup of \xE2\x80\x9Cpipe.docx\xE2\x80\x9D", 0), 0u) << result.error;
    // The FIFO is still in place, so the refused save has not put a document under its name.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(fifo + ".pvx-tmp"));
    EXPECT_EQ(TempFolders(), 0);
}

TEST_F(DocxPackageTest, CharactersXmlCannotHoldAreDroppedFromValues)
{
    // "_xFFFE_" in a workbook cell reads as U+FFFE; a reader refuses a part holding it.
    const std::vector<DocxXml::Field> fields{{"Project Number", "P-\xEF\xBF\xBF"
                                                                "7"},
                                             {"Client Name", "ACME\xEF\xBF\xBE & Sons"}};
    DocxPackage package;
    ASSERT_TRUE(package.Open(MakeTemplate(), DocxPackage::Generate));
    // The recorded values carry such characters too: a control character in the column and U+FFFF
    // in the number. The number's literal is split because a hex escape takes in each hexadecimal
    // digit that follows, and 7 is one.
    const DocxPackage::Result made = package.Save(fields,
                                                  {"Column\x01 A",
                                                   "P-\xEF\xBF\xBF"
                                                   "7",
                                                   "Template.docx", "V"},
                                                  At("Offer.docx"));
    ASSERT_TRUE(made.ok) << made.error;
    // Searches the raw bytes of both parts that values are written to, the text and the custom
    // properties.
    for (const std::string part : {"word/document.xml", "docProps/custom.xml"}) {
        const std::string text = ReadPart(At("Offer.docx"), part);
        EXPECT_EQ(text.find("\xEF\xBF\xBE"), std::string::npos) << part;
        EXPECT_EQ(text.find("\xEF\xBF\xBF"), std::string::npos) << part;
        EXPECT_EQ(text.find('\x01'), std::string::npos) << part;
    }
    EXPECT_EQ(InfoOf(At("Offer.docx")).column, "Column A");
    // What was written counts as the value: a second look changes nothing.
    const DocxPackage::Result again = Resync(At("Offer.docx"), At("Offer.docx"), fields);
    // The fields still hold the dropped characters, so they have to be compared in their cleaned
    // form; otherwise each re-sync would find a difference and write the file again.
    EXPECT_TRUE(again.ok && !again.written) << again.error;
    ExpectPythonDocxText(At("Offer.docx"), {"Project: P-7", "Dear ACME & Sons, welcome"});
}

}  // namespace
}  // namespace Pvx
