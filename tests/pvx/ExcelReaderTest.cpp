/*
 * Checks how project data is read out of .xlsx workbooks, from the choice of the sheet and the
 * header columns to the rendering of cells and the handling of unreadable files. The tests write
 * workbooks into a temporary folder, open them with a reader and compare the texts, lists and
 * column numbers it then holds. Several tests open one reader again and again, so they also check
 * that a new open starts from a clean state. The fixture sets the locale, on which the expected
 * dates and numbers depend.
 */
#include "pvx/ExcelReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "WorkbookFixture.h"
#include "macos/CFLocale.h"
#include "support/TempDir.h"

using kxvtest::Grid;
using kxvtest::GridSheetXml;
using kxvtest::SheetXml;
using kxvtest::WorkbookBuilder;

namespace {

// Both sentences are compared in full with the reader's lastError, so a change of wording there
// has to be made here too.
const char* const kNoProjectInfo =
    "The workbook does not contain a valid \"Project Info\" sheet. Please make sure the project "
    "database table is placed on a sheet named \"Project Info\" with a \"Field Name\" column "
    "header.";
const char* const kLoadFailed =
    "Could not open the Excel file. It may be open in another application, or it is not a valid "
    ".xlsx workbook.";

std::vector<std::string> Texts(const GS::Array<GS::UniString>& list)
{
    std::vector<std::string> texts;
    for (const GS::UniString& text : list)
        texts.push_back(text.ToUtf8());
    return texts;
}

class ExcelReaderTest : public ::testing::Test {
protected:
    // Dates and separators are rendered by locale, so without a fixed one the expected texts would
    // depend on the machine's settings.
    void SetUp() override { HostLocale::SetCurrent("en_US"); }
    void TearDown() override { HostLocale::ResetCurrent(); }

    std::string Write(const WorkbookBuilder& builder)
    {
        // The counter gives each workbook of a test its own path, so writing a second one leaves
        // the first as it was.
        const std::string path = dir_ / ("book" + std::to_string(++count_) + ".xlsx");
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion can stand only in a function
        // that returns void.
        EXPECT_TRUE(builder.Write(path));
        return path;
    }
    std::string WriteGrid(const Grid& grid, const char* sheetName = "Project Info")
    {
        return Write(WorkbookBuilder().Sheet(sheetName, GridSheetXml(grid)));
    }

    kxvtest::TempDir dir_;
    int count_ = 0;
};

}  // namespace

TEST_F(ExcelReaderTest, ChoosesTheSheetByNameElseTheFirst)
{
    Pvx::ExcelReader reader;
    // The only sheet has another name here, so it is reached by the fallback to the first sheet.
    ASSERT_TRUE(reader.Open(WriteGrid({{"Field Name", "P1"}, {"Address", "Main St"}}, "Sheet1")));
    EXPECT_EQ(reader.lastError.ToUtf8(), "");
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(Texts(reader.ReadProjectNames()), std::vector<std::string>{"P1"});

    // The sheet wanted comes second and its name differs in case and outer blanks. Reading "Right"
    // therefore proves a match by name that forgives both, not the fallback.
    const std::string named = Write(WorkbookBuilder()
                                        .Sheet("Other", GridSheetXml({{"Field Name", "Wrong"}}))
                                        .Sheet(" project INFO ", GridSheetXml({{"Field Name", "Right"}})));
    ASSERT_TRUE(reader.Open(named));
    EXPECT_EQ(Texts(reader.ReadProjectNames()), std::vector<std::string>{"Right"});

    // The name decides, even when another sheet has the header.
    const std::string headerless = Write(WorkbookBuilder()
                                             .Sheet("Sheet1", GridSheetXml({{"Field Name", "P1"}}))
                                             .Sheet("Project Info", GridSheetXml({{"Name", "P1"}})));
    EXPECT_FALSE(reader.Open(headerless));
    EXPECT_EQ(reader.lastError.ToUtf8(), kNoProjectInfo);
    EXPECT_FALSE(reader.IsValid());
    // A workbook that loads but has no usable table differs from one that can't be loaded: the
    // book stays, yet the reader is not valid and the reads below come back empty.
    EXPECT_NE(reader.book, nullptr);  // stays loaded until Close
    EXPECT_EQ(reader.fieldNameColumn, -1);
    EXPECT_EQ(reader.ReadProjectNames().GetSize(), 0u);
    EXPECT_EQ(reader.ReadProjectInfo().GetSize(), 0u);
    EXPECT_EQ(reader.ReadFieldForAllProjects("Address").GetSize(), 0u);
    reader.Close();
    EXPECT_EQ(reader.book, nullptr);
    EXPECT_EQ(reader.lastError.ToUtf8(), kNoProjectInfo);  // Close keeps it
}

TEST_F(ExcelReaderTest, HeaderRowFindsColumnsAndProjects)
{
    Pvx::ExcelReader reader;
    // Project columns start after the field name column and end at the first empty header. "A" and
    // " B " are taken, the latter trimmed, and "C" behind the gap is not.
    ASSERT_TRUE(reader.Open(WriteGrid({{"Category", "Custom", " field name ", "A", " B ", "", "C"}})));
    EXPECT_EQ(reader.categoryColumn, 0);
    EXPECT_EQ(reader.customColumn, 1);
    EXPECT_EQ(reader.fieldNameColumn, 2);
    EXPECT_EQ(Texts(reader.ReadProjectNames()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(reader.GetProjectCount(), 2);

    // A "Custom" header to the right of the field names is both the custom column and a project,
    // so column 1 shows up in both checks.
    ASSERT_TRUE(reader.Open(WriteGrid({{"Field Name", "Custom", "A"}})));
    EXPECT_EQ(reader.customColumn, 1);
    EXPECT_EQ(Texts(reader.ReadProjectNames()), (std::vector<std::string>{"Custom", "A"}));

    // The first "Field Name" header is the one used. The second lies among the project columns and
    // is read as a project of that name.
    ASSERT_TRUE(reader.Open(WriteGrid({{"", "Field Name", "P", "Field Name"}})));
    EXPECT_EQ(reader.fieldNameColumn, 1);
    EXPECT_EQ(Texts(reader.ReadProjectNames()), (std::vector<std::string>{"P", "Field Name"}));
}

TEST_F(ExcelReaderTest, ProjectColumnRowsDuplicatesAndCustomKinds)
{
    Pvx::ExcelReader reader;
    // Seven rows give four fields. "ADDRESS " and "address" repeat the first row and go to the
    // duplicates, and the row without a field name is dropped. Only "Note" brings a warning: the
    // "yes" of the duplicate row is not reported, and an empty Custom cell, as for "Phone", is
    // simply not stated.
    ASSERT_TRUE(reader.Open(WriteGrid({
        {"Custom", "Category", "Field Name", "P1", "P2"},
        {"custom", " Site ", "Address", "  12 b  ", "x"},
        {"yes", "", "ADDRESS ", "dup", "dup"},
        {"Custom", "", "", "no name", ""},
        {"STANDARD", "", "Client", "", "Acme"},
        {"yes", "", "Note", "n", ""},
        {"", "", "address", "dup2", ""},
        {"", "", "Phone", "555", ""},
    })));
    const auto fields = reader.ReadProjectInfoForColumn(0);
    ASSERT_EQ(fields.GetSize(), 4u);
    EXPECT_EQ(fields[0].name.ToUtf8(), "Address");
    // The value keeps its outer blanks, whereas the category in the same row is trimmed.
    EXPECT_EQ(fields[0].value.ToUtf8(), "  12 b  ");
    EXPECT_EQ(fields[0].category.ToUtf8(), "Site");
    EXPECT_EQ(fields[0].kind, Pvx::ProjectInfoField::kCustom);
    EXPECT_EQ(fields[1].name.ToUtf8(), "Client");
    EXPECT_EQ(fields[1].value.ToUtf8(), "");
    EXPECT_EQ(fields[1].kind, Pvx::ProjectInfoField::kStandard);
    EXPECT_EQ(fields[2].name.ToUtf8(), "Note");
    EXPECT_EQ(fields[2].kind, Pvx::ProjectInfoField::kNotStated);
    EXPECT_EQ(fields[3].kind, Pvx::ProjectInfoField::kNotStated);
    EXPECT_EQ(Texts(reader.duplicates), (std::vector<std::string>{"ADDRESS", "address"}));
    EXPECT_EQ(Texts(reader.warnings), std::vector<std::string>{"Invalid Custom value \"yes\" for field \"Note\""});

    // Index 1 is "Client" again: the fields keep the same order for each project, and only the
    // values come from the other column.
    EXPECT_EQ(reader.ReadProjectInfoForColumn(1)[1].value.ToUtf8(), "Acme");
    // A second read lists the duplicates afresh, not after the first read's.
    EXPECT_EQ(Texts(reader.duplicates), (std::vector<std::string>{"ADDRESS", "address"}));
    EXPECT_EQ(reader.ReadProjectInfo()[0].value.ToUtf8(), "  12 b  ");

    // This read trims the values, unlike the one by column, and uses the first row of the name, so
    // "dup" and "dup2" don't appear.
    EXPECT_EQ(Texts(reader.ReadFieldForAllProjects(" address ")), (std::vector<std::string>{"12 b", "x"}));
    EXPECT_EQ(Texts(reader.ReadFieldForAllProjects("Client")), (std::vector<std::string>{"", "Acme"}));
    EXPECT_EQ(reader.ReadFieldForAllProjects("Nothing").GetSize(), 0u);
    EXPECT_EQ(reader.ReadFieldForAllProjects("  ").GetSize(), 0u);

    reader.Close();
    EXPECT_EQ(reader.duplicates.GetSize(), 0u);
    EXPECT_EQ(reader.warnings.GetSize(), 0u);
    EXPECT_EQ(reader.ReadProjectInfo().GetSize(), 0u);
}

TEST_F(ExcelReaderTest, CellsRenderAsExcelShowsThem)
{
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Field Name</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>P</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Bool</t></is></c><c r=\"B2\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Error</t></is></c><c r=\"B3\" t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Empty</t></is></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>Unknown code</t></is></c><c r=\"B5\" "
        "s=\"1\"><v>1234.5</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>No format</t></is></c><c r=\"B6\" s=\"7\"><v>0.5</v></c></row>"
        "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>Date</t></is></c><c r=\"B7\" s=\"2\"><v>45292</v></c></row>"
        "<row r=\"8\"><c r=\"A8\" t=\"inlineStr\"><is><t>Area</t></is></c><c r=\"B8\" s=\"3\"><v>1234.567</v></c></row>"
        "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>Bool false</t></is></c><c r=\"B9\" t=\"b\"><v>0</v></c></row>"
        "<row r=\"10\"><c r=\"A10\" t=\"inlineStr\"><is><t>Formula</t></is></c><c r=\"B10\"><f>1/0</f></c></row>";
    // A cell's s attribute is an index into the second list. s="1" leads to format 170, which has
    // no code here, s="2" to the built-in date format 14 and s="3" to the custom code 165. s="7"
    // points past the four entries. The cells with s="1" and s="7" are expected to show their
    // plain number.
    const std::string path = Write(WorkbookBuilder()
                                       .Styles({{165, "#,##0.0 \"m\xC2\xB2\""}}, {0, 170, 14, 165})
                                       .Sheet("Project Info", SheetXml(rows)));
    Pvx::ExcelReader reader;
    ASSERT_TRUE(reader.Open(path));
    const auto fields = reader.ReadProjectInfo();
    std::map<std::string, std::string> values;
    for (const auto& field : fields)
        values[field.name.ToUtf8()] = field.value.ToUtf8();
    EXPECT_EQ(values["Bool"], "true");
    EXPECT_EQ(values["Bool false"], "false");
    EXPECT_EQ(values["Error"], "");
    EXPECT_EQ(values["Empty"], "");
    EXPECT_EQ(values["Unknown code"], "1234.5");
    EXPECT_EQ(values["No format"], "0.5");
    EXPECT_EQ(values["Date"], "1/1/24");
    // The code has one decimal and a thousands separator, so 1234.567 is rounded to 1,234.6 before
    // the unit is added.
    EXPECT_EQ(values["Area"], "1,234.6 m\xC2\xB2");
    EXPECT_EQ(values["Formula"], "");
    EXPECT_EQ(reader.ReadCellAsString(nullptr, 1, 1).ToUtf8(), "");

    // The system's conventions are read anew at every open.
    HostLocale::SetCurrent("de_DE");
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.ReadFieldForAllProjects("Date")[0].ToUtf8(), "01.01.24");
    EXPECT_EQ(reader.ReadFieldForAllProjects("Area")[0].ToUtf8(), "1.234,6 m\xC2\xB2");
}

TEST_F(ExcelReaderTest, AFormatCodeOfMegabytesShowsTheCellAsGeneral)
{
    // 16 MiB of "0" pack into a small workbook.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Field Name</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>P</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Area</t></is></c><c r=\"B2\" s=\"1\"><v>1234.5</v></c></row>";
    Pvx::ExcelReader reader;
    ASSERT_TRUE(reader.Open(Write(WorkbookBuilder()
                                      .Styles({{164, std::string(16u << 20, '0')}}, {0, 164})
                                      .Sheet("Project Info", SheetXml(rows)))));
    const std::string text = reader.ReadProjectInfo()[0].value.ToUtf8();
    // EXPECT_TRUE with a shortened text keeps a failure readable, since EXPECT_EQ would print the
    // whole value, which could be megabytes long.
    EXPECT_TRUE(text == "1234.5") << text.substr(0, 40);
}

TEST_F(ExcelReaderTest, DateSystemsFollowTheWorkbook)
{
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Field Name</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>P</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Start</t></is></c><c r=\"B2\" s=\"1\"><v>0</v></c></row>";
    Pvx::ExcelReader reader;
    // Serial 0 is the day the date system starts from: 1904-01-01 in a 1904 workbook and
    // 1899-12-31 in the other. The same reader opens both, so the setting of the first must not
    // stay for the second.
    ASSERT_TRUE(reader.Open(Write(
        WorkbookBuilder().Styles({{164, "yyyy-mm-dd"}}, {0, 164}).Date1904().Sheet("Project Info", SheetXml(rows)))));
    EXPECT_EQ(reader.ReadProjectInfo()[0].value.ToUtf8(), "1904-01-01");
    ASSERT_TRUE(reader.Open(
        Write(WorkbookBuilder().Styles({{164, "yyyy-mm-dd"}}, {0, 164}).Sheet("Project Info", SheetXml(rows)))));
    EXPECT_EQ(reader.ReadProjectInfo()[0].value.ToUtf8(), "1899-12-31");
}

TEST_F(ExcelReaderTest, UnreadableFilesGiveTheSentenceAndEmptyReads)
{
    const std::string text = dir_ / "notes.xlsx";
    ASSERT_TRUE(kxvtest::WriteFile(text, "not a workbook"));
    const std::string good = WriteGrid({{"Field Name", "P1"}, {"A", "1"}});
    Pvx::ExcelReader reader;
    // The four paths are a missing file, a folder, a text file with a workbook's extension and an
    // empty path. They all have to end in the same sentence, with no book loaded.
    for (const std::string& path : {dir_ / "missing.xlsx", dir_.Path(), text, std::string()}) {
        EXPECT_FALSE(reader.Open(GS::UniString(path))) << path;
        EXPECT_EQ(reader.lastError.ToUtf8(), kLoadFailed);
        EXPECT_EQ(reader.book, nullptr);
        EXPECT_EQ(reader.ReadProjectInfo().GetSize(), 0u);
        EXPECT_EQ(reader.GetProjectCount(), 0);
    }
    // A FIFO under a workbook's name is not waited on.
    const std::string fifo = dir_ / "fifo.xlsx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The statement runs in a child process. If opening the FIFO blocked, the alarm's signal would
    // end that child, which then fails the check for exit code 0, and the other tests could still
    // run.
    EXPECT_EXIT(
        {
            alarm(10);  // a reader waiting for a writer ends here
            std::exit(!reader.Open(GS::UniString(fifo)) && reader.lastError.ToUtf8() == kLoadFailed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Open starts over: a good file after a bad one, and a second good one.
    ASSERT_TRUE(reader.Open(good));
    EXPECT_EQ(reader.lastError.ToUtf8(), "");
    ASSERT_TRUE(reader.Open(WriteGrid({{"Field Name", "Other"}})));
    EXPECT_EQ(Texts(reader.ReadProjectNames()), std::vector<std::string>{"Other"});
}

TEST_F(ExcelReaderTest, NonAsciiPathsAndTexts)
{
    // The names are spelled as UTF-8 bytes. Some literals are split after an escape because a hex
    // escape takes in each hex digit that follows: "\x9C" directly before "bersicht" would swallow
    // the b and the e.
    const std::string path = dir_ / "Proj\xC3\xA9t \xE6\x97\xA5\xE6\x9C\xAC.xlsx";
    ASSERT_TRUE(WorkbookBuilder()
                    .Sheet("Project Info", GridSheetXml({{"Field Name", "\xC3\x9C"
                                                                        "bersicht"},
                                                         {"Stra\xC3\x9F"
                                                          "e",
                                                          "K\xC3\xB6ln \xF0\x9F\x8F\xA0"}}))
                    .Write(path));
    Pvx::ExcelReader reader;
    ASSERT_TRUE(reader.Open(GS::UniString(path)));
    EXPECT_EQ(Texts(reader.ReadProjectNames()), std::vector<std::string>{"\xC3\x9C"
                                                                         "bersicht"});
    EXPECT_EQ(reader.ReadProjectInfo()[0].value.ToUtf8(), "K\xC3\xB6ln \xF0\x9F\x8F\xA0");
    // The lookup starts with a small s and the cell with a capital one, so letter case is ignored
    // in a name with non-ASCII letters too.
    EXPECT_EQ(Texts(reader.ReadFieldForAllProjects("stra\xC3\x9F"
                                                   "e"))
                  .size(),
              1u);
}
