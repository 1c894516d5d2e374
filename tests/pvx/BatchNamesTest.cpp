// File names, patterns and paths of the document batches.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "pvx/BatchNames.h"
#include "support/TempDir.h"

namespace Pvx::Batch {
namespace {

namespace fs = std::filesystem;

// Pins down how a batch turns a pattern and a project's fields into a file name. CheckPattern
// judges the pattern first and answers with an empty string or a message for the user;
// ExpandPattern then fills in the tokens, and its results follow the same clean-up rules as
// SafeFileName. NumberedStem adds a number within the same length limit. Field names are matched
// without regard to case, accents or outer blanks, both by SameFieldName and by the FieldNameKeys
// index. The last test covers the path helpers, partly on a real folder.
TEST(BatchNames, SafeFileNames)
{
    const std::string e = "\xC3\xA9";
    std::string manyE;
    for (int i = 0; i < 120; ++i)
        manyE += e;
    // Forbidden characters and most control characters become "-", tabs and line breaks become
    // blanks, and outer blanks and trailing dots go. The limit is 120 characters, not bytes: 120
    // two-byte letters stay whole and only the "x" is cut. Device names are matched on the whole
    // part before the first dot, so "AUX.final" gets a "_" while "console" and "com10" don't.
    const std::pair<std::string, std::string> cases[] = {
        {"  Report: Q1/Q2 . ", "Report- Q1-Q2"},
        {"...", "Document"},
        {std::string(130, 'a'), std::string(120, 'a')},
        {manyE + "x", manyE},
        {"Con", "_Con"},
        {"AUX.final", "_AUX.final"},
        {"com7", "_com7"},
        {"lpt9.x", "_lpt9.x"},
        {"console", "console"},
        {"com0", "com0"},
        {"com10", "com10"},
        {"a\tb\nc", "a b c"},
        {std::string("x\x01y\x7F", 4), std::string("x-y\x7F", 4)},
        {"..", "Document"},
        {".hidden", ".hidden"},  // leading dots stay: the name is still inside its folder
        {"../../etc", "..-..-etc"},
        {std::string(300, 'n') + "/x", std::string(120, 'n')},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(SafeFileName(text, "Document"), safe) << text;
}

std::string Times(int count, const std::string& text)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(BatchNames, LongNamesAreCutAtACharacterWithinTheBytesAFileSystemAllows)
{
    // 242 bytes leave room for ".docx" and ".pvx-tmp" in 255.
    const std::string house = "\xF0\x9F\x8F\xA0", euro = "\xE2\x82\xAC";
    // The house takes 4 bytes and the euro 3, so 60 houses or 80 euros make 240 bytes and one more
    // would pass 242. "ab" and 80 euros hit 242 exactly. "CON.a" with 79 euros would fit at 242,
    // but the "_" brings it to 243, so 78 remain.
    const std::pair<std::string, std::string> cases[] = {
        {Times(130, house), Times(60, house)},
        {Times(130, euro), Times(80, euro)},
        {"a" + Times(130, euro), "a" + Times(80, euro)},
        {"ab" + Times(130, euro), "ab" + Times(80, euro)},
        {Times(80, euro) + " . x", Times(80, euro)},              // cut after the blank, trimmed again
        {"CON.a" + Times(81, euro), "_CON.a" + Times(78, euro)},  // the "_" takes a character's room
        {Times(300, "\x80"), "Document"},                         // no character ends within the limit
    };
    for (const auto& [text, safe] : cases) {
        const std::string name = SafeFileName(text, "Document");
        EXPECT_EQ(name, safe) << text.size();
        // 13 is the 5 bytes of ".docx" plus the 8 of ".pvx-tmp".
        EXPECT_LE(name.size() + 13, 255u);
    }
    EXPECT_EQ(NumberedStem("Alpha - Letter", 3), "Alpha - Letter 3");
    // The number is kept and the name gives way: 240 bytes and " 2" just fit, while " 9999" needs
    // 5, so one euro is dropped, 237 + 5 = 242. With " 12", 60 houses would make 243, so 59 stay.
    EXPECT_EQ(NumberedStem(Times(80, euro), 2), Times(80, euro) + " 2");
    EXPECT_EQ(NumberedStem(Times(80, euro), 9999), Times(79, euro) + " 9999");
    EXPECT_EQ(NumberedStem(Times(60, house), 12), Times(59, house) + " 12");
}

TEST(BatchNames, DirectionControlsAreLeftOut)
{
    // U+202A to U+202E and U+2066 to U+2069.
    const std::string controls[] = {"\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                                    "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};
    std::string all;
    for (const std::string& control : controls) {
        // The control is removed, not replaced by "-", so the letters around it close up.
        EXPECT_EQ(SafeFileName("Invoice" + control + "fdp.exe", "Document"), "Invoicefdp.exe");
        all += control;
    }
    // A name made of nothing else ends up empty and takes the fallback.
    EXPECT_EQ(SafeFileName(all, "Document"), "Document");
    // Their neighbours U+2029, U+202F, U+2065 and U+206A stay, and so does a cut sequence.
    for (const std::string kept : {"\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\xA5", "\xE2\x81\xAA", "\xE2\x80"})
        EXPECT_EQ(SafeFileName("a" + kept, "Document"), "a" + kept);
}

TEST(BatchNames, CheckPattern)
{
    // Written with odd case, a trailing blank and an accent, so that {{Client}} and {{adresa}}
    // below match only if all three are ignored.
    const std::vector<std::string> fields{"Client Name", "Adres\xC4\x83", "client "};
    // An empty message means the pattern is accepted. Blanks and case inside a token don't matter,
    // and a spare closing brace is plain text. " .docx " has nothing left once the blanks and the
    // extension are gone, so it asks for a pattern.
    const std::pair<std::string, std::string> cases[] = {
        {"{project} - {template}", ""},
        {"{project} - {template}.DOCX", ""},
        {"{ Project } }", ""},
        {"{Date}", ""},
        {"{{Client}}", ""},
        {"{{adresa}}", ""},
        {" .docx ", "Enter a pattern for the file names, for example {project} - {template}."},
        {"{{Client", "Close the {{Field Name}} token with }}."},
        {"{{  }}", "Write the Field Name between {{ and }}."},
        {"{{Phone}}", "The workbook has no field \xE2\x80\x9CPhone\xE2\x80\x9D."},
        {"{ date", "Close the token with }."},
        {"{client}",
         "\xE2\x80\x9C{client}\xE2\x80\x9D isn't a token. Use {project}, {template}, {date} or {{Field Name}}."},
        {"a/b", "File names can't contain / \\ : * ? \" < > |"},
        {"a\tb", "File names can't contain / \\ : * ? \" < > |"},
    };
    for (const auto& [pattern, problem] : cases)
        EXPECT_EQ(CheckPattern(pattern, fields), problem) << pattern;
}

TEST(BatchNames, FieldNameKeysFindTheFirstNameSameFieldNamePairs)
{
    // "Adresa" and "client " each come back later in another spelling. The index must return the
    // earlier position, so a query for the accented spelling gives 0 and not 2.
    const std::vector<std::string> names{"Adresa", "client ", "adres\xC4\x83", "Client", "\t\xC8\x98tefan\n", ""};
    FieldNameKeys keys;
    for (const std::string& name : names)
        keys.Add(name);
    const char* const queries[] = {"adres\xC4\x83", "ADRESA", " CLIENT\t", "stefan", "\xC8\x98TEFAN",
                                   "\xC8\x99tefan", "  ",     "Adress",    "clients"};
    for (const char* query : queries) {
        // The expected answer comes from a plain search with SameFieldName, so the index and the
        // pairwise comparison can't drift apart unnoticed. It stays kNone when no name matches, as
        // for "clients".
        size_t first = FieldNameKeys::kNone;
        for (size_t i = 0; i < names.size() && first == FieldNameKeys::kNone; ++i)
            if (SameFieldName(names[i], query))
                first = i;
        EXPECT_EQ(keys.Find(query), first) << query;
    }
}

TEST(BatchNames, ExpandPattern)
{
    // The first field in order wins, whether it matches as written or without accents.
    const std::vector<DocxXml::Field> fields{{"client ", "A/B\tCo "},
                                             {"Adresa", "Str. 1"},
                                             {"Empty", ""},
                                             {"adres\xC4\x83", "later"}};
    NameParts parts;
    parts.project = "Alpha";
    parts.templateName = "Letter";
    parts.date = "2026-01-15";
    // NameParts holds a pointer, so the fields have to outlive it.
    parts.fields = &fields;
    // An extension typed in the pattern isn't doubled. A field's value is cleaned like any name:
    // "A/B\tCo " becomes "A-B Co". Unknown or unclosed single-brace tokens stay as text, whereas
    // an unknown {{field}} expands to nothing, which leaves just the "/" as "-". If everything
    // expands to nothing the name is "Document".
    const std::pair<std::string, std::string> cases[] = {
        {"{project} - {template}.DOCX", "Alpha - Letter.docx"},
        {"{DATE} {{Client}}", "2026-01-15 A-B Co.docx"},
        {"{{Adres\xC4\x83}}", "Str. 1.docx"},
        {"{{ADRES\xC4\x83}}", "Str. 1.docx"},
        {"{{Empty}}", "Document.docx"},
        {"{x} {project", "{x} {project.docx"},
        {"{{..}}/{{..}}", "-.docx"},
    };
    for (const auto& [pattern, name] : cases)
        EXPECT_EQ(ExpandPattern(pattern, parts), name) << pattern;
}

TEST(BatchNames, ThousandsOfTokensAgainstThousandsOfFieldsTakeNoTime)
{
    // Matching each token against every field, both normalised anew, took 29 s.
    std::vector<std::string> names;
    std::vector<DocxXml::Field> fields;
    std::string pattern;
    // Each token differs from its field in case, accent and blanks, so a lookup can't succeed on
    // the raw text. Only the last field has a value, which keeps the name short and shows that the
    // final token was reached.
    for (int i = 0; i < 3000; ++i) {
        const std::string number = std::to_string(i);
        names.push_back("C\xC3\xA2mp " + number);
        fields.push_back({names.back(), i == 2999 ? "last" : ""});
        pattern += "{{ CAMP " + number + " }}";
    }
    NameParts parts;
    parts.fields = &fields;
    const std::clock_t start = std::clock();
    EXPECT_EQ(CheckPattern(pattern, names), "");
    // The fields end at 2999, so 3000 is the first one missing. The literal is split because the C
    // of "Camp" is a hex digit and would otherwise be read as part of \x9C.
    EXPECT_EQ(CheckPattern(pattern + "{{Camp 3000}}", names), "The workbook has no field \xE2\x80\x9C"
                                                              "Camp 3000\xE2\x80\x9D.");
    EXPECT_EQ(ExpandPattern(pattern, parts), "last.docx");
    EXPECT_LT(std::clock() - start, 5 * CLOCKS_PER_SEC);  // processor time
}

TEST(BatchNames, Paths)
{
    kxvtest::TempDir dir;
    fs::create_directory(dir / "folder");
    // The link's target doesn't exist. FileExists follows the link and answers false, while a
    // folder does count as existing.
    fs::create_symlink(dir / "gone", dir / "broken");
    EXPECT_TRUE(FileExists(dir / "folder"));
    EXPECT_FALSE(FileExists(dir / "broken"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(dir / "folder"));
    EXPECT_EQ(FileName("a/b/"), "");
    // Only the last extension is removed, so the dot in "Offer.v2" survives.
    EXPECT_EQ(BaseName("a/Offer.v2.docx"), "Offer.v2");
    EXPECT_EQ(ParentFolder("a/b/c.docx"), "a/b");
    // ".." is resolved in the text alone, as /x/y need not exist, and an absolute second path
    // replaces the first.
    EXPECT_EQ(Join("/x/y", "../z.docx"), "/x/z.docx");
    EXPECT_EQ(Join("/x/y", "/abs.docx"), "/abs.docx");
    // The values change with the clock, so only the lengths are checked; 10 fits a date such as
    // 2026-01-15.
    EXPECT_EQ(Today().size(), 10u);
    EXPECT_EQ(Timestamp().size(), 16u);
}

}  // namespace
}  // namespace Pvx::Batch
