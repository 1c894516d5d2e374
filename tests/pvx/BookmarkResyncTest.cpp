// Re-sync of field bookmarks to the fields' current values.
#include <gtest/gtest.h>

#include "DocxTestXml.h"
#include "pvx/DocxXml.h"
#include "pvx/FieldIndex.h"
#include "pvx/ValueDigest.h"

namespace Pvx::DocxXml {
namespace {

using kxvtest::Body;
using kxvtest::Bookmark;
using kxvtest::Para;
using kxvtest::TextRun;
using kxvtest::ValueRun;

// The two run property blocks tell the source runs apart, so an expected part shows which run the
// new one took its formatting from.
const std::string kBold = "<w:rPr><w:b/></w:rPr>";
const std::string kItalic = "<w:rPr><w:i/></w:rPr>";

// What one Resync call gives back: the part's text as returned, and the outcome the call filled
// through its reference parameter.
struct Synced {
    std::string xml;
    Outcome outcome;
};

// Runs one re-sync with a fresh outcome, so nothing carries over from an earlier call in the same
// test. With the default empty records a bookmark's old text is not checked, and the stretch is
// replaced whatever it holds.
Synced Sync(const std::string& xml, const std::vector<Field>& fields, const WrittenDigests& recorded = {})
{
    Synced s;
    // Bookmarks made for filled placeholders are numbered from here. A filled {{B}} comes out with
    // the id 100 and the name B__100, which keeps it apart from the small ids the tests write by
    // hand.
    int counter = 100;
    s.xml = Resync(xml, fields, counter, s.outcome, recorded);
    return s;
}

// Keeps the order and the duplicates of the skips, so comparing the result with a list also checks
// how many skips there were.
std::vector<SkipReason> Reasons(const Outcome& outcome)
{
    std::vector<SkipReason> reasons;
    for (const Skip& s : outcome.skips)
        reasons.push_back(s.reason);
    return reasons;
}

// The text of a bookmark is compared as a value, over all its runs: "a", "b", a line break and a
// tab read as the field's "ab\r\n\t". The split into runs is therefore no difference, and the part
// must come back byte for byte.
TEST(BookmarkResync, UnchangedValueLeavesThePartAlone)
{
    const std::string xml =
        Para(Bookmark(3, "Client_Name__3", TextRun("a") + "<w:r><w:t>b</w:t><w:br/><w:tab/></w:r>"));
    const Synced s = Sync(xml, {{"Client Name", "ab\r\n\t"}});
    EXPECT_EQ(s.xml, xml);
    EXPECT_EQ(s.outcome.changedParts, 0);
    EXPECT_EQ(s.outcome.met, std::set<std::string>{"Client Name"});
    EXPECT_TRUE(s.outcome.changed.empty());
    // The field was met and not changed, and that is what counts it as unchanged.
    EXPECT_EQ(UnchangedFields(s.outcome), 1);
}

TEST(BookmarkResync, ReplacesTheStretchByOneRunWithTheFirstRunsFormatting)
{
    const Synced one = Sync(Para(Bookmark(3, "Client_Name__3", TextRun("old", kBold))), {{"Client Name", "new"}});
    EXPECT_EQ(one.xml, Para(Bookmark(3, "Client_Name__3", ValueRun("new", kBold))));
    EXPECT_EQ(one.outcome.changed, std::set<std::string>{"Client Name"});
    EXPECT_EQ(one.outcome.changedParts, 1);

    // Three runs with different formatting and a proofing mark between them. Only the first run's
    // properties and its rsidR attribute survive; the proofing mark goes with the old text. The
    // "\r\n" in the new value becomes a single w:br between two w:t elements, not two breaks.
    const std::string three = "<w:r w:rsidR=\"7\">" + kBold + "<w:t>o</w:t></w:r><w:proofErr w:type=\"x\"/>" +
                              TextRun("l", kItalic) + TextRun("d");
    const Synced s = Sync(Para(Bookmark(3, "Client_Name__3", three)), {{"Client Name", "a\r\nb"}});
    EXPECT_EQ(s.xml, Para(Bookmark(3, "Client_Name__3",
                                   "<w:r w:rsidR=\"7\">" + kBold +
                                       "<w:t xml:space=\"preserve\">a</w:t><w:br/>"
                                       "<w:t xml:space=\"preserve\">b</w:t></w:r>")));
}

TEST(BookmarkResync, KeepsCommentAndPermissionMarkersAroundTheNewRun)
{
    // Self-closed or as a start and end tag.
    const std::string inside = "<w:commentRangeStart w:id=\"8\"/>" + TextRun("old") + "<w:permStart w:id=\"9\"/>" +
                               TextRun("er") + "<w:commentRangeEnd w:id=\"8\"/><w:permEnd w:id=\"9\"></w:permEnd>";
    // The permission start stood between "old" and "er", where no place is left once both runs
    // become one. It moves in front of the new run, while the end markers stay behind it, so the
    // ranges still enclose text and keep their order.
    const Synced s = Sync(Para(Bookmark(3, "A__3", inside)), {{"A", "new"}});
    EXPECT_EQ(s.xml, Para(Bookmark(3, "A__3",
                                   "<w:commentRangeStart w:id=\"8\"/><w:permStart w:id=\"9\"/>" + ValueRun("new") +
                                       "<w:commentRangeEnd w:id=\"8\"/><w:permEnd w:id=\"9\"></w:permEnd>")));
}

TEST(BookmarkResync, EmptyBookmarks)
{
    // An empty bookmark has no run of its own to copy formatting from. Here the new run takes the
    // italics of the run before it in the paragraph.
    const std::string inParagraph = Para(TextRun("x", kItalic) + Bookmark(3, "A__3", ""));
    EXPECT_EQ(Sync(inParagraph, {{"A", "v"}}).xml,
              Para(TextRun("x", kItalic) + Bookmark(3, "A__3", ValueRun("v", kItalic))));
    // An empty value equals an empty stretch, so nothing is written and no skip is reported.
    const Synced empty = Sync(inParagraph, {{"A", ""}});
    EXPECT_EQ(empty.xml, inParagraph);
    EXPECT_TRUE(empty.outcome.skips.empty());

    // A bookmark that lies wholly inside a link can be filled, since start and end share the same
    // parent. With no run near it, the new run gets no properties. A bookmark that encloses a link
    // from outside is refused, as the next test shows.
    const std::string inLink = Para("<w:hyperlink>" + Bookmark(3, "A__3", "") + "</w:hyperlink>");
    EXPECT_EQ(Sync(inLink, {{"A", "v"}}).xml,
              Para("<w:hyperlink>" + Bookmark(3, "A__3", ValueRun("v")) + "</w:hyperlink>"));

    // Directly in the body a run is not allowed, since text must stand in a paragraph. The value
    // cannot be placed, so the part stays as it is and the skip says why.
    const std::string between = Body("<w:p/>" + Bookmark(3, "A__3", "") + "<w:p/>");
    const Synced s = Sync(between, {{"A", "v"}});
    EXPECT_EQ(s.xml, between);
    EXPECT_EQ(Reasons(s.outcome), std::vector<SkipReason>{EmptyBetweenParagraphs});
    // A skipped field does not count as unchanged: its bookmark does not hold the current value.
    EXPECT_EQ(UnchangedFields(s.outcome), 0);
}

// Replacing any of these stretches by one run would lose content or tear an element apart. The
// part must stay as it was, with one skip that gives the reason, and the field still counts as met
// because its bookmark was found.
TEST(BookmarkResync, StretchesItCannotRebuildAreSkipped)
{
    // The marks are kept as separate strings so that a case can put them into different
    // paragraphs, cells or elements.
    const std::string start = "<w:bookmarkStart w:id=\"3\" w:name=\"A__3\"/>";
    const std::string end = "<w:bookmarkEnd w:id=\"3\"/>";
    struct Case {
        const char* what;
        std::string xml;
        SkipReason reason;
    };
    // The cells case also crosses paragraphs, and the reason about cells is the one reported.
    // Comments are refused both inside a run and beside the runs. The last two cases hold plain
    // text, but their w:rPr is not a single first child of the run, so there is no one set of
    // properties to carry over.
    const Case cases[] = {
        {"paragraphs", Body("<w:p>" + start + TextRun("a") + "</w:p><w:p>" + TextRun("b") + end + "</w:p>"),
         SpansParagraphs},
        {"table cells",
         Body("<w:tbl><w:tr><w:tc><w:p>" + start + TextRun("a") + "</w:p></w:tc><w:tc><w:p>" + end +
              "</w:p></w:tc></w:tr></w:tbl>"),
         SpansTableCells},
        {"hyperlink", Para(start + "<w:hyperlink>" + TextRun("a") + "</w:hyperlink>" + end), MoreThanText},
        {"ends inside a link", Para(start + "<w:hyperlink>" + TextRun("a") + end + "</w:hyperlink>"), MoreThanText},
        {"comment in a run", Para(start + "<w:r><!--x--><w:t>a</w:t></w:r>" + end), MoreThanText},
        {"comment beside the runs", Para(start + "<!--x-->" + TextRun("a") + end), MoreThanText},
        {"drawing", Para(start + "<w:r><w:drawing/></w:r>" + end), MoreThanText},
        {"complex field", Para(start + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>" + end), MoreThanText},
        {"simple field", Para(start + "<w:fldSimple w:instr=\"PAGE\">" + TextRun("1") + "</w:fldSimple>" + end),
         MoreThanText},
        {"content control", Para(start + "<w:sdt><w:sdtContent>" + TextRun("a") + "</w:sdtContent></w:sdt>" + end),
         MoreThanText},
        {"insertion", Para(start + "<w:ins>" + TextRun("a") + "</w:ins>" + end), MoreThanText},
        {"late properties", Para(start + "<w:r><w:t>a</w:t><w:rPr/></w:r>" + end), MoreThanText},
        {"properties twice", Para(start + "<w:r><w:rPr/><w:rPr/><w:t>a</w:t></w:r>" + end), MoreThanText},
    };
    for (const Case& c : cases) {
        const Synced s = Sync(c.xml, {{"A", "new"}});
        EXPECT_EQ(s.xml, c.xml) << c.what;
        EXPECT_EQ(Reasons(s.outcome), std::vector<SkipReason>{c.reason}) << c.what;
        EXPECT_EQ(s.outcome.met, std::set<std::string>{"A"}) << c.what;
    }
}

TEST(BookmarkResync, NestedFieldBookmarksOverlap)
{
    // B lies inside A with A's own text "x" before it. Writing A would wipe out B's bookmark, and
    // writing B would alter the text of A, so both are left alone and each skip names the other
    // field.
    const std::string xml = Para(Bookmark(1, "A__1", TextRun("x") + Bookmark(2, "B__2", TextRun("y"))));
    const Synced s = Sync(xml, {{"A", "1"}, {"B", "2"}});
    EXPECT_EQ(s.xml, xml);
    ASSERT_EQ(s.outcome.skips.size(), 2u);
    EXPECT_EQ(Describe(s.outcome.skips[0]), "A: the bookmark overlaps the one of B");
    EXPECT_EQ(Describe(s.outcome.skips[1]), "B: the bookmark overlaps the one of A");
    // Said so only where the document records an earlier maker.
    Skip earlier = s.outcome.skips[0];
    // Set by hand, as the re-sync above left it false. The flag only adds the remark in brackets;
    // the reason and the names stay the same.
    earlier.earlierVersion = true;
    EXPECT_EQ(Describe(earlier), "A: the bookmark overlaps the one of B (a document made before 1.2.0.0)");
}

// Two fields' bookmarks that meet with no text between: LibreOffice writes
// the second one's start before the first one's end. They touch, and each is
// re-synced in its own place; the marks between them stay where they are.
TEST(BookmarkResync, FieldBookmarksThatTouch)
{
    // Start and end marks are built apart because these cases interleave them, which a helper that
    // wraps its content in a pair cannot do.
    const auto start = [](int id, const char* name) {
        return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>";
    };
    const auto end = [](int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; };
    const std::string a = start(1, "A__1");
    const std::string b = start(2, "B__2");
    // A case expects the rest of the paragraph after the re-sync and the skips in order. An empty
    // reasons list means that both A and B were written.
    struct Case {
        const char* what;
        std::string inside;  // the paragraph after "For "
        std::string synced;  // "" when the part stays as it was
        std::vector<SkipReason> reasons;
    };
    // In the case with blanks, the proofing mark and the newline behind "x" belong to A's old
    // stretch and go with it, while the blank between B's start and A's end stays. In the case
    // with "z", that text lies in both bookmarks, so neither can be written without touching the
    // other. In the last case three bookmarks interlock, and the part stays as it was.
    const Case cases[] = {
        {"the second starts before the first ends",
         a + TextRun("x") + b + end(1) + TextRun("y") + end(2) + TextRun("."),
         a + ValueRun("1") + b + end(1) + ValueRun("2") + end(2) + TextRun("."),
         {}},
        {"the first ends before the second starts",
         a + TextRun("x") + end(1) + b + TextRun("y") + end(2),
         a + ValueRun("1") + end(1) + b + ValueRun("2") + end(2),
         {}},
        {"blanks and a proofing mark between the marks",
         a + TextRun("x") + "<w:proofErr w:type=\"x\"/>\n" + b + " " + end(1) + TextRun("y") + end(2),
         a + ValueRun("1") + b + " " + end(1) + ValueRun("2") + end(2),
         {}},
        {"the first one empty",
         a + b + end(1) + TextRun("y") + end(2),
         a + ValueRun("1") + b + end(1) + ValueRun("2") + end(2),
         {}},
        {"the second one empty",
         a + TextRun("x") + b + end(1) + end(2),
         a + ValueRun("1") + b + end(1) + ValueRun("2") + end(2),
         {}},
        // An empty one LibreOffice wrote inside the next one's start: that
        // one is re-synced around it; a value for the empty one would lie
        // inside the other one, and is not written.
        {"the first one empty, inside the second's start",
         b + a + end(1) + TextRun("y") + end(2),
         b + a + end(1) + ValueRun("2") + end(2),
         {Overlaps}},
        {"the second one empty, inside the first's end",
         a + TextRun("x") + b + end(2) + end(1),
         a + ValueRun("1") + b + end(2) + end(1),
         {Overlaps}},
        {"text of the first on both sides of the second's start",
         a + TextRun("x") + b + TextRun("z") + end(1) + TextRun("y") + end(2),
         "",
         {Overlaps, Overlaps}},
        {"the first one empty, the second's start before a third's end",
         start(3, "C__3") + TextRun("w") + a + b + end(3) + end(1) + TextRun("y") + end(2),
         "",
         {Overlaps, Overlaps}},
    };
    for (const Case& c : cases) {
        const std::string xml = Para(TextRun("For ") + c.inside);
        // C is given the value "w" that its bookmark already holds, so C itself never calls for a
        // change. In the cases without a third bookmark that field simply has no match.
        const Synced s = Sync(xml, {{"A", "1"}, {"B", "2"}, {"C", "w"}});
        EXPECT_EQ(s.xml, c.synced.empty() ? xml : Para(TextRun("For ") + c.synced)) << c.what;
        EXPECT_EQ(Reasons(s.outcome), c.reasons) << c.what;
        // Where a reason is expected, at most one of the two fields was written, so the set of
        // both is checked only for cases without skips.
        if (c.reasons.empty()) {
            EXPECT_EQ(s.outcome.changed, (std::set<std::string>{"A", "B"})) << c.what;
        }
        // A second re-sync finds both as written.
        const Synced again = Sync(s.xml, {{"A", "1"}, {"B", "2"}, {"C", "w"}});
        // This holds for the refused cases too: what was left alone the first time is left alone
        // again.
        EXPECT_EQ(again.xml, s.xml) << c.what;
    }

    // The empty one inside the other's start, its value still empty: nothing to say of it.
    const std::string inside = Para(TextRun("For ") + b + a + end(1) + TextRun("y") + end(2));
    // The same layout as the case above that reported Overlaps. There A had the value "1" and
    // needed a place; here its empty value already matches, so the overlap does not matter and B
    // is written alone.
    const Synced kept = Sync(inside, {{"A", ""}, {"B", "2"}});
    EXPECT_EQ(kept.xml, Para(TextRun("For ") + b + a + end(1) + ValueRun("2") + end(2)));
    EXPECT_TRUE(kept.outcome.skips.empty());

    // A value LibreOffice's move would seem to complete with the text of the
    // touching field is left alone.
    const std::string eGrave = "\xC3\xA8";
    // A holds "Gen" and B holds "ève", so read on from A's start the text is "Genève", exactly
    // what A's record digests. Completing A from there would take B's text.
    const std::string shifted = Para(a + TextRun("Gen") + b + end(1) + TextRun(eGrave + "ve") + end(2) + TextRun("."));
    const Synced s = Sync(shifted, {{"A", "Neue"}, {"B", eGrave + "ve"}},
                          {{"A__1", RecordOf("Gen" + eGrave + "ve", "", FollowerEnd::FieldBookmark)}});
    EXPECT_EQ(s.xml, shifted);
    // Only A is reported. B's text equals its value, so it needs neither a change nor a skip.
    EXPECT_EQ(Reasons(s.outcome), std::vector<SkipReason>{ChangedSinceWritten});
}

TEST(BookmarkResync, NamesThatFitSeveralFieldsOrNone)
{
    // Blanks become underscores in a bookmark name, so both fields lead to Client_Name and the
    // bookmark Client_Name__3 cannot tell them apart.
    const std::vector<Field> fields{{"Client Name", "1"}, {"Client_Name", "2"}};
    const std::string xml = Para(Bookmark(3, "Client_Name__3", TextRun("x")) + Bookmark(4, "Other__4", TextRun("y")) +
                                 "<w:bookmarkStart w:id=\"5\" w:name=\"Client_Name_ab12__5\"/>");
    const Synced s = Sync(xml, fields);
    EXPECT_EQ(s.xml, xml);
    // Only the ambiguous bookmark is worth a skip. Other__4 fits no field, and the last start has
    // no end mark; both are passed over in silence.
    ASSERT_EQ(s.outcome.skips.size(), 1u);
    // The skip joins the names of all fitting fields in fieldName and keeps the bookmark's own
    // name in other. Since no single field was found, none counts as met.
    EXPECT_EQ(s.outcome.skips[0].fieldName, "Client Name / Client_Name");
    EXPECT_EQ(s.outcome.skips[0].other, "Client_Name__3");
    EXPECT_EQ(Describe(s.outcome.skips[0]),
              "Client Name / Client_Name: the bookmark Client_Name__3 fits more than one of these Excel fields");
    EXPECT_TRUE(s.outcome.met.empty());
}

// Checks the way back from a bookmark name to its field: underscores for blanks, letters without
// their accents, a hash in the base, a number after "__", a cut name and a copy suffix.
TEST(BookmarkResync, FindsFieldsOfEveryBookmarkNameForm)
{
    struct Case {
        std::string bookmark;
        std::string field;
        bool found;
    };
    // Thirty-eight digits overflow a 64-bit integer. Behind "__" they are not accepted as a
    // bookmark's number, while as part of a field's own name they are plain text and match.
    const std::string digits38(38, '1');
    const std::string long45(45, 'x');
    // The cut counts code points, not bytes: "Dirección_" is 10 code points, and with 30 times "y"
    // the name reaches 40, though it takes 41 bytes. The field's name is 50 code points long, so
    // the bookmark matches as its cut start. Copy suffixes are taken off only where digits follow
    // "_Copy_" to the end and a numbered name remains before them.
    const Case cases[] = {
        {"Client_Name__12", "Client Name", true},
        {"Client Name__12", "Client Name", true},
        {"Adresa__2", "Adres\xC4\x83", true},
        {"abc_f34c__5", "abc", true},
        {"abc_f34c", "abc", false},  // a hashed base always carries its number
        {"Client__" + digits38, "Client", false},
        {"Client_Name_" + digits38, "Client_Name_" + digits38, true},
        {std::string(40, 'y'), std::string(45, 'y'), true},  // cut at 40 code points, number lost
        {"Direcci\xC3\xB3n_" + std::string(30, 'y'), "Direcci\xC3\xB3n " + std::string(40, 'y'),
         true},  // cut, accent kept
        {"_GoBack", "GoBack", false},
        // LibreOffice's copies for a page style of their own, and a copy of a copy.
        {"Client_Full_Name__2_Copy_2", "Client Full Name", true},
        {"abc_f34c__5_Copy_1", "abc", true},
        {"Client__9_Copy_1_Copy_19", "Client", true},
        {"Client__3_Copy_", "Client", false},
        {"Client__3_Copy_1a", "Client", false},
        {"Client_Copy_1", "Client", false},  // a name Word keeps: no field bookmark before "_Copy_"
    };
    // The field's value is left empty, since only names are compared here.
    for (const Case& c : cases) {
        EXPECT_EQ(HasFieldBookmark({c.bookmark}, {{c.field, ""}}), c.found) << c.bookmark;
    }
    // One matching name in the list is enough, and names that fit nothing do not get in its way.
    // If either list is empty there is no match.
    EXPECT_TRUE(HasFieldBookmark({"_GoBack", "Client__3"}, {{"Client", ""}}));
    EXPECT_FALSE(HasFieldBookmark({}, {{"Client", ""}}));
    EXPECT_FALSE(HasFieldBookmark({"Client__3"}, {}));
}

// A bookmark whose text is no longer the one whose digest the letter
// recorded. Where the bookmark still holds a start of the value, the text
// right after it completes the recorded one and is followed by what followed
// the value when it was written (LibreOffice moved the bookmark's end into
// the value), the whole value is replaced and the end put back after it; any
// other change is left alone and named, an emptied bookmark whatever follows
// it, and a value cut short and retyped longer after the bookmark. Records
// of earlier versions keep nothing of what followed: the rest is taken only
// where it ends the paragraph. Without a record, the stretch is replaced as
// it always was.
TEST(BookmarkResync, ABookmarkWhoseTextChangedSinceItWasWritten)
{
    // One character in two bytes. Text split next to it shows that lengths are counted in
    // characters: "Genève" has 6 characters but 7 bytes.
    const std::string eGrave = "\xC3\xA8";
    const std::string old = "Gen" + eGrave + "ve";
    // Builds a record of "Genève" with the text that followed it and how that text ended. The
    // default, Enclosing, stands for text that ran up to the end of the paragraph.
    const auto record = [&](const std::string& follower, FollowerEnd end = FollowerEnd::Enclosing) {
        return WrittenDigests{{"A__3", RecordOf(old, follower, end)}};
    };
    // The record most cases use: the value was followed by a single "." and then the paragraph's
    // end.
    const WrittenDigests recorded = record(".");
    // As earlier letters keep it: the digest and the length, or the digest alone.
    const WrittenDigests withLength{{"A__3", RecordOf(old)}};
    const WrittenDigests digestOnly{{"A__3", DigestOf(old)}};
    const std::string end = "<w:bookmarkEnd w:id=\"3\"/>";
    const std::string start = "<w:bookmarkStart w:id=\"3\" w:name=\"A__3\"/>";
    // The bookmark holds "Genèv", 5 of the 6 recorded characters, and the run after it begins with
    // the missing "e". "Genèv" and "e" together match the digest, and the "." left over before the
    // paragraph's end matches the recorded follower, so this counts as a moved end.
    const std::string moved = start + TextRun("Gen" + eGrave + "v", kBold) + end + TextRun("e.", kBold);
    // The "e" has left the outer run, and only the "." stays there with its formatting. Without
    // that step the paragraph would read "Neuee.".
    const std::string mended = start + ValueRun("Neue", kBold) + end + ValueRun(".", kBold);
    // Nothing is left after the "e" here. That is the one situation in which a record without a
    // follower is enough to accept the rest.
    const std::string movedLast = start + TextRun("Gen" + eGrave + "v") + end + TextRun("e");
    const std::string mendedLast = start + ValueRun("Neue") + end;
    // An empty synced with skipped false means that there was nothing to write and nothing to
    // report, which differs from a refusal.
    struct Case {
        const char* what;
        std::string inside;  // from the bookmark's start up to the paragraph's end
        std::string value;
        WrittenDigests recorded;
        std::string synced;  // "" when the part stays as it was
        bool skipped;
    };
    // A cut and retyped value differs from a moved end only in what is left over: after "Gen", the
    // text "ève-Carouge." completes the digest but leaves "-Carouge." where "." was recorded. A
    // record that cannot be read, such as one ending in "6x", matches no text and so leads to a
    // skip. An emptied bookmark is refused even when the full value stands right after it.
    const Case cases[] = {
        {"the end moved one character in", moved, "Neue", recorded, mended, false},
        {"the end moved one character in, the length recorded before what followed", moved, "Neue", withLength, "",
         true},
        {"the end moved one character in, the digest alone recorded", moved, "Neue", digestOnly, "", true},
        {"the end moved before the paragraph's end", movedLast, "Neue", record(""), mendedLast, false},
        {"the end moved before the paragraph's end, the length recorded before what followed", movedLast, "Neue",
         withLength, mendedLast, false},
        {"the end moved before the paragraph's end, the digest alone recorded", movedLast, "Neue", digestOnly,
         mendedLast, false},
        {"the end moved before a link, the length recorded before what followed",
         movedLast + "<w:hyperlink>" + TextRun("x") + "</w:hyperlink>", "Neue", withLength, "", true},
        {"the end moved, a length recorded that is not the value's",
         moved,
         "Neue",
         {{"A__3", DigestOf(old) + " 7"}},
         "",
         true},
        {"the end moved, a record of no known form", moved, "Neue", {{"A__3", DigestOf(old) + " 6x"}}, "", true},
        {"the end moved, what followed recorded in no known form",
         moved,
         "Neue",
         {{"A__3", RecordOf(old) + " " + std::string(64, 'g')}},
         "",
         true},
        {"the rest of the value over two runs and a proofing mark, then a comment mark",
         start + TextRun("Gen") + end + TextRun(eGrave) + "<w:proofErr w:type=\"x\"/>" +
             "<w:commentRangeStart w:id=\"8\"/>" + "<w:r><w:t>ve</w:t><w:tab/></w:r>",
         "Neue", record("\t"), start + ValueRun("Neue") + end + "<w:commentRangeStart w:id=\"8\"/><w:r><w:tab/></w:r>",
         false},
        {"all but the first character moved", start + TextRun("G") + end + TextRun("en" + eGrave + "ve AG"), "Neue",
         record(" AG"), start + ValueRun("Neue") + end + ValueRun(" AG"), false},
        {"all but the first character moved, the digest alone recorded",
         start + TextRun("G") + end + TextRun("en" + eGrave + "ve AG"), "Neue", digestOnly, "", true},
        {"moved, more than the kept characters followed",
         start + TextRun("Gen") + end + TextRun(eGrave + "ve, Rue du Rh" + eGrave + "ne 4."), "Neue",
         record(", Rue du Rh" + eGrave + "ne 4", FollowerEnd::Counted),
         start + ValueRun("Neue") + end + ValueRun(", Rue du Rh" + eGrave + "ne 4."), false},
        {"moved, the next field's bookmark followed",
         start + TextRun("Gen") + end + TextRun(eGrave + "ve") + Bookmark(4, "B__4", TextRun(eGrave + "ve")), "Neue",
         record("", FollowerEnd::FieldBookmark),
         start + ValueRun("Neue") + end + Bookmark(4, "B__4", TextRun(eGrave + "ve")), false},
        {"moved, a link followed", start + TextRun("Gen") + end + TextRun(eGrave + "ve") + "<w:hyperlink/>", "Neue",
         record("", FollowerEnd::Other), start + ValueRun("Neue") + end + "<w:hyperlink/>", false},
        // Cut short by the user and retyped longer after the bookmark.
        {"cut short, retyped longer after it", start + TextRun("Gen") + end + TextRun(eGrave + "ve-Carouge."), "Neue",
         recorded, "", true},
        {"cut short, retyped longer after it, the length recorded before what followed",
         start + TextRun("Gen") + end + TextRun(eGrave + "ve-Carouge."), "Neue", withLength, "", true},
        {"cut short, retyped longer after it, the digest alone recorded",
         start + TextRun("Gen") + end + TextRun(eGrave + "ve-Carouge."), "Neue", digestOnly, "", true},
        {"one character cut, retyped longer", start + TextRun("Gen" + eGrave + "v") + end + TextRun("e GmbH."), "Neue",
         recorded, "", true},
        {"cut short, retyped longer before the paragraph's end, the length recorded before what followed",
         start + TextRun("Gen") + end + TextRun(eGrave + "ve AG"), "Neue", withLength, "", true},
        {"one character cut, retyped longer, the value as it was",
         start + TextRun("Gen" + eGrave + "v") + end + TextRun("e GmbH."), old, recorded, "", true},
        // Emptied, then the value typed after it, or the letter's own text
        // beginning as the value does.
        {"emptied, the value typed after it", start + end + TextRun(old + "-Carouge", kItalic), "Neue", recorded, "",
         true},
        {"emptied, the value typed after it, the digest alone recorded", start + end + TextRun(old + " AG"), "Neue",
         digestOnly, "", true},
        {"emptied, the value typed after it, the value as it was", start + end + TextRun(old + "."), old, recorded, "",
         true},
        {"emptied, nothing after it", start + end, "Neue", recorded, "", true},
        {"emptied, and the value is now empty", start + end + TextRun(old), "", recorded, "", false},
        {"moved, and the value is what was written", start + TextRun("Gen") + end + TextRun(eGrave + "ve."), old,
         recorded, "", false},
        {"edited by hand", start + TextRun("Genf") + end + TextRun("."), "Neue", recorded, "", true},
        {"as long as written, edited", start + TextRun("Genf" + eGrave + "v") + end + TextRun("e."), "Neue", recorded,
         "", true},
        {"what follows does not complete it", start + TextRun("Gen" + eGrave + "v") + end + TextRun("a."), "Neue",
         recorded, "", true},
        {"what follows is too short to complete it", start + TextRun("Gen" + eGrave) + end + TextRun("v"), "Neue",
         recorded, "", true},
        {"the next field's bookmark stands before the rest",
         start + TextRun("Gen") + end + Bookmark(4, "B__4", TextRun(eGrave + "ve")), "Neue", recorded, "", true},
        {"the start of the value held in a marker, not a run",
         start + "<w:permStart w:id=\"9\"><w:t>Gen</w:t></w:permStart>" + end + TextRun(eGrave + "ve."), "Neue",
         recorded, "", true},
        {"text outside a run stands before the rest", start + TextRun("Gen") + end + "x" + TextRun(eGrave + "ve"),
         "Neue", recorded, "", true},
        {"edited to the new value", start + TextRun("Neue") + end, "Neue", recorded, "", false},
        {"recorded for the bookmark LibreOffice copied it from",
         "<w:bookmarkStart w:id=\"3\" w:name=\"A__3_Copy_1\"/>" + TextRun("Genf") + end, "Neue", recorded, "", true},
        {"as written: only the stretch is replaced", start + TextRun(old) + end + TextRun("."), "Neue", recorded,
         start + ValueRun("Neue") + end + TextRun("."), false},
        {"no record: only the stretch is replaced",
         start + TextRun("Gen" + eGrave + "v") + end + TextRun("e."),
         "Neue",
         {},
         start + ValueRun("Neue") + end + TextRun("e."),
         false},
    };
    for (const Case& c : cases) {
        const std::string xml = Para(TextRun("For ") + c.inside);
        // B gets the very text its bookmark holds in the cases that have one, so each change or
        // skip seen here comes from A.
        const Synced s = Sync(xml, {{"A", c.value}, {"B", eGrave + "ve"}}, c.recorded);
        EXPECT_EQ(s.xml, c.synced.empty() ? xml : Para(TextRun("For ") + c.synced)) << c.what;
        EXPECT_EQ(s.outcome.changed.count("A"), c.synced.empty() ? 0u : 1u) << c.what;
        EXPECT_EQ(Reasons(s.outcome).size(), c.skipped ? 1u : 0u) << c.what;
        if (c.skipped && !s.outcome.skips.empty()) {
            // Whatever made the re-sync refuse, whether an unreadable record, a wrong length or a
            // different follower, it is reported as this one reason.
            EXPECT_EQ(s.outcome.skips[0].reason, ChangedSinceWritten) << c.what;
            EXPECT_EQ(Describe(s.outcome.skips[0]), "A: the bookmark's text was changed since Pavox wrote it");
        }
        // What the letter records next: the new value's record wherever the
        // bookmark now holds the value, nothing where it was left alone.
        std::vector<std::string> written;
        // Compares the start of the name, since one case uses A__3_Copy_1. This also leaves out
        // the record written for B__4.
        for (const auto& [name, kept] : s.outcome.written)
            if (name.rfind("A__3", 0) == 0)
                written.push_back(kept);
        // A bookmark holds the value when it was just written, when its text was already "Neue",
        // or when both text and value are empty. The case whose value is still "Genève" while the
        // bookmark holds "Gen" is none of these: it is not skipped, yet no record may be written
        // for it.
        const bool holdsValue = !c.skipped && (!c.synced.empty() || c.value == "Neue" || c.value.empty());
        ASSERT_EQ(written.size(), holdsValue ? 1u : 0u) << c.what;
        if (holdsValue) {
            const ValueRecord read = ReadRecord(written[0]);
            EXPECT_EQ(read.digest, DigestOf(c.value)) << c.what;
            EXPECT_EQ(read.characters, CharacterCount(c.value)) << c.what;
            // The new record carries a follower digest of 64 characters even where the old one had
            // the digest alone, so the next re-sync can check what follows.
            EXPECT_EQ(read.follower.size(), 64u) << c.what;
        }
    }
}

// What a record keeps of the text after its value: at most so many
// characters, and where that text stopped before them, in the part as the
// edit leaves it.
TEST(BookmarkResync, RecordsWhatFollowedTheValue)
{
    // Sixteen characters are the most a record takes from the following text, so the cases lie at
    // and just above that limit.
    const std::string sixteen = "0123456789abcdef";
    struct Case {
        const char* what;
        // Pasted into the open w:t right behind {{A}}. A case that needs other elements therefore
        // closes the text and the run first, and opens them again where the closing tags added
        // below need it.
        std::string after;  // the template's paragraph after the placeholder
        std::string follower;
        FollowerEnd end;
    };
    // Exactly sixteen characters count as Counted, just like seventeen: reading stops at the limit
    // without looking whether the paragraph ends there. Text is gathered across runs, a tab counts
    // as one character and a comment mark is passed over. The {{B}} case ends at a field bookmark
    // because the follower is read after B was filled.
    const Case cases[] = {
        {"the paragraph's end", "", "", FollowerEnd::Enclosing},
        {"a few characters, then the paragraph's end", "</w:t></w:r><w:r><w:t>, Z\xC3\xBCrich", ", Z\xC3\xBCrich",
         FollowerEnd::Enclosing},
        {"more than are kept", sixteen + "g", sixteen, FollowerEnd::Counted},
        {"as many as are kept", sixteen, sixteen, FollowerEnd::Counted},
        {"over a tab and a comment mark", "</w:t><w:tab/></w:r><w:commentRangeStart w:id=\"8\"/><w:r><w:t>x", "\tx",
         FollowerEnd::Enclosing},
        {"another field", "{{B}}", "", FollowerEnd::FieldBookmark},
        {"a link", " </w:t></w:r><w:hyperlink><w:r><w:t>x</w:t></w:r></w:hyperlink><w:r><w:t>", " ",
         FollowerEnd::Other},
    };
    for (const Case& c : cases) {
        const std::string xml = Para("<w:r><w:t xml:space=\"preserve\">For {{A}}" + c.after + "</w:t></w:r>");
        Outcome outcome;
        int counter = 1;
        // Generate fills the placeholders and leaves its records in outcome.written. The record of
        // A comes first there, also when B is filled as well.
        const std::string made = Generate(xml, {{"A", "Ann"}, {"B", "Bob"}}, counter, outcome);
        ASSERT_FALSE(outcome.written.empty()) << c.what;
        EXPECT_EQ(outcome.written[0].second, RecordOf("Ann", c.follower, c.end)) << c.what << "\n" << made;

        // The same once a re-sync wrote a new value there.
        Outcome again;
        // Replacing "Ann" by "Bea" does not touch the text behind it, so the follower must come
        // out the same and only the digest and length of the value differ.
        Resync(made, {{"A", "Bea"}, {"B", "Bob"}}, counter, again, {});
        ASSERT_FALSE(again.written.empty()) << c.what;
        EXPECT_EQ(again.written[0].second, RecordOf("Bea", c.follower, c.end)) << c.what;
    }
}

// Records hold the digest and the length in characters, not bytes.
TEST(BookmarkResync, RecordsCountCharacters)
{
    const std::string value = "Z\xC3\xBCrich \xE2\x80\x93 Nord";
    // Six characters for the name of the town, a blank, the dash, a blank and four for "Nord" make
    // 13. The length stands after the digest, separated by one blank.
    EXPECT_EQ(RecordOf(value), DigestOf(value) + " 13");  // 17 bytes
    const ValueRecord read = ReadRecord(RecordOf(value));
    EXPECT_EQ(read.digest, DigestOf(value));
    EXPECT_TRUE(read.hasLength);
    EXPECT_EQ(read.characters, 13u);
    EXPECT_TRUE(read.follower.empty());
    // A bare digest is still a readable record. It has no length, so hasLength must be asked
    // before characters is used.
    EXPECT_FALSE(ReadRecord(DigestOf(value)).hasLength);
    EXPECT_EQ(ReadRecord(DigestOf(value)).digest, DigestOf(value));

    EXPECT_EQ(ReadRecord(RecordOf("Z\xC3\xBCrich 19")).characters, 9u);  // a length with a 9 in it

    const ValueRecord followed = ReadRecord(RecordOf(value, ".", FollowerEnd::Enclosing));
    EXPECT_EQ(followed.digest, DigestOf(value));
    EXPECT_EQ(followed.characters, 13u);
    EXPECT_EQ(followed.follower, FollowerDigest(".", FollowerEnd::Enclosing));
    // The way the text ended goes into the digest as well. A "." before the paragraph's end and a
    // "." at which counting stopped are different followers.
    EXPECT_NE(FollowerDigest(".", FollowerEnd::Enclosing), FollowerDigest(".", FollowerEnd::Counted));
    // Forms no version writes keep their whole text as the digest.
    for (const std::string& odd :
         {RecordOf(value) + " ", DigestOf(value) + "  " + DigestOf("."),
          RecordOf(value) + " " + DigestOf(".").substr(1), RecordOf(value) + " " + DigestOf(".") + " 1",
          RecordOf(value) + " " + std::string(64, 'g'), RecordOf(value) + " " + std::string(64, ':'),
          DigestOf(value) + " 1x", DigestOf(value) + " :"}) {
        // The forms tried include stray blanks, a missing length, a follower digest one character
        // short and a fourth part. In ASCII, "g" comes right after "f" and ":" right after "9", so
        // they test the upper bounds of the digit checks. With the whole text as its digest, such
        // a record cannot equal the digest of a bookmark's text, and the bookmark counts as
        // changed.
        EXPECT_EQ(ReadRecord(odd).digest, odd);
        EXPECT_FALSE(ReadRecord(odd).hasLength);
    }
}

TEST(BookmarkResync, CopiesLibreOfficeMadeOfAFieldBookmarkAreTheField)
{
    const std::vector<Field> fields{{"Client Full Name", "New Client"}};
    const std::string xml = Para(Bookmark(7, "Client_Full_Name__2_Copy_2", TextRun("Old Client")));
    const Synced s = Sync(xml, fields);
    // Only the text is replaced. The bookmark keeps its id and its copied name, so the next
    // re-sync finds it the same way.
    EXPECT_EQ(s.xml, Para(Bookmark(7, "Client_Full_Name__2_Copy_2", ValueRun("New Client"))));
    EXPECT_EQ(s.outcome.changed, std::set<std::string>{"Client Full Name"});

    // A name that fits a field as it stands keeps that field.
    const std::vector<Field> two{{"Client", ""}, {"Client  2 Copy 1", ""}};
    // With blanks turned into underscores, "Client  2 Copy 1" gives exactly Client__2_Copy_1.
    // Taking off "_Copy_1" first would leave Client__2 and lead to "Client" at index 0, so the
    // full name has to be tried before the suffix is removed.
    EXPECT_EQ(FieldIndex(two).ForBookmark("Client__2_Copy_1", nullptr), 1);
}

TEST(BookmarkResync, UnpairedAndForeignBookmarksAreLeftAlone)
{
    // Marks are paired by id. The start has id 3 and the end id 2, so A's bookmark has no end and
    // its extent is unknown. _Toc1 is a complete pair, but its name fits no field.
    const std::string xml = Para("<w:bookmarkStart w:id=\"3\" w:name=\"A__3\"/>" + TextRun("x") +
                                 "<w:bookmarkEnd w:id=\"2\"/>" + Bookmark(4, "_Toc1", TextRun("t")));
    const Synced s = Sync(xml, {{"A", "new"}});
    EXPECT_EQ(s.xml, xml);
    EXPECT_TRUE(s.outcome.skips.empty());
    // An unpaired start does not count as meeting the field, so A is neither unchanged nor
    // skipped.
    EXPECT_TRUE(s.outcome.met.empty());
}

TEST(BookmarkResync, BrokenPartsStillGetTheirPlaceholders)
{
    // The closing tag of the paragraph is left out on purpose, which makes the part not well
    // formed.
    const std::string xml = "<w:p>" + Bookmark(3, "A__3", TextRun("old")) + TextRun("{{B}}");
    const Synced s = Sync(xml, {{"A", "new"}, {"B", "b"}});
    EXPECT_EQ(s.xml, xml);  // not well formed: neither re-synced nor filled
    EXPECT_TRUE(s.outcome.changed.empty());

    const std::string added = Para(Bookmark(3, "A__3", TextRun("old")) + TextRun("{{B}}"));
    const Synced filled = Sync(added, {{"A", "new"}, {"B", "b"}});
    // One call does both jobs: it re-syncs A's bookmark, which keeps its number, and puts a new
    // bookmark with the next free number around the value that replaces {{B}}. Both fields count
    // as changed.
    EXPECT_EQ(filled.xml, Para(Bookmark(3, "A__3", ValueRun("new")) + Bookmark(100, "B__100", ValueRun("b"))));
    EXPECT_EQ(filled.outcome.changed, (std::set<std::string>{"A", "B"}));
}

TEST(BookmarkResync, ReadingBookmarks)
{
    const std::string xml = Para(Bookmark(1, "_GoBack", "") + Bookmark(2, "Project_Number__2", TextRun("P-&amp;7")) +
                                 "<w:bookmarkStart w:id=\"9\"/>");
    // The entity &amp; is decoded, so the caller gets the value as a user would read it and not
    // the escaped XML.
    EXPECT_EQ(BookmarkText(xml, "Project Number"), "P-&7");
    EXPECT_EQ(BookmarkText(xml, "Missing"), "");
    // Self-closed w:t elements add no text and must not end the reading early.
    EXPECT_EQ(BookmarkText(Para(Bookmark(1, "Project_Number__1", "<w:r><w:t/><w:t>P</w:t><w:t/></w:r>")),
                           "Project Number"),
              "P");
    // A start without a name still yields an entry, the empty string, in its place in the list.
    EXPECT_EQ(BookmarkNames(xml), (std::vector<std::string>{"_GoBack", "Project_Number__2", ""}));
    // The text is cut inside the name attribute of the second start. A tag that is not complete
    // gives no name, and the reader must stop there without running past the end.
    EXPECT_EQ(BookmarkNames(xml.substr(0, xml.find("Project_Number") + 5)), (std::vector<std::string>{"_GoBack"}));
}

TEST(BookmarkResync, DescribesEveryReason)
{
    // The value 42 is outside the enumeration and gets the sentence of MoreThanText, so Describe
    // returns a usable text for any number. The overlap and the bookmark that fits several fields
    // need a second name in their sentences; they are checked above, where a re-sync produces
    // them.
    const std::pair<SkipReason, std::string> cases[] = {
        {SpansParagraphs, "F: the bookmark spans several paragraphs"},
        {SpansTableCells, "F: the bookmark spans several table cells"},
        {MoreThanText,
         "F: the bookmark holds more than text (a picture, field, link, content control or tracked change)"},
        {EmptyBetweenParagraphs, "F: the bookmark is empty and lies between paragraphs, where the value can't go"},
        {ChangedSinceWritten, "F: the bookmark's text was changed since Pavox wrote it"},
        {static_cast<SkipReason>(42),
         "F: the bookmark holds more than text (a picture, field, link, content control or tracked change)"},
    };
    for (const auto& [reason, sentence] : cases)
        EXPECT_EQ(Describe({"F", reason, ""}), sentence);
}

TEST(BookmarkResync, BracesInAValueAreNeverFilledAsAPlaceholder)
{
    // The value of A names B: it is written as text, reported like any
    // unfilled name, and stays text on every later re-sync.
    const std::vector<Field> fields{{"A", "see {{B}}"}, {"B", "b"}};
    // The value is written into A's bookmark in the same call that fills placeholders, so the
    // filling has to pass over field bookmarks. Otherwise A would read "see b", differ from its
    // value and be rewritten on each re-sync.
    const Synced first = Sync(Para(Bookmark(1, "A__1", TextRun("old"))), fields);
    EXPECT_EQ(first.xml, Para(Bookmark(1, "A__1", ValueRun("see {{B}}"))));
    EXPECT_EQ(first.outcome.changed, std::set<std::string>{"A"});
    // B has a value in the list and is named all the same, because its braces stay in the text.
    EXPECT_EQ(first.outcome.missing, std::vector<std::string>{"B"});

    const Synced second = Sync(first.xml, fields);
    EXPECT_EQ(second.xml, first.xml);
    EXPECT_TRUE(second.outcome.skips.empty());
    EXPECT_EQ(UnchangedFields(second.outcome), 1);

    // A placeholder outside the field bookmarks is still filled.
    const Synced added = Sync(Para(Bookmark(1, "A__1", ValueRun("see {{B}}")) + TextRun("{{B}}")), fields);
    // Only the outer {{B}} is replaced. The one inside A's bookmark is part of a value and stays.
    EXPECT_EQ(added.xml, Para(Bookmark(1, "A__1", ValueRun("see {{B}}")) + Bookmark(100, "B__100", ValueRun("b"))));
}

TEST(BookmarkResync, ManyStartsWithoutAnEndTakeLinearTime)
{
    // Every start once searched the rest of the part for its end.
    constexpr int kStarts = 40000;
    std::string starts;
    for (int i = 0; i < kStarts; ++i)
        starts += "<w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"Project_Number__" + std::to_string(i) +
                  "\"/>";
    // The only start with an end has the id 40000, which none of the others use. Its name repeats
    // that of the first start, so the pair can be found by its id but not by its name.
    const std::string xml = Para(starts + Bookmark(kStarts, "Project_Number__0", TextRun("P-1")));
    const double start = kxvtest::ThreadSeconds();
    // All the starts fit the field, so the search has to go past 40000 unpaired ones before it
    // reaches the text.
    EXPECT_EQ(BookmarkText(xml, "Project Number"), "P-1");
    EXPECT_LT(kxvtest::ThreadSeconds() - start, 3.0);
}

}  // namespace
}  // namespace Pvx::DocxXml
