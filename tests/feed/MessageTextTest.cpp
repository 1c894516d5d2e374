// Message texts (invisible and direction-changing characters out, sizes in
// code points) and the link rules.
#include <gtest/gtest.h>

#include "core/MessageFeed.h"
#include "core/MessageText.h"

namespace {

namespace Model = Core::MessagesModel;

std::string Repeat(const std::string& unit, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

// ParseText over a JSON text object; the reason, and the text on success.
std::string Read(const std::string& json, bool hasLink, Model::Text* text = nullptr)
{
    rapidjson::Document doc;
    // Validates UTF-8 while parsing, as the feed's own reader does, so ParseText is tested on the
    // kind of values it gets there.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    EXPECT_FALSE(doc.HasParseError()) << json;
    Model::Text out;
    // An empty reason means the text was accepted.
    const std::string reason = Model::ParseText(doc, hasLink, out);
    if (text != nullptr)
        *text = out;
    return reason;
}

}  // namespace

TEST(MessageText, CleanRemovesInvisibleAndDirectionCharacters)
{
    struct Case {
        std::string in;
        bool keepLineFeeds;
        std::string out;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xAE"
    // joined to "def" would be read as one oversized escape. The C0 case gives its length, 13
    // bytes, because it holds a NUL that would otherwise end the string early. With keepLineFeeds
    // the line feed stays while the carriage return still goes, so "\r\n" becomes "\n".
    const Case cases[] = {
        {"abc\xE2\x80\xAE"
         "def",
         false, "abcdef"},  // right-to-left override
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
         "x",
         false, "x"},  // embeddings and pop
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9"
         "x",
         false, "x"},  // isolates
        {"a\xE2\x80\x8E"
         "b\xE2\x80\x8F"
         "c",
         false, "abc"},                                             // marks
        {"\xEF\xBB\xBFzero\xEF\xBB\xBF", false, "zero"},            // zero-width no-break space
        {"zero\xE2\x80\x8Bwidth", false, "zero\xE2\x80\x8Bwidth"},  // zero-width space stays
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         false, "abc"},                                                        // line and paragraph separators
        {std::string("t\tab\r\n\0x\x7F\xC2\x85\xC2\x9F", 13), false, "tabx"},  // C0, DEL, C1
        {"one\r\ntwo\nthree", true, "one\ntwo\nthree"},
        {" \xC5\x9E"
         "ir \xF0\x9F\x98\x80 ",
         false,
         " \xC5\x9E"
         "ir \xF0\x9F\x98\x80 "},  // kept, blanks too
        {"\xED\xA0\x80"
         "x",
         false, "x"},                   // an encoded surrogate
        {"cut\xE2\x80", false, "cut"},  // a sequence cut at the end is never read past
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model::Clean(c.in, c.keepLineFeeds), c.out) << c.in;
    // One character each of one, two, three and four bytes: ten bytes, four code points.
    EXPECT_EQ(Model::CodePoints("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
}

// Limits apply to the cleaned text and count code points, not bytes. The cases sit on both sides
// of each limit.
TEST(MessageText, TitleBodyAndButtonLimits)
{
    const std::string two = "\xC8\x9B";  // ț, two bytes
    struct Case {
        std::string json;
        bool hasLink;
        std::string reason;
    };
    const Case cases[] = {
        {"{\"title\": \"" + Repeat(two, 70) + "\"}", false, ""},
        {"{\"title\": \"" + Repeat(two, 71) + "\"}", false, "title empty or over 70 characters"},
        {"{\"title\": \"" + Repeat("x", 10000) + "\"}", false, "title empty or over 70 characters"},
        {"{\"title\": \"\\t\"}", false, "title empty or over 70 characters"},
        {"{\"title\": \"\\u202e\\u200f\"}", false, "title empty or over 70 characters"},
        {"{\"title\": \"" + Repeat("\\u202e", 80) + "ok\"}", false, ""},
        {"{\"title\": \"a\\nb\"}", false, "line break in the title"},
        {"{\"title\": \"a\\rb\"}", false, ""},
        {"{\"title\": 5}", false, "no title"},
        {"{\"body\": \"b\"}", false, "no title"},
        {"[\"title\"]", false, "no title"},
        {"{\"title\": \"t\", \"body\": 1}", false, "body is not text"},
        {"{\"title\": \"t\", \"button\": false}", false, "button is not text"},
        {"{\"title\": \"t\", \"button\": \"a\\nb\"}", false, "line break in the button"},
        {"{\"title\": \"t\", \"body\": \"" + Repeat(two, 400) + "\"}", false, ""},
        {"{\"title\": \"t\", \"body\": \"" + Repeat("b", 401) + "\"}", false, "body over 400 characters"},
        {"{\"title\": \"t\", \"body\": \"1\\n2\\n3\\n4\\n5\"}", false, ""},
        {"{\"title\": \"t\", \"body\": \"1\\n2\\n3\\n4\\n5\\n6\"}", false, "more than 4 line breaks in the body"},
        {"{\"title\": \"t\", \"body\": \"1\\r\\n2\\r\\n3\\r\\n4\\r\\n5\"}", false, ""},
        {"{\"title\": \"t\", \"body\": \"1\\u2028\\u2028\\u2028\\u2028\\u2028\\n2\"}", false, ""},
        {"{\"title\": \"t\"}", true, "a link needs a button text of 1-24 characters"},
        {"{\"title\": \"t\", \"button\": \"\\u200e\"}", true, "a link needs a button text of 1-24 characters"},
        {"{\"title\": \"t\", \"button\": \"" + Repeat(two, 24) + "\"}", true, ""},
        {"{\"title\": \"t\", \"button\": \"" + Repeat("b", 25) + "\"}", true,
         "a link needs a button text of 1-24 characters"},
        {"{\"title\": \"t\", \"button\": \"" + Repeat("b", 25) + "\"}", false, ""},
    };
    // The print is cut at 120 bytes because one title is 10000 characters long.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.json, c.hasLink), c.reason) << c.json.substr(0, 120);

    Model::Text text;
    EXPECT_EQ(Read("{\"title\": \"ab\\u202ecd\", \"body\": \"x\\r\\ny\", \"button\": \"Go\"}", false, &text), "");
    EXPECT_EQ(text.title, "abcd");
    EXPECT_EQ(text.body, "x\ny");
    EXPECT_EQ(text.button, "");  // no link: the button is dropped
    // Cleaning does not trim: the direction mark goes and the blanks around it stay.
    EXPECT_EQ(Read("{\"title\": \"t\", \"button\": \" Go\\u202e \"}", true, &text), "");
    EXPECT_EQ(text.button, " Go ");
}

TEST(MessageText, InvalidUtf8NeverReachesTheTexts)
{
    // The document is read with UTF-8 validation, so a broken title refuses the feed.
    const std::string document = "{\"schema\": 1, \"kind\": \"kestrix-vantor-messages\", \"sequence\": 1, "
                                 "\"messages\": [{\"id\": \"a\", \"type\": \"news\", \"from\": \"2026-12-10T09:00Z\", "
                                 "\"until\": \"2026-12-11T09:00Z\", \"text\": {\"ro\": {\"title\": \"\xFF\xFE\"}}}]}";
    Model::Feed feed;
    std::string reason;
    EXPECT_FALSE(Model::Parse(document, feed, reason));
    // The same reason as for malformed JSON: parsing fails on the bytes FF FE, which never occur
    // in UTF-8, before the title is looked at as a field.
    EXPECT_EQ(reason, "not JSON");
}

TEST(MessageText, LinkRules)
{
    // Stops the test here if the list changes size, because entries 0 and 2 are indexed below.
    ASSERT_EQ(Model::AllowedLinkHosts().size(), 3u);
    const std::string host = Model::AllowedLinkHosts()[0];
    std::string upper = host;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string base = "https://" + host;
    struct Case {
        std::string link;
        bool allowed;
    };
    // The scheme must be lower-case https, while the host is compared without regard to case. The
    // host must match whole: a port, a user name, a trailing dot or a longer name ending in
    // another domain is refused. The path takes no blank, backslash or non-ASCII byte. The length
    // limit is 300 bytes: base, a slash and 300 - base.size() - 1 letters make exactly 300, one
    // more is refused. In the query, names such as uid are refused whatever their case, and so is
    // a name containing '%', '+' or ':', which could spell one in another form. Empty names and
    // empty pairs pass.
    const Case cases[] = {
        {base + "/courses/lumeno", true},
        {base, true},
        {"https://" + upper + "/Path", true},
        {"https://" + Model::AllowedLinkHosts()[2] + "/x", true},
        {"http://" + host + "/x", false},
        {"HTTPS://" + host + "/x", false},
        {"javascript:alert(1)", false},
        {"https://javascript:alert(1)", false},
        {base + ":443/x", false},
        {"https://user@" + host + "/x", false},
        {base + "./x", false},
        {"https:///x", false},
        {"https://evil.example/" + host, false},
        {"https://" + host + ".evil.example/x", false},
        {base + "/a b", false},
        {base + "/a\\b", false},
        {base + "/\xC3\xA9", false},
        {base + "/" + std::string(300 - base.size() - 1, 'a'), true},
        {base + "/" + std::string(300 - base.size(), 'a'), false},
        {"", false},
        {base + "/?utm_source=feed&ref.page=2&&x", true},
        {base + "/?UID=7", false},
        {base + "/?a=1&Email=x@y", false},
        {base + "/?gsid=1", false},
        {base + "/?device", false},
        {base + "/?u%69d=7", false},
        {base + "/?a+b=1", false},
        {base + "/?a:b=1", false},
        {base + "/?=x", true},
        {base + "/#frag?uid=7", false},  // a '#' before the '?' protects nothing
        {base + "/?ok=1#uid=7", true},   // the fragment is not part of the query
        {base + "?x=1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model::LinkAllowed(c.link), c.allowed) << c.link;
}
