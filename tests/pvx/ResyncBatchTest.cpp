// Re-sync Documents: finding and classifying documents, the run in place
// and as copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "pvx/BatchNames.h"
#include "pvx/BatchRun.h"
#include "pvx/DocumentSearch.h"
#include "support/TempDir.h"

namespace Pvx::Batch {
namespace {

namespace fs = std::filesystem;
using kxvtest::FileBytes;

// Keeps the order of the search result, so the comparisons in the test below check the sorting as
// well as which files were found.
std::vector<std::string> Names(const std::vector<FoundDocument>& found)
{
    std::vector<std::string> names;
    for (const FoundDocument& d : found)
        names.push_back(d.name);
    return names;
}

TEST(DocumentSearch, FindsWordDocumentsInNameOrder)
{
    kxvtest::TempDir dir;
    // Each name tests one rule. "~$" and leading-dot names are passed over, "DOCX" in capitals
    // counts and "docm" doesn't. The folder "Pvx Backups" is skipped only in that exact case: "pvx
    // backups" is searched like any other folder, so the file system under the test has to keep
    // the two apart.
    for (const char* name :
         {"~$Report.docx", ".Report.docx", "Report.DOCX", "Report.docm", "c.docx", "a.docx", "B.docx", "Sub/A.docx",
          "Pvx Backups/2026-01-15/a.docx", ".git/x.docx", "pvx backups/y.docx"}) {
        fs::create_directories((fs::path(dir.Path()) / name).parent_path());
        kxvtest::WriteFile(dir / name, "x");
    }
    // A folder whose name ends in ".docx" must not be listed as a document.
    fs::create_directory(dir / "Old.docx");
    // If the search followed the link, Sub/A.docx would turn up a second time as Link/A.docx.
    fs::create_directory_symlink(dir / "Sub", dir / "Link");
    // Starts as true so that the check after the first search proves the call itself resets the
    // flag.
    bool truncated = true;
    EXPECT_EQ(Names(FindDocuments(dir.Path(), false, 500, truncated)),
              (std::vector<std::string>{"a.docx", "B.docx", "c.docx", "Report.DOCX"}));
    EXPECT_FALSE(truncated);
    // Sorting ignores case and uses the path relative to the searched folder: "B.docx" comes
    // between "a.docx" and "c.docx", and "pvx backups/y.docx" before "Report.DOCX".
    EXPECT_EQ(Names(FindDocuments(dir.Path(), true, 500, truncated)),
              (std::vector<std::string>{"a.docx", "B.docx", "c.docx", "pvx backups/y.docx", "Report.DOCX",
                                        "Sub/A.docx"}));
    // Six documents match and the limit is three. What comes back must be the first three in name
    // order, not whichever three the disk yields first, with the flag set to say that more exist.
    EXPECT_EQ(Names(FindDocuments(dir.Path(), true, 3, truncated)),
              (std::vector<std::string>{"a.docx", "B.docx", "c.docx"}));
    EXPECT_TRUE(truncated);
    // A folder that doesn't exist gives an empty list, not an exception.
    EXPECT_TRUE(FindDocuments(dir / "none", true, 500, truncated).empty());
}

TEST(DocumentSearch, ClassifiesByWhatTheDocumentRecords)
{
    // Alpha and Beta share a number, so a number alone can't choose between them. "2024-17" is
    // also the start of "2024-171", so a prefix comparison would find two columns where only Gamma
    // fits.
    const std::vector<Column> columns{{"Alpha", "P-01"}, {"Beta", "P-01"}, {"Gamma", "2024-17"}, {"Delta", "2024-171"}};
    const std::vector<DocxXml::Field> fields{{"Client", ""}};
    // Sets readable itself, because a default-constructed Glance serves below as the document that
    // can't be read.
    const auto glance = [](std::string column, std::string number, std::string version, std::string shown,
                           std::vector<std::string> bookmarks = {}) {
        DocxPackage::Glance g;
        g.readable = true;
        g.info.column = std::move(column);
        g.info.number = std::move(number);
        g.info.version = std::move(version);
        g.info.numberShown = std::move(shown);
        g.bookmarks = std::move(bookmarks);
        return g;
    };
    struct Case {
        DocxPackage::Glance glance;
        bool onlineOnly;
        bool openInWord;
        Status status;
        // Index into columns, or -1 when no single column could be settled on.
        int column;
        std::string reason;
    };
    // The rows also fix which rule wins. A recorded column name decides before the number, so
    // Alpha with "P-01" gives column 0 although Beta has that number too. Column names are
    // case-sensitive ("alpha" isn't found), while numbers are trimmed and compared without case
    // ("p-01 " fits two columns). A shown number is used when neither is recorded. Online only and
    // unreadable both win over open in Word, which still reports its column. A bookmark such as
    // "Client__4", named after a known field, is enough to count as made by Pvx; "_GoBack" isn't.
    const Case cases[] = {
        {glance("Alpha", "P-01", "", ""), false, false, WillUpdate, 0, "not ticked"},
        {glance("", "p-01 ", "", ""), false, false, SeveralColumnsFit, -1,
         "not ticked (several columns fit \xE2\x80\x9Cp-01\xE2\x80\x9D)"},
        {glance("", "2024-17", "", ""), false, false, WillUpdate, 2, "not ticked"},
        {glance("alpha", "", "", ""), false, false, NotInWorkbook, -1,
         "not ticked (made for \xE2\x80\x9C"
         "alpha\xE2\x80\x9D, not in the workbook)"},
        {glance("", "", "V", "Project no. 2024-17"), false, false, ByProjectNumber, 2, "not ticked"},
        {glance("", "", "V", ""), false, false, NoProjectRecorded, -1, "not ticked (no project recorded)"},
        {glance("", "", "", "", {"_GoBack"}), false, false, NotFromPvx, -1, "not made by Pvx"},
        {glance("", "", "", "", {"Client__4"}), false, false, NoProjectRecorded, -1,
         "not ticked (no project recorded)"},
        {glance("Alpha", "P-01", "", ""), true, true, OnlineOnly, -1, "online only: download it first"},
        {DocxPackage::Glance(), false, true, CantBeRead, -1, "can't be read as a Word document"},
        {glance("Alpha", "P-01", "", ""), false, true, OpenInWord, 0, "not ticked (open in Word)"},
    };
    for (const Case& c : cases) {
        const Classified got = Classify(c.glance, c.onlineOnly, c.openInWord, columns, fields);
        EXPECT_EQ(got.status, c.status) << c.glance.info.column << "|" << c.glance.info.number;
        EXPECT_EQ(got.column, c.column) << c.glance.info.column << "|" << c.glance.info.number;
        // Ties the tick to the order of the Status values: those up to ByProjectNumber are ticked,
        // those after it are not. A new status must be placed on the right side of that value.
        EXPECT_EQ(got.ticked, c.status <= ByProjectNumber) << c.glance.info.column;
        // Checked for ticked documents too, where the reason is the plain "not ticked".
        EXPECT_EQ(NotRunReason(got), c.reason);
    }
    EXPECT_STREQ(StatusText(WillUpdate), "Will update");
    // A value outside the enum must give an empty string and not a null pointer, which
    // EXPECT_STREQ tells apart. The cases above name nine statuses, so one more could take the
    // value 9 and would need a higher number here.
    EXPECT_STREQ(StatusText(static_cast<Status>(9)), "");
    // The number has to end the text, and what stands before it may be a space, a colon, "#" or
    // nothing, but not a letter: "X2024-17" and "2024-17 rev" both fail.
    for (const auto& [text, hit] : std::vector<std::pair<std::string, bool>>{{"Project no. 2024-17", true},
                                                                             {"No:2024-17", true},
                                                                             {"#2024-17", true},
                                                                             {"X2024-17", false},
                                                                             {"2024-17 rev", false},
                                                                             {"2024-17", true}})
        EXPECT_EQ(BookmarkHasNumber(text, "2024-17"), hit) << text;
}

class ResyncBatch : public testing::Test {
protected:
    // Runs after dir_ and tmp_ are constructed, and points temporary files at tmp_, away from the
    // documents in dir_.
    void SetUp() override { setenv("TMPDIR", tmp_.Path().c_str(), 1); }
    // Runs before tmp_ is destroyed, so the variable never outlives the folder object it names.
    void TearDown() override { unsetenv("TMPDIR"); }

    // A document generated earlier: the client's value inside its bookmark.
    std::string Made(const std::string& name, const std::string& client)
    {
        const std::string path = dir_ / name;
        // The name may contain subfolders, as in "Sub/A.docx", which must exist before the file is
        // written.
        fs::create_directories(fs::path(path).parent_path());
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void. The
        // client text goes into the XML unescaped, so it must not contain "&" or "<".
        EXPECT_TRUE(kxvtest::MakeDocx(
            path,
            kxvtest::MinimalDocx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                 "main\"><w:body><w:p><w:bookmarkStart w:id=\"1\" w:name=\"Client__1\"/><w:r><w:t>" +
                                 client + "</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p></w:body></w:document>")));
        return path;
    }

    ResyncRequest Request(std::vector<ResyncItem> items)
    {
        ResyncRequest r;
        r.items = std::move(items);
        // The only project, so items refer to it by index 0. A document that already says "New
        // Client" therefore has nothing to change.
        r.projects = {{"Alpha", "P-1", {{"Client", "New Client"}}}};
        return r;
    }

    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
};

TEST_F(ResyncBatch, InPlaceUpdatesWhatChangedAndKeepsABackup)
{
    const std::string old = Made("Old.docx", "Old Client");
    const std::string same = Made("Same.docx", "New Client");
    const std::string open = Made("Open.docx", "Old Client");
    const std::string ticked = Made("Ticked.docx", "Old Client");
    const std::string skipped = Made("Other.docx", "Old Client");
    const std::string sameBytes = FileBytes(same);
    const std::string openBytes = FileBytes(open);
    // A "~$" file beside a document marks it as open in Word; an empty one is enough.
    kxvtest::WriteFile(dir_ / "~$Open.docx", "");
    kxvtest::WriteFile(dir_ / "~$Ticked.docx", "");
    // Open and Ticked differ only in the last flag, which lets a document be updated although it
    // is open. Index -1 goes with a reason that is reported as the outcome's message.
    const ResyncRequest request = Request({{old, "Old.docx", 0, "", false},
                                           {same, "Same.docx", 0, "", false},
                                           {open, "Open.docx", 0, "", false},
                                           {ticked, "Ticked.docx", 0, "", true},
                                           {skipped, "Other.docx", -1, "not made by Pvx", false}});
    std::vector<size_t> totals;
    const BatchResult result = RunResync(request, "V", [&](size_t, size_t total, const std::string&) {
        totals.push_back(total);
        return true;
    });
    // Five items but a total of four: the one with index -1 isn't counted, while the open one is,
    // although it ends up skipped.
    EXPECT_EQ(totals, (std::vector<size_t>{4, 4, 4, 4}));
    ASSERT_EQ(result.outcomes.size(), 5u);
    EXPECT_EQ(result.outcomes[0].kind, DocumentOutcome::Updated);
    EXPECT_EQ(result.outcomes[0].changed, 1);
    // The backup keeps the document's name in a dated folder next to it. That is the folder name
    // the search passes over, so backups don't come back as documents.
    EXPECT_EQ(result.outcomes[0].backup, dir_ / ("Pvx Backups/" + Today() + "/Old.docx"));
    EXPECT_EQ(result.outcomes[1].kind, DocumentOutcome::UpToDate);
    EXPECT_EQ(result.outcomes[1].message, "no value changed, not written");
    EXPECT_EQ(FileBytes(same), sameBytes);
    EXPECT_EQ(result.outcomes[2].kind, DocumentOutcome::Skipped);
    EXPECT_EQ(result.outcomes[2].message, "open in Word");
    EXPECT_EQ(FileBytes(open), openBytes);
    EXPECT_EQ(result.outcomes[3].kind, DocumentOutcome::Updated);
    EXPECT_EQ(result.outcomes[4].kind, DocumentOutcome::Skipped);
    EXPECT_EQ(result.outcomes[4].message, "not made by Pvx");
    EXPECT_NE(kxvtest::ReadPart(old, "word/document.xml").find("New Client"), std::string::npos);
}

// As LibreOffice saves a letter whose later section has a footer of its
// own: the copy of the footer's field bookmark carries "_Copy_2". Body and
// first footer were brought up to date before; the copy still shows the old
// client, is updated and counted.
TEST_F(ResyncBatch, AFieldBookmarkLibreOfficeCopiedIsUpdatedAndCounted)
{
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const auto footer = [&](const std::string& name, const std::string& client) {
        return "<w:ftr " + w +
               "><w:p><w:r><w:t xml:space=\"preserve\">Client: </w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"" +
               name + "\"/><w:r><w:t>" + client + "</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p></w:ftr>";
    };
    const std::string footerType = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
    const std::string path = dir_ / "Letter.docx";
    kxvtest::Parts parts =
        kxvtest::MinimalDocx("<w:document " + w +
                                 "><w:body><w:p><w:bookmarkStart w:id=\"1\" w:name=\"Client__1\"/><w:r><w:t>New "
                                 "Client</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p></w:body></w:document>",
                             {{"word/footer1.xml", footer("Client__2", "New Client")},
                              {"word/footer2.xml", footer("Client__2_Copy_2", "Old Client")}});
    std::string& types = parts["[Content_Types].xml"];
    // The part types must go inside the closing tag. If the tag weren't found, insert would throw
    // on the npos position.
    types.insert(types.find("</Types>"), "<Override PartName=\"/word/footer1.xml\" ContentType=\"" + footerType +
                                             "\"/><Override PartName=\"/word/footer2.xml\" ContentType=\"" +
                                             footerType + "\"/>");
    ASSERT_TRUE(kxvtest::MakeDocx(path, parts));
    const BatchResult result = RunResync(Request({{path, "Letter.docx", 0, "", false}}), "V", nullptr);
    ASSERT_EQ(result.outcomes.size(), 1u);
    EXPECT_EQ(result.outcomes[0].kind, DocumentOutcome::Updated);
    // One, because the body and the first footer already hold the new client, so the count can
    // only come from the copied bookmark.
    EXPECT_EQ(result.outcomes[0].changed, 1);
    const std::string copy = kxvtest::ReadPart(path, "word/footer2.xml");
    EXPECT_NE(copy.find("New Client"), std::string::npos) << copy;
    // The old text must be gone, which shows the value was replaced and not added beside it.
    EXPECT_EQ(copy.find("Old Client"), std::string::npos) << copy;
}

TEST_F(ResyncBatch, CopiesNeverReplaceListedDocumentsNorLeaveTheirFolder)
{
    const std::string a = Made("Sub/A.docx", "Old Client");
    const std::string b = Made("B.docx", "New Client");
    const std::string aBytes = FileBytes(a);
    ResyncRequest request = Request({{a, "Sub/A.docx", 0, "", false}, {b, "B.docx", 0, "", false}});
    request.copies = true;
    // With the documents' own folder as target, each copy's path is that of its listed original,
    // so both items have to fail.
    request.copiesFolder = dir_.Path();
    const BatchResult intoTheSameFolder = RunResync(request, "V", nullptr);
    EXPECT_EQ(intoTheSameFolder.Count(DocumentOutcome::Failed), 2);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "A"
    // of "A.docx" would become part of it. The message gives the bare file name, without "Sub/".
    EXPECT_EQ(intoTheSameFolder.outcomes[0].message, "the copy would replace \xE2\x80\x9C"
                                                     "A.docx\xE2\x80\x9D, a document in the list");
    EXPECT_EQ(FileBytes(a), aBytes);

    request.copiesFolder = dir_ / "Copies";
    // From dir_/Copies, two steps up lead to the parent of dir_, which is where the check below
    // looks for an escaped file.
    request.items.push_back({a, "../../Escaped.docx", 0, "", false});
    const BatchResult copies = RunResync(request, "V", nullptr);
    EXPECT_EQ(copies.outcomes[0].kind, DocumentOutcome::Updated);
    EXPECT_EQ(copies.outcomes[0].path, dir_ / "Copies/Sub/A.docx");
    EXPECT_EQ(copies.outcomes[1].kind, DocumentOutcome::UpToDate);
    // Unlike the run in place, which leaves an unchanged document unwritten, a run with copies
    // still saves one.
    EXPECT_EQ(copies.outcomes[1].message, "no value changed, copy saved");
    EXPECT_EQ(copies.outcomes[2].kind, DocumentOutcome::Failed);
    EXPECT_FALSE(fs::exists(fs::path(dir_.Path()).parent_path() / "Escaped.docx"));
    EXPECT_EQ(FileBytes(a), aBytes);
}

// The Mac's file system takes "Ärzte.docx" and a decomposed "ärzte.docx"
// for one file: a copy under the one would replace the listed other.
TEST_F(ResyncBatch, ACopyUnderAnotherSpellingOfAListedDocumentIsRefused)
{
    const std::string listed = Made("Copies/\xC3\x84rzte.docx", "Old Client");
    const std::string other = Made("Other/a\xCC\x88rzte.docx", "Old Client");
    const std::string listedBytes = FileBytes(listed);
    ResyncRequest request =
        Request({{listed, "\xC3\x84rzte.docx", 0, "", false}, {other, "a\xCC\x88rzte.docx", 0, "", false}});
    // The second item's copy would land in Copies beside the listed document, under a name that
    // differs from it only in case and in how the umlaut is encoded.
    request.copies = true;
    request.copiesFolder = dir_ / "Copies";
    const BatchResult result = RunResync(request, "V", nullptr);
    ASSERT_EQ(result.outcomes.size(), 2u);
    EXPECT_EQ(result.outcomes[1].kind, DocumentOutcome::Failed);
    EXPECT_EQ(result.outcomes[1].message, "the copy would replace \xE2\x80\x9C"
                                          "a\xCC\x88rzte.docx\xE2\x80\x9D, a document in the list");
    // Where the file system keeps both spellings apart, the disk would have allowed this copy, so
    // its absence shows that the names themselves were compared.
    EXPECT_FALSE(fs::exists(dir_ / "Copies/a\xCC\x88rzte.docx"));
    EXPECT_EQ(FileBytes(listed), listedBytes);
}

}  // namespace
}  // namespace Pvx::Batch
