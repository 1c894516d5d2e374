// Filling "{{Field Name}}" placeholders into runs inside field bookmarks.
#include <gtest/gtest.h>

#include <ctime>

#include "DocxTestXml.h"
#include "pvx/DocxXml.h"
#include "pvx/FieldIndex.h"
#include "pvx/PlaceholderFill.h"

namespace Pvx::DocxXml {
namespace {

using kxvtest::Bookmark;
using kxvtest::Para;
using kxvtest::TextRun;
using kxvtest::ValueRun;

// Formatting marks for source runs. Where the same marks turn up again in expected XML, they show
// which source run a new run took its look from.
const std::string kBold = "<w:rPr><w:b/></w:rPr>";
const std::string kHidden = "<w:rPr><w:vanish/></w:rPr>";

// Passes straight on to Generate, which returns the new XML. Counter and outcome are updated in
// place, so a test that reuses them for a second call sees numbers and records carry on from the
// first, while one that wants a clean record declares new ones.
std::string Fill(const std::string& xml, const std::vector<Field>& fields, int& counter, Outcome& outcome)
{
    return Generate(xml, fields, counter, outcome);
}

// One run becomes three: the text before, a bookmarked run with the value, and the text after. All
// three repeat the formatting of the source run, so the filled line looks as it did before.
TEST(PlaceholderFill, SplitsTheRunAroundTheValue)
{
    const std::vector<Field> fields{{"Client Name", "ACME"}};
    // The counter supplies both the bookmark id and the suffix of its name: starting at 5, the one
    // placeholder gives id 5 and "Client_Name__5", and 6 is left as the next free number.
    int counter = 5;
    Outcome outcome;
    const std::string out = Fill(Para(TextRun("Dear {{Client Name}},", kBold)), fields, counter, outcome);
    EXPECT_EQ(out, Para(ValueRun("Dear ", kBold) + Bookmark(5, "Client_Name__5", ValueRun("ACME", kBold)) +
                        ValueRun(",", kBold)));
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(outcome.changed, std::set<std::string>{"Client Name"});
    EXPECT_EQ(outcome.met, std::set<std::string>{"Client Name"});
    EXPECT_EQ(outcome.changedParts, 1);

    // A placeholder that fills its whole run leaves no empty run on either side of the bookmark.
    counter = 1;
    EXPECT_EQ(Fill(Para(TextRun("{{Client Name}}")), fields, counter, outcome),
              Para(Bookmark(1, "Client_Name__1", ValueRun("ACME"))));
}

TEST(PlaceholderFill, NumbersBookmarksAcrossPlaceholdersAndParts)
{
    // The two calls play the body and the header of one document. Bookmark ids must not repeat
    // across them, so the counter is handed on: the body takes 3 and 4, the header goes on with 5
    // although field A has already been used.
    const std::vector<Field> fields{{"A", "1"}, {"B", "2"}};
    int counter = 3;
    Outcome outcome;
    const std::string body = Fill(Para(TextRun("{{A}}{{B}}")), fields, counter, outcome);
    EXPECT_EQ(body, Para(Bookmark(3, "A__3", ValueRun("1")) + Bookmark(4, "B__4", ValueRun("2"))));
    const std::string header = Fill(Para(TextRun("{{A}}")), fields, counter, outcome);
    EXPECT_EQ(header, Para(Bookmark(5, "A__5", ValueRun("1"))));
    // Counts parts that changed, not placeholders: three were filled here, in two parts.
    EXPECT_EQ(outcome.changedParts, 2);
}

TEST(PlaceholderFill, ValueContent)
{
    // A field value, and the run content expected for it between the run's opening and closing
    // tags.
    struct Case {
        std::string value;
        std::string content;
    };
    const std::string t = "<w:t xml:space=\"preserve\">";
    // "\r\n", "\n" and a lone "\r" each give one break, a tab gives a tab element, and control
    // characters such as "\v" and NUL are dropped. The explicit length 4 keeps the NUL inside the
    // string. The U+FFFE literal is cut into pieces because "b" and "c" are hex digits and would
    // otherwise be read as part of the escape before them. An empty value still leaves an empty
    // text element, but a value of line breaks alone gives none.
    const Case cases[] = {
        {"a\r\nb\nc\td", t + "a</w:t><w:br/>" + t + "b</w:t><w:br/>" + t + "c</w:t><w:tab/>" + t + "d</w:t>"},
        {std::string("x\v\0y", 4), t + "xy</w:t>"},
        // U+FFFE and U+FFFF are no XML characters; U+FFFD is.
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c\xEF\xBF\xBD",
         t + "abc\xEF\xBF\xBD</w:t>"},
        {"<&>\"", t + "&lt;&amp;&gt;\"</w:t>"},
        {"", t + "</w:t>"},
        {"\r\r", "<w:br/><w:br/>"},
    };
    for (const Case& c : cases) {
        int counter = 1;
        Outcome outcome;
        EXPECT_EQ(Fill(Para(TextRun("{{F}}")), {{"F", c.value}}, counter, outcome),
                  Para(Bookmark(1, "F__1", "<w:r>" + c.content + "</w:r>")))
            << c.value;
    }
}

TEST(PlaceholderFill, HealsPlaceholdersSplitByWord)
{
    const std::vector<Field> fields{{"Client Name", "ACME"}};
    // Healing looks names up in this index, so it can join the pieces of a known field and leave
    // others as they are.
    const FieldIndex index(fields);
    Outcome outcome;
    // The name breaks off after "Client"; a proofing mark and a second run with its own attributes
    // and bold text carry the rest.
    const std::string split = Para("<w:r><w:t>Dear {{Client</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                                   "<w:r w:rsidR=\"1\">" +
                                   kBold + "<w:t xml:space=\"preserve\"> Name}}, hello</w:t></w:r>");
    // The text up to and including "}}" moves into the run where the placeholder opened, and the
    // proofing mark between the runs goes. The second run keeps its attributes, its look and the
    // text that is left, so ", hello" stays bold.
    const std::string healed = HealSplitPlaceholders(split, index, outcome);
    EXPECT_EQ(healed, Para("<w:r><w:t>Dear {{Client Name}}</w:t></w:r><w:r w:rsidR=\"1\">" + kBold +
                           "<w:t xml:space=\"preserve\">, hello</w:t></w:r>"));

    // Generate does the joining itself: the same split XML, not the healed copy, is passed in. The
    // value is not bold because the run that holds "{{Client" is not.
    int counter = 1;
    EXPECT_EQ(Fill(split, fields, counter, outcome),
              Para(ValueRun("Dear ") + Bookmark(1, "Client_Name__1", ValueRun("ACME")) + "<w:r w:rsidR=\"1\">" + kBold +
                   "<w:t xml:space=\"preserve\">, hello</w:t></w:r>"));
    EXPECT_TRUE(outcome.split.empty());
    EXPECT_TRUE(outcome.missing.empty());

    // "}}" ending the second run: that run disappears with the join.
    const std::string atEnd = Para(TextRun("{{Client") + "<w:r>" + kBold + "<w:t> Name}}</w:t></w:r>");
    // With nothing left after "}}", the second run would be empty, so its formatting goes with it.
    EXPECT_EQ(HealSplitPlaceholders(atEnd, index, outcome), Para(TextRun("{{Client Name}}")));
}

TEST(PlaceholderFill, SplitPlaceholdersThatCannotBeJoined)
{
    const std::vector<Field> fields{{"Client Name", "ACME"}};
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> split;
        std::vector<std::string> missing;
    };
    // Three outcomes are told apart. A known name with a tab, bookmark or field between its pieces
    // is reported as split, because joining would have to move or drop that element. An unknown
    // name is reported as missing, even though it is split too. Text that runs over a paragraph
    // end, or that is too long, is not reported at all: "Client" and 120 letters make a name of
    // 126 bytes.
    const Case cases[] = {
        {"tab between", Para("<w:r><w:t>{{Client</w:t><w:tab/><w:t> Name}}</w:t></w:r>"), {"Client Name"}, {}},
        {"bookmark between",
         Para(TextRun("{{Client") + "<w:bookmarkStart w:id=\"1\" w:name=\"x\"/>" + TextRun(" Name}}")),
         {"Client Name"},
         {}},
        {"field between",
         Para(TextRun("{{Client") + "<w:fldSimple w:instr=\"PAGE\"/>" + TextRun(" Name}}")),
         {"Client Name"},
         {}},
        {"over two paragraphs",
         kxvtest::Body("<w:p>" + TextRun("{{Client") + "</w:p><w:p>" + TextRun(" Name}}") + "</w:p>"),
         {},
         {}},
        {"visible text too long", Para(TextRun("{{Client") + TextRun(std::string(120, 'x') + "}}")), {}, {}},
        {"no such field", Para(TextRun("{{Unknown") + TextRun(" Field}}")), {}, {"Unknown Field"}},
    };
    for (const Case& c : cases) {
        int counter = 1;
        Outcome outcome;
        // The part must come back byte for byte, so pieces that could not be joined for a known
        // field are not half moved.
        EXPECT_EQ(Fill(c.xml, fields, counter, outcome), c.xml) << c.what;
        EXPECT_EQ(outcome.split, c.split) << c.what;
        EXPECT_EQ(outcome.missing, c.missing) << c.what;
        EXPECT_EQ(outcome.changedParts, 0) << c.what;
    }
}

// Word may keep one brace of a pair in a run of its own, for example one
// typed in a later session: the reader still sees "{{" and "}}".
TEST(PlaceholderFill, BracesKeptInRunsOfTheirOwn)
{
    const std::vector<Field> fields{{"Client Name", "ACME"}};
    // The usual result for an unformatted name; cases that expect another look spell the bookmark
    // out.
    const std::string filled = Bookmark(1, "Client_Name__1", ValueRun("ACME"));
    const std::string proof = "<w:proofErr w:type=\"spellStart\"/>";
    struct Case {
        const char* what;
        std::string xml;
        std::string out;  // "" when the part stays as it is
        std::vector<std::string> split;
        std::vector<std::string> missing;
    };
    // A brace standing apart moves to the run that holds the name. The run it leaves stays behind
    // with empty text if it came before the name, but disappears if it came after. With more than
    // two opening braces in separate runs, the two nearest the name count: of "{", "{" and
    // "{Client Name}}" the first remains as text, the second is used up and its run is left empty.
    const Case cases[] = {
        // The value takes the look of the run that holds the name, not of a brace.
        {"first brace apart",
         Para(TextRun("Dear {") + "<w:r>" + kBold + "<w:t>{Client Name}}, hello</w:t></w:r>"),
         Para(ValueRun("Dear ") + Bookmark(1, "Client_Name__1", ValueRun("ACME", kBold)) + ValueRun(", hello", kBold)),
         {},
         {}},
        {"a hidden first brace",
         Para("<w:r>" + kHidden + "<w:t>{</w:t></w:r>" + TextRun("{Client Name}}")),
         Para("<w:r>" + kHidden + "<w:t></w:t></w:r>" + filled),
         {},
         {}},
        {"last brace apart", Para(TextRun("{{Client Name}") + TextRun("}")), Para(filled), {}, {}},
        {"every brace apart",
         Para(TextRun("{") + proof + TextRun("{Client Name}") + "<w:r>" + kBold + "<w:t>}</w:t></w:r>"),
         Para(TextRun("") + filled),
         {},
         {}},
        {"three braces, the first two apart",
         Para(TextRun("{") + TextRun("{") + TextRun("{Client Name}}")),
         Para(TextRun("{") + TextRun("") + filled),
         {},
         {}},
        {"a brace apart before a whole placeholder",
         Para(TextRun("{") + TextRun("{{Client Name}}")),
         Para(TextRun("{") + filled),
         {},
         {}},
        // Braces that stand together open where they always did.
        {"three braces together", Para(TextRun("{{{Client Name") + TextRun("}}")), "", {}, {"{Client Name"}},
        {"tab between the braces",
         Para("<w:r><w:t>{</w:t><w:tab/><w:t>{Client Name}}</w:t></w:r>"),
         "",
         {"Client Name"},
         {}},
        {"bookmark before the last brace",
         Para(TextRun("{{Client Name}") + "<w:bookmarkStart w:id=\"1\" w:name=\"x\"/>" + TextRun("}")),
         "",
         {"Client Name"},
         {}},
        {"no such field", Para(TextRun("{") + TextRun("{Unknown}}")), "", {}, {"Unknown"}},
        {"over two paragraphs",
         kxvtest::Body("<w:p>" + TextRun("{") + "</w:p><w:p>" + TextRun("{Client Name}}") + "</w:p>"),
         "",
         {},
         {}},
    };
    for (const Case& c : cases) {
        int counter = 1;
        Outcome outcome;
        // An empty expected text stands for "same as the input", so the untouched cases need not
        // repeat their XML.
        EXPECT_EQ(Fill(c.xml, fields, counter, outcome), c.out.empty() ? c.xml : c.out) << c.what;
        EXPECT_EQ(outcome.split, c.split) << c.what;
        EXPECT_EQ(outcome.missing, c.missing) << c.what;
        // The field counts as changed exactly in the cases that expect new XML.
        EXPECT_EQ(outcome.changed.size(), c.out.empty() ? 0u : 1u) << c.what;
    }
}

// One character per run, as Word leaves a placeholder typed over several
// revision sessions: far longer than the markup of a few runs.
std::string OneRunPerCharacter(const std::string& text)
{
    std::string runs;
    for (size_t i = 0; i < text.size(); ++i) {
        // The added 10000000 keeps the numbers at eight digits and makes a run findable by
        // position: the character at index 2 sits in the run marked 10000002.
        const std::string rsid = std::to_string(10000000 + i);
        // The character goes into the XML unescaped and as a single byte, so the text passed in
        // must be ASCII without markup characters.
        runs += "<w:r w:rsidR=\"" + rsid + "\" w:rsidRPr=\"" + rsid + "\" w:rsidDel=\"" + rsid +
                "\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:eastAsia=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Arial\"/>"
                "<w:color w:val=\"1F3864\" w:themeColor=\"accent1\" w:themeShade=\"80\"/><w:sz w:val=\"22\"/>"
                "<w:szCs w:val=\"22\"/><w:lang w:val=\"en-GB\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr><w:t>" +
                text.substr(i, 1) + "</w:t></w:r>";
    }
    return runs;
}

// Fifteen characters give fifteen runs, so the distance between "{{" and "}}" in the XML is
// thousands of bytes although the visible name is short. The length of the markup must not decide
// whether a name is found.
TEST(PlaceholderFill, LongSplitPlaceholdersAreJoinedOrReported)
{
    const std::vector<Field> fields{{"Client Name", "ACME"}};
    const std::string known = Para(OneRunPerCharacter("{{Client Name}}"));
    // Stops the test if the markup ever gets shorter, since a short input would pass without
    // showing anything about long ones.
    ASSERT_GT(known.size(), 5100u);
    int counter = 1;
    Outcome outcome;
    const std::string out = Fill(known, fields, counter, outcome);
    EXPECT_EQ(outcome.changed, std::set<std::string>{"Client Name"});
    EXPECT_EQ(out.find("{{"), std::string::npos);
    // The value in the run of the name's first letter, its look kept.
    const size_t c = known.find("<w:r w:rsidR=\"10000002\"");
    // Takes the run's opening tag and formatting, up to but without its text element, to compare
    // them with the run that receives the value.
    const std::string nameRun = known.substr(c, known.find("<w:t>", c) - c);
    EXPECT_NE(out.find("<w:bookmarkStart w:id=\"1\" w:name=\"Client_Name__1\"/>" + nameRun +
                       "<w:t xml:space=\"preserve\">ACME</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"),
              std::string::npos)
        << out;
    EXPECT_TRUE(outcome.split.empty());
    EXPECT_TRUE(outcome.missing.empty());

    // A record of its own keeps the first fill's results out of this check. The name has two
    // letters swapped, so no field matches: it is reported as missing and its fifteen runs stay
    // separate.
    Outcome unknown;
    counter = 1;
    const std::string other = Para(OneRunPerCharacter("{{Client Nmae}}"));
    EXPECT_EQ(Fill(other, fields, counter, unknown), other);
    EXPECT_EQ(unknown.missing, std::vector<std::string>{"Client Nmae"});
}

// A name is a name whether Word split it or not: a field's placeholder is
// filled at any length, and of the others only names up to 100 bytes are
// reported.
TEST(PlaceholderFill, OneNameLimitForWholeAndSplitPlaceholders)
{
    // 100 and 101 lie on the two sides of the limit for reporting; 150 is well beyond it.
    for (const size_t length : {100u, 101u, 150u}) {
        const std::string name(length, 'n');
        const std::string whole = Para(TextRun("{{" + name + "}}"));
        // Cut after 40 bytes, so neither run holds the whole name.
        const std::string split = Para(TextRun("{{" + name.substr(0, 40)) + TextRun(name.substr(40) + "}}"));
        for (const std::string& xml : {whole, split}) {
            const char* what = &xml == &whole ? "whole" : "split";
            int counter = 1;
            Outcome filled;
            // The returned XML is not needed; the outcome tells whether the field was filled.
            Fill(xml, {{name, "v"}}, counter, filled);
            EXPECT_EQ(filled.changed.size(), 1u) << length << " " << what;
            Outcome unknown;
            Fill(xml, {{"Other", "v"}}, counter, unknown);
            // One report at 100 bytes, none at 101 and 150. The limit holds for names without a
            // field, while the fill above succeeds at all three lengths.
            EXPECT_EQ(unknown.missing.size(), length <= 100 ? 1u : 0u) << length << " " << what;
        }
    }
}

// Thousands of "{{" in runs of their own before one far "}}": each is read
// only up to the next, so the part is not read once per brace pair.
TEST(PlaceholderFill, ManyOpeningsBeforeOneFarCloseStayLinear)
{
    // Reading from each of the 5000 openings to the far end would pass about 5000 * 5000 / 2 =
    // 12.5 million groups of runs, each with long markup.
    std::string runs;
    for (int i = 0; i < 5000; ++i)
        runs += TextRun("{{a") + "<w:proofErr w:type=\"spellStart\"/>" + OneRunPerCharacter("  ");
    const std::string xml = Para(runs + TextRun("}}"));
    const double start = kxvtest::ThreadSeconds();
    int counter = 1;
    Outcome outcome;
    // Nothing is filled although a field "a" exists: the last opening reads "a" and two spaces,
    // and spaces are part of a name.
    EXPECT_EQ(Fill(xml, {{"a", "1"}}, counter, outcome), xml);
    EXPECT_LT(kxvtest::ThreadSeconds() - start, 3.0);
}

// A line typed in one go keeps the tab, break and picture of its run, in
// order, around the value.
TEST(PlaceholderFill, ElementsBesideThePlaceholderInItsRunStay)
{
    const std::string drawing = "<w:drawing><wp:inline><a:graphic/></wp:inline></w:drawing>";
    // All of this sits in a single run, so the run has to be cut in two around the placeholder
    // without losing or reordering its other elements.
    const std::string xml = Para("<w:r>" + kBold + "<w:t>Client:</w:t><w:tab/><w:t>{{Client}}</w:t><w:br/>" + drawing +
                                 "<w:t>next</w:t></w:r>");
    int counter = 1;
    Outcome outcome;
    // The text element that held just the placeholder is dropped, and both remaining halves of the
    // run repeat its bold formatting.
    EXPECT_EQ(Fill(xml, {{"Client", "ACME"}}, counter, outcome),
              Para("<w:r>" + kBold + "<w:t>Client:</w:t><w:tab/></w:r>" +
                   Bookmark(1, "Client__1", ValueRun("ACME", kBold)) + "<w:r>" + kBold + "<w:br/>" + drawing +
                   "<w:t>next</w:t></w:r>"));
    // The placeholder between two tabs, and last in its run after a break.
    EXPECT_EQ(Fill(Para("<w:r><w:tab/><w:t>{{Client}}</w:t><w:tab/></w:r><w:r><w:br/><w:t>{{Client}}</w:t></w:r>"),
                   {{"Client", "ACME"}}, counter, outcome),
              Para("<w:r><w:tab/></w:r>" + Bookmark(2, "Client__2", ValueRun("ACME")) + "<w:r><w:tab/></w:r>" +
                   "<w:r><w:br/></w:r>" + Bookmark(3, "Client__3", ValueRun("ACME"))));
}

TEST(PlaceholderFill, FindsFieldsByExactOrNormalisedName)
{
    // "Ora\xC8\x99" ends in U+0219, an s with a comma below.
    const std::vector<Field> fields{{"Adresa", "street"}, {"Ora\xC8\x99", "town"}, {"Client Name", "ACME"}};
    struct Case {
        std::string placeholder;
        bool filled;
        std::vector<std::string> missing;
    };
    // Diacritics are removed on both sides before comparing: the placeholder's U+0103 becomes "a"
    // and finds "Adresa", and the plain "Oras" finds the field written with U+0219. Case and outer
    // spaces are not evened out, so those two names are reported as missing. A blank name and one
    // that starts with a brace are neither filled nor reported.
    const Case cases[] = {
        {"Adres\xC4\x83", true, {}},
        {"Oras", true, {}},
        {"client name", false, {"client name"}},
        {" Client Name ", false, {" Client Name "}},
        {"   ", false, {}},
        {"{Client Name", false, {}},
    };
    for (const Case& c : cases) {
        int counter = 1;
        Outcome outcome;
        const std::string out = Fill(Para(TextRun("{{" + c.placeholder + "}}")), fields, counter, outcome);
        EXPECT_EQ(out.find("bookmarkStart") != std::string::npos, c.filled) << c.placeholder;
        EXPECT_EQ(outcome.missing, c.missing) << c.placeholder;
    }
}

TEST(PlaceholderFill, NormalisesTheDiacriticsOfItsTableOnly)
{
    // The fixed table; every other code point from U+0080 to U+024F keeps its bytes.
    struct Row {
        unsigned from, to;
        char letter;
    };
    // Capital and small letters both map to the small one, so U+00C0 and U+00E0 give "a". The
    // ranges have gaps on purpose for the test: U+00D5, for example, lies between two rows and
    // must keep its bytes.
    const Row table[] = {
        {0xC0, 0xC5, 'a'},   {0xE0, 0xE5, 'a'},   {0x102, 0x103, 'a'}, {0xC8, 0xCB, 'e'},   {0xE8, 0xEB, 'e'},
        {0xCD, 0xCF, 'i'},   {0xED, 0xEF, 'i'},   {0x12E, 0x12F, 'i'}, {0xD1, 0xD1, 'n'},   {0xF1, 0xF1, 'n'},
        {0xD3, 0xD4, 'o'},   {0xD6, 0xD6, 'o'},   {0xD8, 0xD8, 'o'},   {0xF3, 0xF4, 'o'},   {0xF6, 0xF6, 'o'},
        {0xF8, 0xF8, 'o'},   {0x150, 0x151, 'o'}, {0xDA, 0xDC, 'u'},   {0xFA, 0xFC, 'u'},   {0x170, 0x171, 'u'},
        {0xDF, 0xDF, 's'},   {0x15A, 0x15B, 's'}, {0x15E, 0x15F, 's'}, {0x218, 0x219, 's'}, {0x162, 0x163, 't'},
        {0x21A, 0x21B, 't'},
    };
    std::string wrong;
    // Code points in this range take two bytes in UTF-8, which is why the line below can build
    // them with one fixed pattern: U+0102 gives C4 82.
    for (unsigned cp = 0x80; cp <= 0x24F; ++cp) {
        const std::string letter{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        std::string expected = letter;
        for (const Row& row : table)
            if (cp >= row.from && cp <= row.to)
                expected = std::string(1, row.letter);
        // The letters X and y on either side show that the replacement takes exactly the two bytes
        // and nothing beside them. Mismatches are gathered, so one run of the test names them all.
        if (NormalizeDiacritics("X" + letter + "y") != "X" + expected + "y")
            wrong += " U+" + std::to_string(cp);
    }
    EXPECT_EQ(wrong, "");
    // Longer letters whose lead bytes look like table entries stay whole.
    EXPECT_EQ(NormalizeDiacritics("\xE0\xA4\xB9\xE2\x80\x91\xF0\x9F\x98\x80\xF1\x80\x80\x80"),
              "\xE0\xA4\xB9\xE2\x80\x91\xF0\x9F\x98\x80\xF1\x80\x80\x80");
    EXPECT_EQ(NormalizeDiacritics(""), "");
}

// The opening nearest to "}}" counts. The earlier "{{a " stays as plain text and is not reported
// as a missing name.
TEST(PlaceholderFill, InnerPlaceholderAfterStrayBraces)
{
    int counter = 1;
    Outcome outcome;
    const std::string out = Fill(Para(TextRun("{{a {{Client Name}}")), {{"Client Name", "ACME"}}, counter, outcome);
    EXPECT_EQ(out, Para(ValueRun("{{a ") + Bookmark(1, "Client_Name__1", ValueRun("ACME"))));
    EXPECT_TRUE(outcome.missing.empty());
}

TEST(PlaceholderFill, FieldsSharingASafeBaseGetHashedBookmarks)
{
    int counter = 1;
    Outcome outcome;
    // Both names turn into the same bookmark base, Client_Name, so the base alone no longer tells
    // which field a bookmark belongs to.
    const std::vector<Field> fields{{"Client Name", "1"}, {"Client_Name", "2"}};
    const std::string out = Fill(Para(TextRun("{{Client Name}}{{Client_Name}}")), fields, counter, outcome);
    EXPECT_NE(out.find("w:name=\"Client_Name_"), std::string::npos);
    // The usual form has two underscores before the number, as in Client_Name__1. Its absence,
    // with one underscore still found, shows that something else was put between base and number.
    EXPECT_EQ(out.find("w:name=\"Client_Name__"), std::string::npos);
}

TEST(PlaceholderFill, LeavesOtherPartsAlone)
{
    const std::vector<Field> fields{{"A", "1"}};
    // One part has an opening without a close; the other holds a fillable placeholder, but its
    // paragraph is never closed. Both must come back as they were, and no bookmark number may be
    // used up.
    const std::string plain = Para(TextRun("no placeholder") + "<w:r><w:t>{{</w:t></w:r>");
    const std::string broken = "<w:p><w:r><w:t>{{A}}</w:t></w:r>";
    for (const std::string& xml : {plain, broken}) {
        int counter = 1;
        Outcome outcome;
        EXPECT_EQ(Fill(xml, fields, counter, outcome), xml);
        EXPECT_EQ(outcome.changedParts, 0);
        EXPECT_TRUE(outcome.missing.empty());
        EXPECT_EQ(counter, 1);
    }
}

TEST(PlaceholderFill, BracesInAValueAreReportedAfterFilling)
{
    int counter = 1;
    Outcome outcome;
    // The report looks at the text after filling, so braces that arrive with a value and would be
    // seen by the reader are named too.
    Fill(Para(TextRun("{{A}}")), {{"A", "see {{Other}}"}}, counter, outcome);
    EXPECT_EQ(outcome.missing, std::vector<std::string>{"Other"});
}

// Forty thousand placeholders in one run: the search for the tag around each
// one once went back over the whole run, seconds of work for one document.
TEST(PlaceholderFill, ManyPlaceholdersInOneRunStayLinear)
{
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "{{A}} ";
    const std::vector<Field> fields{{"A", "1"}};
    int counter = 1;
    Outcome outcome;
    // Processor time, not wall time, so waiting for other processes does not count towards the
    // bound.
    const std::clock_t start = std::clock();
    const std::string out = Fill(Para(TextRun(text)), fields, counter, outcome);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // Starting at 1, forty thousand bookmarks leave 40001 as the next number, so none was skipped.
    EXPECT_EQ(counter, 40001);
    EXPECT_EQ(out.find("{{"), std::string::npos);
    EXPECT_LT(seconds, 4.0);
}

TEST(PlaceholderFill, RunsNestedInOtherElementsAreFilled)
{
    int counter = 1;
    Outcome outcome;
    // The run is not a direct child of the paragraph. The bookmark must go inside the hyperlink,
    // around the run itself, or the link would no longer enclose its text.
    const std::string xml = Para("<w:hyperlink r:id=\"rId1\">" + TextRun("{{A}}") + "</w:hyperlink>");
    EXPECT_EQ(Fill(xml, {{"A", "1"}}, counter, outcome),
              Para("<w:hyperlink r:id=\"rId1\">" + Bookmark(1, "A__1", ValueRun("1")) + "</w:hyperlink>"));
}

TEST(PlaceholderFill, ManyDistinctUnknownPlaceholdersTakeLinearTime)
{
    // Each name is reported once; a list searched per name made this quadratic.
    constexpr int kNames = 40000;
    std::string runs;
    for (int i = 0; i < kNames; ++i)
        runs += TextRun("{{N" + std::to_string(i) + "}}");
    const std::string xml = Para(runs);
    const double start = kxvtest::ThreadSeconds();
    int counter = 1;
    Outcome outcome;
    Generate(xml, {{"Client Name", "ACME"}}, counter, outcome);
    EXPECT_LT(kxvtest::ThreadSeconds() - start, 3.0);
    // Must hold before the last entry is read, as an empty list has none. That entry being N39999
    // shows the names come in document order.
    ASSERT_EQ(outcome.missing.size(), static_cast<size_t>(kNames));
    EXPECT_EQ(outcome.missing.back(), "N" + std::to_string(kNames - 1));
}

}  // namespace
}  // namespace Pvx::DocxXml
