// Reading feed documents and opening signed envelopes: every refusal, by its
// exact text, reached through real envelopes signed by openssl.
#include <gtest/gtest.h>

#include "FeedFixture.h"
#include "core/MessageFeed.h"
#include "core/MessageSignature.h"

namespace {

namespace Model = Core::MessagesModel;
using kxvtest::Document;
using kxvtest::Entry;

// Feed texts are built as JSON, some of them signed, and the tests compare what the parser accepts
// or the exact reason it gives. Refusals come at three levels: an envelope or document fails as a
// whole, a bad entry is left out while the rest of the feed stands, and a bad link costs an entry
// just its link. The helpers follow the same levels: ParseOk and ParseReason for a document,
// EntryReason for a single entry, and the FeedEnvelope fixture for a signed envelope. The
// fixture's Open needs the signer and the key list to belong together.
constexpr int64_t kT = 1796000000;  // 2026-11-29
constexpr int64_t kDay = 86400;

// Parses a document that must be accepted. A failure is reported with the parser's reason, and the
// feed is still returned, so callers assert on sizes before they index into it.
Model::Feed ParseOk(const std::string& document)
{
    Model::Feed feed;
    std::string reason;
    EXPECT_TRUE(Model::Parse(document, feed, reason)) << reason;
    return feed;
}

// Parses a document that must be refused and returns the reason.
std::string ParseReason(const std::string& document)
{
    Model::Feed feed;
    std::string reason;
    EXPECT_FALSE(Model::Parse(document, feed, reason));
    // A refusal must leave no half-read feed behind. The case with an object for its messages has
    // a good sequence of 1, and even then the caller's feed stays at 0.
    EXPECT_EQ(feed.sequence, 0);
    return reason;
}

// The reason an entry is left out with, or "" when it is accepted.
std::string EntryReason(const std::string& entry)
{
    // The document has to parse even when its entry is bad, since a bad entry never refuses the
    // feed. The entry stands at position 1, which is why entries without a usable id are reported
    // as "message 1".
    const Model::Feed feed = ParseOk(Document(1, {entry}));
    return feed.leftOut.empty() ? std::string() : feed.leftOut[0];
}

// Puts the braces around a list of members, so that cases can be joined from pieces. The commas
// are up to the pieces.
std::string Obj(const std::string& members) { return "{" + members + "}"; }

// A valid type and time span, ending in a comma: another member has to follow it, or the entry is
// no longer JSON.
const std::string kWindow = "\"type\": \"news\", \"from\": \"2026-12-10T09:00+02:00\", "
                            "\"until\": \"2026-12-31T23:59+02:00\", ";
// The least text an entry can have, a Romanian title. It ends without a comma and so goes last.
const std::string kRo = "\"text\": {\"ro\": {\"title\": \"T\"}}";

}  // namespace

// Covers the accepted spellings of a time, with or without seconds and with Z or an offset, and
// the edges just past them.
TEST(FeedTime, FormsAndLimits)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t time;
        const char* date;
    };
    // The time is in seconds since 1970 in UTC, so the offset is taken off: 09:00+02:00 is 07:00
    // UTC, and 09:00-14:00 is 23:00 UTC, 16 hours or 57600 seconds later. One second before 1970
    // gives -1, a valid time, so success has to be read from the returned bool. 2000 is a leap
    // year and 1900 is not. An offset of 14 hours is accepted and 15 is refused, and nothing may
    // follow the zone, not even a space.
    const Case cases[] = {
        {"2026-12-10T09:00+02:00", true, 1796886000, "10.12.2026"},
        {"2024-02-29T09:00:30Z", true, 1709197230, "29.02.2024"},
        {"2026-12-10T09:00-14:00", true, 1796943600, "10.12.2026"},
        {"2000-02-29T00:00Z", true, 951782400, "29.02.2000"},
        {"1969-12-31T23:59:59Z", true, -1, "31.12.1969"},
        {"0000-03-01T00:00Z", true, -62162035200, "01.03.0000"},
        {"2026-12-10T09:00", false, 0, ""},
        {"2026-12-10t09:00Z", false, 0, ""},
        {"2026-02-29T09:00Z", false, 0, ""},
        {"1900-02-29T09:00Z", false, 0, ""},
        {"2026-12-10T09:00+15:00", false, 0, ""},
        {"2026-12-10T09:00+02:60", false, 0, ""},
        {"2026-12-10T24:00Z", false, 0, ""},
        {"2026-12-10T0x:00Z", false, 0, ""},
        {"2026-12-10T09-00Z", false, 0, ""},
        {"2026-12-10T09:60Z", false, 0, ""},
        {"2026-12-10T09:00:60Z", false, 0, ""},
        {"2026-13-10T09:00Z", false, 0, ""},
        {"2026-12-00T09:00Z", false, 0, ""},
        {"2026-12-10T09:00:30.5Z", false, 0, ""},
        {"2026-12-10T09:00Z ", false, 0, ""},
        {"2026-12-10T09:00ZZ", false, 0, ""},
        {"2026-12-10T09:00+0200", false, 0, ""},
        {"2026-12-10T09:00+02:00Z", false, 0, ""},
        {"2026-1a-10T09:00Z", false, 0, ""},
        {"+026-12-10T09:00Z", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        int64_t time = 0;
        std::string date;
        EXPECT_EQ(Model::ParseTime(c.text, time, date), c.ok) << c.text;
        // For refused texts the time and date in the table are fillers and are not compared.
        if (c.ok) {
            EXPECT_EQ(time, c.time) << c.text;
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// These faults refuse the whole document, whatever its entries hold.
TEST(FeedDocument, DocumentLevelRefusals)
{
    const std::string ok = Document(3, {});
    EXPECT_EQ(ParseOk(ok).sequence, 3);
    // A byte-order mark before the document is skipped.
    EXPECT_EQ(ParseOk("\xEF\xBB\xBF" + ok).sequence, 3);
    struct Case {
        std::string document;
        std::string reason;
    };
    const std::string kind = "\"kind\": \"kestrix-vantor-messages\"";
    // Each case breaks one thing and leaves the rest valid, so the reason can have one cause. The
    // bad UTF-8 and the lone surrogate sit in a member x that the feed has no use for, and still
    // refuse the document. Schema must be the integer 1, not 1.0 or "1". The largest sequence
    // tried is 2^64 - 1, which would turn into -1 in a signed 64-bit number.
    const Case cases[] = {
        {"", "not JSON"},
        {"[1]", "not JSON"},
        {"{\"schema\": 1,", "not JSON"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": 1, \"messages\": [], \"x\": \"\xC3\x28\""), "not JSON"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": 1, \"messages\": [], \"x\": \"\\ud800\""), "not JSON"},
        {Obj("\"schema\": 1.0, " + kind + ", \"sequence\": 1, \"messages\": []"), "not schema 1"},
        {Obj("\"schema\": \"1\", " + kind + ", \"sequence\": 1, \"messages\": []"), "not schema 1"},
        {Obj("\"schema\": 2, " + kind + ", \"sequence\": 1, \"messages\": []"), "not schema 1"},
        {Obj(kind + ", \"sequence\": 1, \"messages\": []"), "not schema 1"},
        {Obj("\"schema\": 1, \"kind\": \"kestrix-vantor-news\", \"sequence\": 1, \"messages\": []"),
         "kind is not kestrix-vantor-messages"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": 0, \"messages\": []"), "no sequence"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": -4, \"messages\": []"), "no sequence"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": 18446744073709551615, \"messages\": []"), "no sequence"},
        {Obj("\"schema\": 1, " + kind + ", \"sequence\": 1, \"messages\": {}"), "no messages list"},
        // The first of a repeated member counts.
        {Obj("\"schema\": 2, \"schema\": 1, " + kind + ", \"sequence\": 1, \"messages\": []"), "not schema 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseReason(c.document), c.reason) << c.document;

    // Sizes are tested before parsing: 65536 bytes are read, one more is not.
    std::string padded = ok;
    // The spaces go in before the last character, where JSON allows them, so the size is the one
    // thing that changes.
    padded.insert(padded.size() - 1, std::string(65536 - ok.size(), ' '));
    ASSERT_EQ(padded.size(), 65536u);
    EXPECT_EQ(ParseOk(padded).sequence, 3);
    // A trailing space is legal JSON too, so this refusal can come only from the size limit.
    EXPECT_EQ(ParseReason(padded + " "), "over 64 KB");
    // Deep nesting is refused without exhausting the stack.
    EXPECT_EQ(ParseReason(std::string(30000, '[') + std::string(30000, ']')), "not JSON");
}

// Of 25 entries the first 20 are looked at. Three of those are refused, at positions 3, 5 and 6,
// which leaves 17.
TEST(FeedDocument, EntriesLeftOutOneByOne)
{
    std::vector<std::string> entries;
    for (int i = 1; i <= 25; ++i)
        entries.push_back(i == 21 ? "not even an object" : Entry("m" + std::to_string(i), kT, kT + kDay));
    // The index counts from 0 and the reported position from 1.
    entries[2] = "{\"type\": \"news\"}";      // position 3: no id
    entries[4] = Entry("m2", kT, kT + kDay);  // the id of entry 2 again
    entries[5] = Entry("Caps", kT, kT + kDay);
    // This takes the place of the words the loop put there, which are not JSON and would spoil the
    // document around them.
    entries[20] = "7";  // position 21 is never looked at
    const Model::Feed feed = ParseOk(Document(9, entries));
    ASSERT_EQ(feed.messages.size(), 17u);
    EXPECT_EQ(feed.messages[0].id, "m1");
    // The first entry with an id keeps it; the later one with the same id is left out.
    EXPECT_EQ(feed.messages[1].id, "m2");
    // Accepted entries close up, so m4 follows m2 and an index here is not a position in the feed.
    EXPECT_EQ(feed.messages[2].id, "m4");
    EXPECT_EQ(feed.leftOut, (std::vector<std::string>{
                                "message 3: no id",
                                "m2: the id is used twice",
                                "Caps: id must be 1-40 of a-z, 0-9 and -",
                                "messages 21 to 25: over 20 in the feed",
                            }));
    // The count is of entries, not of lines: three refused singly and five over the limit make 8,
    // while leftOut has four lines.
    EXPECT_EQ(feed.leftOutCount, 8u);
    // One entry over the limit keeps the line of its own.
    entries.resize(21);
    EXPECT_EQ(ParseOk(Document(9, entries)).leftOut.back(), "message 21: over 20 in the feed");
    // A refused id is quoted as outside text.
    EXPECT_EQ(EntryReason(Obj("\"id\": \"a\\nb\xE2\x80\xA8\", " + kWindow + "\"text\": {\"ro\": {\"title\": \"T\"}}")),
              "a?b?: id must be 1-40 of a-z, 0-9 and -");
    // An empty list is a valid feed.
    EXPECT_TRUE(ParseOk(Document(1, {})).messages.empty());
}

// Each rule for an entry is broken on its own, with accepted entries at the edges of the limits.
TEST(FeedDocument, EntryRules)
{
    const std::string id = "\"id\": \"a-1\", ";
    struct Case {
        std::string entry;
        std::string leftOut;  // "" accepted
    };
    // The time limits are tested at their edges: 11:00+02:00 equals 09:00Z, so until is not after
    // from, and 2024 lasts exactly 366 days, where one second more is refused. An id may have 40
    // characters but not 41. A quoted value is cut after 200 characters and ends in an ellipsis.
    // 4294967326 is 2^32 + 30 and would pass for version 30 if it were cut down to 32 bits.
    const Case cases[] = {
        {Obj(id + kWindow + kRo), ""},
        {Obj("\"id\": 7, " + kWindow + kRo), "message 1: no id"},
        {Obj("\"id\": \"\", " + kWindow + kRo), "message 1: id must be 1-40 of a-z, 0-9 and -"},
        {Obj("\"id\": \"" + std::string(41, 'a') + "\", " + kWindow + kRo),
         std::string(41, 'a') + ": id must be 1-40 of a-z, 0-9 and -"},
        {Obj("\"id\": \"" + std::string(40, 'a') + "\", " + kWindow + kRo), ""},
        {Obj("\"id\": \"a\\u0000b\", " + kWindow + kRo), "a?b: id must be 1-40 of a-z, 0-9 and -"},
        {Obj(id + "\"type\": \"News\", \"from\": \"2026-12-10T09:00Z\", \"until\": \"2026-12-11T09:00Z\", " + kRo),
         "a-1: unknown type"},
        {Obj(id + kWindow + "\"priority\": 2, " + kRo), "a-1: unknown priority"},
        {Obj(id + kWindow + "\"priority\": \"urgent\", " + kRo), "a-1: unknown priority \"urgent\""},
        {Obj(id + kWindow + "\"priority\": \"" + std::string(300, 'u') + "\", " + kRo),
         "a-1: unknown priority \"" + std::string(200, 'u') + "\xE2\x80\xA6\""},
        {Obj(id + "\"type\": \"offer\", \"from\": \"2026-12-10\", \"until\": \"2026-12-11T09:00Z\", " + kRo),
         "a-1: from is not a time like 2026-12-10T09:00+02:00"},
        {Obj(id + "\"type\": \"offer\", \"from\": \"2026-12-10T09:00Z\", \"until\": 5, " + kRo),
         "a-1: until is not a time like 2026-12-31T23:59+02:00"},
        {Obj(id + "\"type\": \"course\", \"from\": \"2026-12-10T09:00Z\", \"until\": \"2026-12-10T11:00+02:00\", " +
             kRo),
         "a-1: until is not after from"},
        {Obj(id + "\"type\": \"course\", \"from\": \"2024-01-01T00:00Z\", \"until\": \"2025-01-01T00:00Z\", " + kRo),
         ""},  // exactly 366 days, a leap year
        {Obj(id + "\"type\": \"course\", \"from\": \"2024-01-01T00:00Z\", \"until\": \"2025-01-01T00:00:01Z\", " + kRo),
         "a-1: until is more than a year after from"},
        {Obj(id + kWindow + "\"audience\": [], " + kRo), "a-1: audience is not an object"},
        {Obj(id + kWindow + "\"audience\": {\"tools\": \"Pavox\"}, " + kRo), "a-1: tools is not a list of names"},
        {Obj(id + kWindow + "\"audience\": {\"tools\": [\"pavox\"]}, " + kRo), "a-1: unknown tool \"pavox\""},
        {Obj(id + kWindow + "\"audience\": {\"tools\": [\"Pa\\nvox\"]}, " + kRo), "a-1: unknown tool \"Pa?vox\""},
        {Obj(id + kWindow + "\"audience\": {\"archicad\": 30}, " + kRo), "a-1: archicad is not a list"},
        {Obj(id + kWindow + "\"audience\": {\"archicad\": [\"30\"]}, " + kRo),
         "a-1: archicad is not a list of numbers"},
        {Obj(id + kWindow + "\"audience\": {\"archicad\": [4294967326]}, " + kRo),
         "a-1: archicad is not a list of numbers"},
        {Obj(id + kWindow + "\"audience\": {\"os\": [\"macOS\", \"Linux\"]}, " + kRo), "a-1: unknown os \"Linux\""},
        {Obj(id + kWindow + "\"audience\": {\"os\": [1]}, " + kRo), "a-1: os is not a list"},
        {Obj(id + kWindow + "\"audience\": {\"versions\": 1}, " + kRo), "a-1: versions is not an object"},
        {Obj(id + kWindow + "\"audience\": {\"versions\": {\"min\": \"1.2\"}}, " + kRo),
         "a-1: versions.min is not a version"},
        {Obj(id + kWindow + "\"audience\": {\"versions\": {\"below\": 2}}, " + kRo),
         "a-1: versions.below is not a version"},
        {Obj(id + kWindow + "\"audience\": {\"languages\": [\"de\"]}, " + kRo), "a-1: unknown language \"de\""},
        {Obj(id + kWindow + "\"audience\": {\"languages\": \"ro\"}, " + kRo), "a-1: languages is not a list"},
        {Obj(id + kWindow + "\"link\": 5, " + kRo), "a-1: link is not text"},
        {Obj(id + kWindow + "\"text\": {\"hu\": {\"title\": \"T\"}}"), "a-1: no Romanian text"},
        {Obj(id + kWindow + "\"text\": \"T\""), "a-1: no Romanian text"},
        {Obj(id + kWindow + "\"text\": {\"ro\": {\"title\": \"T\"}, \"en\": {\"title\": \"A\\nB\"}}"),
         "a-1: en text: line break in the title"},
        {Obj(id + kWindow + "\"text\": {\"ro\": {}}"), "a-1: ro text: no title"},
    };
    // Each entry is parsed in a document of its own, so sharing the id a-1 does not make it a
    // duplicate.
    for (const Case& c : cases)
        EXPECT_EQ(EntryReason(c.entry), c.leftOut) << c.entry;
}

// Members come in mixed order and some are repeated, to show that the order does not matter and
// the first of a repeated member wins.
TEST(FeedDocument, AcceptedEntryCarriesItsFields)
{
    const std::string entry =
        Obj("\"id\": \"x1\", \"type\": \"maintenance\", \"priority\": \"important\", "
            "\"from\": \"2026-12-10T09:00+02:00\", \"until\": \"2026-12-31T23:59+02:00\", "
            "\"audience\": {\"tools\": [\"Terrivo\", \"Skribo\"], \"archicad\": [29, 30], \"os\": [\"macOS\"], "
            "\"versions\": {\"min\": \"1.0.0.0\", \"below\": \"2.0.0.0\"}, \"languages\": [\"hu\", \"en\"]}, "
            "\"link\": \"https://www.kestrix.com/x\", "
            "\"text\": {\"en\": {\"title\": \"E\", \"button\": \"Go\"}, \"ro\": {\"title\": \"R\", \"body\": \"b\", "
            "\"button\": \"Du-te\", \"title\": \"ignored\"}, \"de\": 5}, \"id\": \"ignored\"");
    const Model::Feed feed = ParseOk(Document(2, {entry}));
    ASSERT_EQ(feed.messages.size(), 1u);
    const Model::Message& m = feed.messages[0];
    EXPECT_EQ(m.id, "x1");
    EXPECT_EQ(m.type, Model::kMaintenance);
    EXPECT_TRUE(m.important);
    EXPECT_EQ(m.from, 1796886000);
    // The date is kept as text for display, beside the time in seconds.
    EXPECT_EQ(m.fromDate, "10.12.2026");
    EXPECT_EQ(m.tools, (std::vector<std::string>{"Terrivo", "Skribo"}));
    EXPECT_EQ(m.archicad, (std::vector<int>{29, 30}));
    EXPECT_EQ(m.os, std::vector<std::string>{"macOS"});
    EXPECT_EQ(m.versionMin, "1.0.0.0");
    EXPECT_EQ(m.versionBelow, "2.0.0.0");
    EXPECT_EQ(m.languages, (std::vector<std::string>{"hu", "en"}));
    EXPECT_EQ(m.link, "https://www.kestrix.com/x");
    // The German text is a number, not an object, and is passed over without refusing the entry.
    // An unknown language in the audience does refuse it.
    ASSERT_EQ(m.texts.size(), 2u);
    // The ro object has a second title, "ignored", which must not replace the first.
    EXPECT_EQ(m.texts.at("ro").title, "R");
    EXPECT_EQ(m.texts.at("ro").body, "b");
    EXPECT_EQ(m.texts.at("ro").button, "Du-te");
    EXPECT_EQ(m.texts.at("en").button, "Go");
}

// A link that is refused is emptied and noted, and the entry stays.
TEST(FeedDocument, RefusedLinkKeepsTheEntryWithoutAButton)
{
    // One link is http where https is needed, the other is present but empty; both count as
    // refused.
    for (const std::string link : {"http://www.kestrix.com/x", ""}) {
        const std::string entry = Obj("\"id\": \"l1\", " + kWindow + "\"link\": \"" + link +
                                      "\", \"text\": {\"ro\": {\"title\": \"T\", \"button\": \"\"}}");
        const Model::Feed feed = ParseOk(Document(1, {entry}));
        ASSERT_EQ(feed.messages.size(), 1u) << link;
        EXPECT_EQ(feed.messages[0].link, "");
        // The empty button text is accepted here because no link is left that would need it.
        EXPECT_EQ(feed.messages[0].texts.at("ro").button, "");
        EXPECT_EQ(feed.notes, std::vector<std::string>{"l1: link refused, shown without a button"});
        EXPECT_TRUE(feed.leftOut.empty());
    }
    // An allowed link needs its button text.
    const std::string entry = Obj("\"id\": \"l2\", " + kWindow +
                                  "\"link\": \"https://www.kestrix.com/\", \"text\": {\"ro\": {\"title\": \"T\"}}");
    // An allowed link without a button text costs the whole entry, where a refused link does not.
    EXPECT_EQ(EntryReason(entry), "l2: ro text: a link needs a button text of 1-24 characters");
}

// Holds a signer and the results of the last Open. The test framework builds a new fixture for
// each test, so nothing carries over between them.
class FeedEnvelope : public testing::Test {
protected:
    // The one key known to these tests, under the id m1. It has to come from signer_, or no
    // envelope made by that signer would verify.
    std::vector<Model::SigningKey> Keys() const { return {{"m1", signer_.PublicBase64()}}; }

    // Opens an envelope with the real verifier and returns "" or the reason for refusal. The
    // argument highest is the largest sequence already seen; a feed below it is refused, an equal
    // one is not.
    std::string Open(const std::string& envelope, int64_t highest = 0)
    {
        // Several opens share one fixture, so the old results are cleared first and cannot pass
        // for those of this call.
        feed_ = Model::Feed();
        keyId_.clear();
        return Model::OpenSigned(envelope, Keys(), Core::MessageSignature::Verify, highest, feed_, keyId_);
    }

    kxvtest::FeedSigner signer_;
    Model::Feed feed_;
    std::string keyId_;
};

TEST_F(FeedEnvelope, SignedFeedOpens)
{
    const std::string document = Document(7, {Entry("a", kT, kT + kDay)});
    EXPECT_EQ(Open(signer_.Envelope(document)), "");
    EXPECT_EQ(keyId_, "m1");
    EXPECT_EQ(feed_.sequence, 7);
    ASSERT_EQ(feed_.messages.size(), 1u);
    // The same sequence again is accepted; a byte-order mark before the envelope is skipped.
    EXPECT_EQ(Open("\xEF\xBB\xBF" + signer_.Envelope(document), 7), "");
    // The signature covers the document as sent, byte-order mark included.
    EXPECT_EQ(Open(signer_.Envelope("\xEF\xBB\xBF" + document)), "");
}

// The cases follow the order of the checks: form, key, encoding, signature, then the signed feed
// itself.
TEST_F(FeedEnvelope, EveryRefusal)
{
    const std::string document = Document(7, {});
    // Made for the untouched document and reused below with a changed one.
    const std::string signature = signer_.Sign(document);
    std::string tampered = document;
    // One digit changes and the length stays the same, so only the signature can tell the two
    // apart.
    tampered.replace(tampered.find("7"), 1, "8");
    struct Case {
        const char* name;
        std::string envelope;
        std::string reason;
    };
    // The case with neither feed nor signature reports the feed, which is checked first. Reasons
    // that begin "the signed feed" come from parsing the document after its signature has matched.
    // The oversized document grows by a third in base64, to somewhat over 87000 characters, and so
    // passes the envelope's own limit of 98304 and meets the 64 KB limit inside.
    const Case cases[] = {
        {"not JSON", "{\"keyId\": \"m1\",", "not JSON"},
        {"array", "[]", "not JSON"},
        {"no key id", "{\"feed\": \"\", \"signature\": \"\"}", "not signed (no keyId)"},
        {"key id not text", "{\"keyId\": 1, \"feed\": \"\", \"signature\": \"\"}", "not signed (no keyId)"},
        {"feed and signature missing", "{\"keyId\": \"m1\"}", "not signed (no feed)"},
        {"no signature", "{\"keyId\": \"m1\", \"feed\": \"\"}", "not signed (no signature)"},
        {"unknown key", kxvtest::EnvelopeOf("m2", document, signature), "key \"m2\" is not one of this build's keys"},
        {"feed not base64", "{\"keyId\": \"m1\", \"feed\": \"e30*\", \"signature\": \"AA==\"}",
         "feed or signature is not base64"},
        {"signature not base64", "{\"keyId\": \"m1\", \"feed\": \"e30=\", \"signature\": \"A\"}",
         "feed or signature is not base64"},
        {"another document", kxvtest::EnvelopeOf("m1", tampered, signature), "the signature does not match (key m1)"},
        {"raw signature", kxvtest::EnvelopeOf("m1", document, signature.substr(signature.size() - 64)),
         "the signature does not match (key m1)"},
        {"signed, not JSON", signer_.Envelope("{\"schema\": "), "the signed feed: not JSON"},
        {"signed, schema 2", signer_.Envelope("{\"schema\": 2}"), "the signed feed: not schema 1"},
        {"signed, too large", signer_.Envelope(document + std::string(65536, ' ')), "the signed feed: over 64 KB"},
        {"older", signer_.Envelope(Document(5, {})), "an older feed (sequence 5, already seen 6)"},
    };
    // With 6 as the highest sequence seen, the document's 7 is new enough, and just the case with
    // sequence 5 counts as older.
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.envelope, 6), c.reason) << c.name;

    // A key that is not a 65-byte point, and a missing verifier.
    std::string bytes;
    std::string keyId;
    const std::string envelope = signer_.Envelope(document);
    // Four base64 characters make three bytes, far from a 65-byte point. OpenEnvelope takes no
    // feed and no highest sequence: it stops at the signature and hands out the signed bytes.
    EXPECT_EQ(Model::OpenEnvelope(envelope, {{"m1", "AAAA"}}, Core::MessageSignature::Verify, bytes, keyId),
              "key m1 is not set in this build");
    // A key that does not decode gives the same reason as one of the wrong length.
    EXPECT_EQ(Model::OpenEnvelope(envelope, {{"m1", "not base64!"}}, Core::MessageSignature::Verify, bytes, keyId),
              "key m1 is not set in this build");
    // Without a verifier the envelope must be refused, never passed unchecked.
    EXPECT_EQ(Model::OpenEnvelope(envelope, Keys(), Model::Verifier(), bytes, keyId),
              "the signature does not match (key m1)");
    // With a repeated key id the last one counts.
    EXPECT_EQ(Model::OpenEnvelope(envelope, {{"m1", "AAAA"}, {"m1", signer_.PublicBase64()}},
                                  Core::MessageSignature::Verify, bytes, keyId),
              "");
}

// The envelope may have 96 * 1024 = 98304 bytes, more than the document's 65536, since base64
// turns 3 bytes into 4 characters.
TEST_F(FeedEnvelope, SizeLimitIsTestedFirst)
{
    const std::string envelope = signer_.Envelope(Document(1, {}));
    std::string padded = envelope;
    // The spaces land outside the signed text, so the signature still matches.
    padded.insert(padded.size() - 1, std::string(98304 - envelope.size(), ' '));
    ASSERT_EQ(padded.size(), 98304u);
    EXPECT_EQ(Open(padded), "");
    EXPECT_EQ(Open(padded + " "), "over 96 KB");
}

// Stands apart from the fixture, so it tests the verifier without this file's keys and envelopes.
TEST(FeedSignature, SelfTestPasses) { EXPECT_TRUE(Core::MessageSignature::SelfTest()); }
