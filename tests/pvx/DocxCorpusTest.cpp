// Documents and templates written by Word and other programs, read in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocxFixture.h"
#include "support/TempDir.h"
#include "pvx/DocxPackage.h"
#include "pvx/DocxXml.h"

namespace Pvx {
namespace {

namespace fs = std::filesystem;

const std::string kCorpus = std::string(KXV_CORPUS_DIR) + "/docx/";

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".docx" || ext == ".dotx") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Bookmarks(const std::string& path)
{
    std::vector<DocxPackage::Glance> glances;
    std::string error;
    DocxPackage::Peek({path}, "", glances, error, nullptr);
    return glances.empty() ? std::vector<std::string>{} : glances[0].bookmarks;
}

std::string PythonText(const std::string& path)
{
    std::string text;
    bool skip = false;
    if (!kxvtest::PythonDocxText(path, text, skip)) return skip ? "(skipped)" : "(unreadable)";
    return text;
}

TEST(DocxCorpus, EveryDocumentGeneratesAndResyncsWithoutDamage)
{
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 20u);
    kxvtest::TempDir out;
    const std::vector<DocxXml::Field> fields{{"Project Number", "P-1"}};
    for (const std::string& file : files) {
        const std::string name = fs::path(file).stem().string() + ".docx";
        const std::string target = out / name;
        DocxPackage package;
        ASSERT_TRUE(package.Open(file, DocxPackage::Generate)) << file << ": " << package.error;
        const DocxPackage::Result made = package.Save(fields, {"C", "P-1", name, "V"}, target);
        ASSERT_TRUE(made.ok) << file << ": " << made.error;
        // Nothing to fill here: the document's own bookmarks survive as they were.
        EXPECT_EQ(made.outcome.changedParts, 0) << file;
        EXPECT_EQ(Bookmarks(target), Bookmarks(file)) << file;
        const std::string types = kxvtest::ReadPart(target, "[Content_Types].xml");
        EXPECT_EQ(types.find("wordprocessingml.template.main+xml"), std::string::npos) << file;
        // This template's relationships name a thumbnail its archive lacks, which
        // python-docx refuses in the original as well.
        if (name != "word2007_template_mergefields.docx") {
            EXPECT_NE(PythonText(target), "(unreadable)") << file;
        }

        const std::string before = kxvtest::FileBytes(target);
        DocxPackage again;
        ASSERT_TRUE(again.Open(target, DocxPackage::Resync)) << again.error;
        const DocxPackage::Result synced = again.Save(fields, {"C", "P-1", "", "V"}, target);
        EXPECT_TRUE(synced.ok) << file << ": " << synced.error;
        EXPECT_FALSE(synced.written) << file;
        EXPECT_EQ(kxvtest::FileBytes(target), before) << file;
    }
}

TEST(DocxCorpus, PlaceholdersSplitByWordFillInBodyHeaderAndFooter)
{
    kxvtest::TempDir out;
    const std::string source = kCorpus + "word2016_jinja_tags_split_runs_hdr_ftr.docx";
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
    if (text == "(skipped)") GTEST_SKIP() << "python-docx is not installed";
    for (const std::string wanted : {"Hello Ada!", "Your age is 36 years", "degree in Civil Engineering.",
                                     "by Kim"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in:\n" << text;

    // The user edits the document outside the fields; a re-sync keeps that.
    bool skip = false;
    ASSERT_TRUE(kxvtest::PythonDocxEdit(target, skip));
    fields[0].value = "Grace";
    fields[3].value = "Lee";
    fields.push_back({" email ", "grace@example.com"});
    DocxPackage document;
    ASSERT_TRUE(document.Open(target, DocxPackage::Resync)) << document.error;
    const DocxPackage::Result synced = document.Save(fields, {"C", "", "", ""}, target);
    ASSERT_TRUE(synced.ok) << synced.error;
    EXPECT_EQ(synced.outcome.changed, (std::set<std::string>{" name ", " author ", " email "}));
    EXPECT_EQ(DocxXml::UnchangedFields(synced.outcome), 2);
    const std::string after = PythonText(target);
    for (const std::string wanted : {"Note added by the user", "Hello Grace!", "Your email is grace@example.com.",
                                     "by Lee", "Your age is 36 years", "Closing line added by the user"})
        EXPECT_NE(after.find(wanted), std::string::npos) << wanted << " in:\n" << after;
}

}  // namespace
}  // namespace Pvx
