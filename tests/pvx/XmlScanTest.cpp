// The XML tokenizer, attribute lookup, references and escaping.
#include <gtest/gtest.h>

#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {
namespace {

// Checks the XML tokenizer by scanning short texts and comparing its parallel arrays: tokens,
// match and parent share one index per token, and Name and Attr take that index too. The flag
// given to Scan turns tag pairing on, so tests that concern only tokenizing or attributes pass
// false and cannot fail over an unclosed tag. Kinds reduces a scan to its sequence of token kinds,
// which one comparison can check. The later tests cover the free functions that decode references,
// escape text and decode UTF-8.
std::vector<int> Kinds(const Scan& scan)
{
    std::vector<int> kinds;
    for (const Token& t : scan.tokens)
        kinds.push_back(t.kind);
    return kinds;
}

TEST(XmlScan, PairsTagsAndRecordsParents)
{
    const std::string text = "<a x=\"1\"><b/></a>";
    const Scan scan(text, true);
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(Kinds(scan), (std::vector<int>{Token::Open, Token::Empty, Token::Close}));
    // Token 0 is <a>, 1 is <b/> and 2 is </a>. Open and close tags point at each other, while an
    // empty element has no partner and holds kNone.
    EXPECT_EQ(scan.match, (std::vector<size_t>{2, kNone, 0}));
    // Only <b/> lies inside an element. A closing tag has the same parent as its opening tag, here
    // none, not the element it closes.
    EXPECT_EQ(scan.parent, (std::vector<size_t>{kNone, 0, kNone}));
    EXPECT_EQ(scan.Name(0), "a");
    EXPECT_EQ(scan.tokens.back().end, text.size());
}

TEST(XmlScan, PairingErrors)
{
    // </a> arrives while <b> is still the innermost open tag, which is an error only when tags are
    // paired. Without pairing, match still has one entry for each of the three tokens.
    const std::string crossed = "<a><b></a>";
    EXPECT_FALSE(Scan(crossed, true).ok);
    const Scan unpaired(crossed, false);
    EXPECT_TRUE(unpaired.ok);
    EXPECT_EQ(unpaired.match, std::vector<size_t>(3, kNone));
    EXPECT_FALSE(IsWellFormed("<a>"));
    EXPECT_FALSE(IsWellFormed("</a>"));
    EXPECT_TRUE(IsWellFormed(""));
    EXPECT_TRUE(Scan("", true).tokens.empty());
}

TEST(XmlScan, TagForms)
{
    const std::string quoted = "<a t='x>y'>z</a>";
    const Scan q(quoted, true);
    ASSERT_TRUE(q.ok);
    // The ">" at offset 7 lies inside the quoted value, so the tag runs on to the one at offset
    // 10, and end is one past it.
    EXPECT_EQ(q.tokens[0].end, 11u);
    for (const std::string text : {"<b/>", "<b />"})
        EXPECT_EQ(Scan(text, false).tokens[0].kind, Token::Empty) << text;
    // The slash after "<" decides the kind, even with another before ">".
    EXPECT_EQ(Scan("</c/>", false).tokens[0].kind, Token::Close);
    const std::string decl = "<?xml version=\"1.0\"?><!DOCTYPE d><d/>";
    EXPECT_EQ(Kinds(Scan(decl, true)), (std::vector<int>{Token::Other, Token::Other, Token::Empty}));
}

TEST(XmlScan, StopsAtTheFirstError)
{
    struct Case {
        std::string text;
        // Tokens completed before the error stay in the scan, and the broken one adds none: "ab<
        // c" keeps the text "ab", "<a" keeps nothing.
        size_t tokensKept;
    };
    const Case cases[] = {
        {"ab< c", 1},          // bare "<" before a blank: empty name
        {"<a><!-- open", 1},   // comment without its end
        {"<a><![CDATA[x", 1},  // CDATA without its end
        {"x<", 1},             // "<" as the last byte
        {"<a", 0},             // name runs into the end
        {"<a b='>", 0},        // tag runs into the end
        {"<>", 0},
    };
    for (const Case& c : cases) {
        // Pairing is off so that the unclosed <a> in some cases cannot be what makes the scan
        // fail.
        const Scan scan(c.text, false);
        EXPECT_FALSE(scan.ok) << c.text;
        EXPECT_EQ(scan.tokens.size(), c.tokensKept) << c.text;
    }
}

TEST(XmlScan, AttrFindsWholeNamesOnly)
{
    const std::string text = "<w:bookmarkStart w:id=\"3\" w:name = 'A &amp; B'/>";
    const Scan scan(text, false);
    EXPECT_EQ(scan.Attr(0, "w:name"), "A & B");
    // "name" and "id" are only the tails of prefixed names, so neither matches. A missing
    // attribute gives an empty string.
    EXPECT_EQ(scan.Attr(0, "name"), "");
    EXPECT_EQ(scan.Attr(0, "id"), "");
    EXPECT_EQ(scan.Attr(0, "w:id"), "3");
    const std::string unclosed = "<x a=\"1/>";
    EXPECT_EQ(Scan(unclosed + "\">", false).Attr(0, "a"), "1/>");
    // "ab" begins with the wanted name, so the lookup has to pass over it and go on to the second
    // attribute.
    const std::string prefixOnly = "<x ab=\"1\" a=\"2\"/>";
    EXPECT_EQ(Scan(prefixOnly, false).Attr(0, "a"), "2");
}

TEST(XmlScan, Unescape)
{
    // What is no valid reference stays byte for byte, with no partial decoding: "&#x3g;" does not
    // become "3". The characters g, G and ":" come right after f, F and "9" in ASCII, so they test
    // the ends of the digit ranges. Decoding runs once, which is why "&amp;lt;" ends as "&lt;".
    const std::pair<std::string, std::string> cases[] = {
        {"a & b", "a & b"},
        {"&nbsp;", "&nbsp;"},
        {"&#233;", "\xC3\xA9"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#X41;&lt;&gt;&amp;&quot;&apos;", "A<>&\"'"},
        {"&#x30;&#xe9;&#x9;", "0\xC3\xA9\t"},  // digits, small and capital hexadecimal letters
        {"&#x3g;&#xG0;&#x:;&#12a;", "&#x3g;&#xG0;&#x:;&#12a;"},
        {"&abcdefghij;", "&abcdefghij;"},  // ";" 11 bytes after "&"
        {"&amp;lt;", "&lt;"},
        {"&;&#;&#x;", "&;&#;&#x;"},
        {"&#0;&#xD800;&#x110000;", "&#0;&#xD800;&#x110000;"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Unescape(in), out) << in;
}

TEST(XmlScan, Escaping)
{
    EXPECT_EQ(TextEscape("<>&\"'"), "&lt;&gt;&amp;\"'");
    // The apostrophe stays as it is, so the result fits an attribute value in double quotes only.
    EXPECT_EQ(AttrEscape("<>&\"'"), "&lt;&gt;&amp;&quot;'");
}

TEST(XmlScan, DecodeUtf8)
{
    size_t length = 0;
    // A lead byte with its continuation missing comes back as its own value with length 1, so a
    // caller stepping by length still moves on.
    EXPECT_EQ(DecodeUtf8("a\xC3", 1, length), 0xC3u);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(DecodeUtf8("\xC3\xA9", 0, length), 0xE9u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(DecodeUtf8("\xE2\x80\x91", 0, length), 0x2011u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80", 0, length), 0x1F600u);
    EXPECT_EQ(length, 4u);
    // The first and last lead byte of each length.
    for (const auto& [text, cp] : std::vector<std::pair<std::string, unsigned>>{{"\xC2\x80", 0x80},
                                                                                {"\xDF\xBF", 0x7FF},
                                                                                {"\xE0\xA4\xB9", 0x939},
                                                                                {"\xEF\xBF\xBD", 0xFFFD},
                                                                                {"\xF4\x8F\xBF\xBF", 0x10FFFF}}) {
        EXPECT_EQ(DecodeUtf8(text, 0, length), cp) << cp;
        EXPECT_EQ(length, text.size()) << cp;
    }
    EXPECT_EQ(DecodeUtf8("\xFF", 0, length), 0xFFu);
    EXPECT_EQ(length, 1u);
}

}  // namespace
}  // namespace Pvx::DocxXml
