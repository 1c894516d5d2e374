// Documents and templates written by Word and other programs, read in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "DocxFixture.h"
#include "pvx/DocxPackage.h"
#include "pvx/DocxXml.h"
#include "pvx/ProcessRunner.h"
#include "support/TempDir.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

// The trailing slash matters, because file names are appended to this string directly.
const std::string kCorpus = std::string(KXV_CORPUS_DIR) + "/docx/";

// Lists the documents and templates directly in the corpus folder; subfolders are not searched and
// the extension is matched in lower case only.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".docx" || ext == ".dotx")
            files.push_back(entry.path().string());
    }
    // A directory iterator gives no fixed order, so the list is sorted to make each run visit the
    // files in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the bookmark names through Peek, with no number field and no progress callback. The
// returned status and the error are dropped: without a glance the list is simply empty, and the
// comparison in the caller shows the difference.
std::vector<std::string> Bookmarks(const std::string& path)
{
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    DocxPackage::Peek({path}, "", glances, error, nullptr);
    return glances.empty() ? std::vector<std::string>{} : glances[0].bookmarks;
}

using kxvtest::PythonText;

// Takes each corpus file through a generation that has nothing to fill and then a re-sync with the
// same values. The first has to write a complete document all the same; the second has to succeed
// without touching the file.
TEST(DocxCorpus, EveryDocumentGeneratesAndResyncsWithoutDamage)
{
    const std::vector<std::string> files = CorpusFiles();
    // A floor on the number of files, since an empty list would let the loop below pass without
    // checking anything.
    ASSERT_GE(files.size(), 20u);
    kxvtest::TempDir out;
    const std::vector<DocxXml::Field> fields{{"Project Number", "P-1"}};
    for (const std::string& file : files) {
        // Templates are saved as documents, so the target always ends in .docx: Letter.dotx
        // becomes Letter.docx.
        const std::string name = fs::path(file).stem().string() + ".docx";
        const std::string target = out / name;
        DocxPackage package;
        ASSERT_TRUE(package.Open(file, DocxPackage::Generate)) << file << ": " << package.error;
        const DocxPackage::Result made = package.Save(fields, {"C", "P-1", name, "V"}, target);
        ASSERT_TRUE(made.ok) << file << ": " << made.error;
        // Nothing to fill here: the document's own bookmarks survive as they were.
        EXPECT_EQ(made.outcome.changedParts, 0) << file;
        EXPECT_EQ(Bookmarks(target), Bookmarks(file)) << file;
        // A file with the extension .docx must not keep a template's main content type, so the
        // type has to be changed when the source was a .dotx.
        const std::string types = kxvtest::ReadPart(target, "[Content_Types].xml");
        EXPECT_EQ(types.find("wordprocessingml.template.main+xml"), std::string::npos) << file;
        // This template's relationships name a thumbnail its archive lacks, which
        // python-docx refuses in the original as well.
        if (name != "word2007_template_mergefields.docx") {
            EXPECT_NE(PythonText(target), "(unreadable)") << file;
        }

        // Taken before the re-sync, which has the same path as source and target and so could
        // overwrite the only copy to compare with.
        const std::string before = kxvtest::FileBytes(target);
        DocxPackage again;
        ASSERT_TRUE(again.Open(target, DocxPackage::Resync)) << again.error;
        // The project number and the field values are those of the generation, so there is nothing
        // to change and ok comes back without written.
        const DocxPackage::Result synced = again.Save(fields, {"C", "P-1", "", "V"}, target);
        EXPECT_TRUE(synced.ok) << file << ": " << synced.error;
        EXPECT_FALSE(synced.written) << file;
        EXPECT_EQ(kxvtest::FileBytes(target), before) << file;
    }
}

// Every entry of the archive, by name, byte for byte.
std::map<std::string, std::string> Entries(const std::string& docx)
{
    // Copies the archive to a plain name and unpacks it whole, because unzip would read brackets
    // in a file name as a pattern. An empty map stands for a failed copy or a failed unzip, which
    // callers have to rule out before comparing.
    kxvtest::TempDir out;
    std::map<std::string, std::string> entries;
    std::error_code ec;
    fs::copy_file(docx, out / "in.zip", ec);
    if (ec || ProcessRunner::Run({"/usr/bin/unzip", "-qq", out / "in.zip", "-d", out / "x"}) != 0)
        return entries;
    const fs::path root = out / "x";
    // Keys are paths relative to the unpacked folder, for example word/document.xml, and so equal
    // the entry names in the archive. Folders are passed over.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            entries[entry.path().lexically_relative(root).string()] = kxvtest::FileBytes(entry.path().string());
    }
    return entries;
}

// Adds a placeholder to each corpus file with a Python script, fills it, and compares the two
// archives entry by entry. Entries outside the edited set have to match byte for byte, and none
// may vanish or appear, apart from the custom properties.
TEST(DocxCorpus, FillingLeavesEveryPartItDoesNotEditAsItWas)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is needed to add the placeholders";
    kxvtest::TempDir out;
    // Filling changes the main part and the custom properties; the other two have to name the
    // custom properties part, so they may differ as well.
    const std::set<std::string> edited{"word/document.xml", "docProps/custom.xml", "_rels/.rels",
                                       "[Content_Types].xml"};
    int filled = 0;
    for (const std::string& file : CorpusFiles()) {
        const std::string name = fs::path(file).filename().string();
        const std::string source = out / ("in-" + name);
        const int status = ProcessRunner::Run(
            {"/usr/bin/python3", std::string(KXV_TEST_DATA_DIR) + "/pvx/docx_add_placeholder.py", file, source});
        if (status == 77)
            GTEST_SKIP() << "python-docx is not installed";
        // python-docx refuses the template whose relationships name a missing thumbnail.
        if (status == 3)
            continue;
        ASSERT_EQ(status, 0) << name;
        const std::string target = out / ("out-" + name);
        DocxPackage package;
        ASSERT_TRUE(package.Open(source, DocxPackage::Generate)) << name << ": " << package.error;
        const DocxPackage::Result made = package.Save({{"Project Number", "P-1"}}, {"C", "P-1", name, "V"}, target);
        ASSERT_TRUE(made.ok) << name << ": " << made.error;
        // Just the main part counts here, although the custom properties and the parts that name
        // them may be edited too.
        EXPECT_EQ(made.outcome.changedParts, 1) << name;
        const auto before = Entries(source);
        // Not const, because matched entries are struck off below until only added ones remain.
        auto after = Entries(target);
        ASSERT_FALSE(before.empty()) << name;
        EXPECT_NE(after["word/document.xml"].find("Project_Number__"), std::string::npos) << name;
        for (const auto& [part, bytes] : before) {
            const auto it = after.find(part);
            ASSERT_NE(it, after.end()) << name << ": " << part;
            // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both
            // binary contents on a failure.
            if (!edited.count(part)) {
                EXPECT_TRUE(it->second == bytes) << name << ": " << part << " changed";
            }
            after.erase(it);
        }
        // A source without custom properties gains this part. Where the source had one, the loop
        // has already erased it and this line does nothing.
        after.erase("docProps/custom.xml");
        // The message is built only when the check fails, so begin() is dereferenced only while
        // the map has an entry.
        EXPECT_TRUE(after.empty()) << name << ": " << after.begin()->first << " was added";
        ++filled;
    }
    // One less than the 20 files the first test asks for, as one template is refused by
    // python-docx: 20 - 1 = 19.
    EXPECT_GE(filled, 19);
}

// Fills placeholders in the body, header and footer, lets python-docx edit the result as a user
// would, and re-syncs it with two new values and one field that had none before.
TEST(DocxCorpus, PlaceholdersSplitByWordFillInBodyHeaderAndFooter)
{
    kxvtest::TempDir out;
    const std::string source = kCorpus + "word2016_jinja_tags_split_runs_hdr_ftr.docx";
    // The blanks belong to the field names, and the missing placeholders below are reported with
    // theirs too.
    std::vector<DocxXml::Field> fields{{" name ", "Ada"},
                                       {" age ", "36"},
                                       {" degree_field ", "Civil Engineering"},
                                       {" author ", "Kim"}};
    const std::string target = out / "filled.docx";
    DocxPackage package;
    ASSERT_TRUE(package.Open(source, DocxPackage::Generate)) << package.error;
    const DocxPackage::Result made = package.Save(fields, {"C", "", "", ""}, target);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(made.outcome.changed.size(), fields.size());
    EXPECT_TRUE(made.outcome.split.empty());
    for (const std::string missing : {" email ", " skill ", " project.name "}) {
        EXPECT_NE(std::find(made.outcome.missing.begin(), made.outcome.missing.end(), missing),
                  made.outcome.missing.end())
            << missing;
    }
    const std::string text = PythonText(target);
    if (text == "(skipped)")
        GTEST_SKIP() << "python-docx is not installed";
    for (const std::string wanted : {"Hello Ada!", "Your age is 36 years", "degree in Civil Engineering.", "by Kim"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in:\n" << text;

    // The user edits the document outside the fields; a re-sync keeps that.
    bool skip = false;
    // A missing python-docx was ruled out above, so a failure here is a real one and skip needs no
    // look.
    ASSERT_TRUE(kxvtest::PythonDocxEdit(target, skip));
    fields[0].value = "Grace";
    fields[3].value = "Lee";
    // This placeholder was reported as missing at generation and stayed in the text, so the
    // re-sync can still fill it.
    fields.push_back({" email ", "grace@example.com"});
    DocxPackage document;
    ASSERT_TRUE(document.Open(target, DocxPackage::Resync)) << document.error;
    const DocxPackage::Result synced = document.Save(fields, {"C", "", "", ""}, target);
    ASSERT_TRUE(synced.ok) << synced.error;
    EXPECT_EQ(synced.outcome.changed, (std::set<std::string>{" name ", " author ", " email "}));
    // Five fields are given and three change, which leaves the age and the degree: 5 - 3 = 2.
    EXPECT_EQ(DocxXml::UnchangedFields(synced.outcome), 2);
    const std::string after = PythonText(target);
    for (const std::string wanted : {"Note added by the user", "Hello Grace!", "Your email is grace@example.com.",
                                     "by Lee", "Your age is 36 years", "Closing line added by the user"})
        EXPECT_NE(after.find(wanted), std::string::npos) << wanted << " in:\n" << after;
}

}  // namespace
}  // namespace Pvx
