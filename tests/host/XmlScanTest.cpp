// The package XML reader: the same events whatever the piece sizes, and
// malformed text refused.
#include "xl/XmlScan.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>

namespace {

// Records every event as text; adjacent character data is joined.
class Recorder : public Xlsx::XmlHandler {
public:
    void Start(std::string_view name, const Xlsx::XmlAttributes& attrs) override
    {
        Flush();
        log += "<" + std::string(name);
        for (size_t i = 0; i < attrs.Size(); ++i)
            log += " " + std::string(attrs[i].name) + "=[" + std::string(attrs[i].value) + "]";
        log += ">";
    }
    void End(std::string_view name) override
    {
        Flush();
        log += "</" + std::string(name) + ">";
    }
    void Text(const char* data, size_t length) override { text_.append(data, length); }
    void Flush()
    {
        if (!text_.empty())
            log += "{" + text_ + "}";
        text_.clear();
    }
    std::string log;

private:
    std::string text_;
};

// Feeds `doc` in pieces of `piece` bytes; the log, or "error".
std::string ParseInPieces(const std::string& doc, size_t piece)
{
    Recorder recorder;
    Xlsx::XmlStreamParser parser(recorder);
    for (size_t at = 0; at < doc.size(); at += piece) {
        if (!parser.Feed(doc.data() + at, std::min(piece, doc.size() - at), false))
            return "error";
    }
    if (!parser.Feed(nullptr, 0, true))
        return "error";
    recorder.Flush();
    return recorder.log;
}

}  // namespace

TEST(XmlScan, SameEventsWhateverThePieceSizes)
{
    const std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<x:sst xmlns:x=\"urn:main\" count='2'>\r\n"
        "<!-- a comment with <tags> & ampersands -->"
        "<x:si><x:t xml:space=\"preserve\"> a &amp; b &lt;c&gt; &#233;&#x1F3E0; </x:t></x:si>"
        "<x:si a=\"1 &gt; 0\" b='it&apos;s' c=\"tab\there\"><x:t><![CDATA[<raw> & ]]>line\r\nend</x:t></x:si>"
        "<empty/><x:r  v = \"spaced\" />"
        "<?pi inside?></x:sst>\n";
    const std::string expected =
        "<sst count=[2]>{\n}<si><t space=[preserve]>{ a & b <c> \xC3\xA9\xF0\x9F\x8F\xA0 }</t></si>"
        "<si a=[1 > 0] b=[it's] c=[tab here]><t>{<raw> & line\nend}</t></si>"
        "<empty></empty><r v=[spaced]></r></sst>";
    for (size_t piece : {doc.size(), size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), size_t(64)})
        EXPECT_EQ(ParseInPieces(doc, piece), expected) << "pieces of " << piece;
}

TEST(XmlScan, ALongConstructFedInPiecesTakesLinearTime)
{
    // Each piece used to search for the end of the construct from its start
    // again: minutes of processor time for 4 MiB in pieces of 64 bytes.
    const std::string value(4u << 20, 'x');
    const std::string docs[] = {"<a v=\"" + value + "\"/>", "<a><!--" + value + "--></a>",
                                "<a><![CDATA[" + value + "]]></a>"};
    const std::string logs[] = {"<a v=[" + value + "]></a>", "<a></a>", "<a>{" + value + "}</a>"};
    for (size_t i = 0; i < std::size(docs); ++i) {
        const std::clock_t start = std::clock();
        EXPECT_TRUE(ParseInPieces(docs[i], 64) == logs[i]) << i;
        EXPECT_LT(std::clock() - start, 20 * CLOCKS_PER_SEC) << i;
    }
}

TEST(XmlScan, Utf16WithByteOrderMark)
{
    const std::string utf8 = "<a b=\"\xC3\xA9\">\xF0\x9F\x8F\xA0</a>";
    std::string le = "\xFF\xFE";
    for (char16_t unit : std::u16string(u"<a b=\"\u00E9\">\U0001F3E0</a>")) {
        le += static_cast<char>(unit & 0xFF);
        le += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(ParseInPieces(le, 3), ParseInPieces(utf8, 1));
    EXPECT_EQ(ParseInPieces(std::string("\xFF\xFE\x00\xD8", 4), 1), "error");  // lone surrogate
}

TEST(XmlScan, MalformedTextIsRefused)
{
    const char* const bad[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "text<a/>",
        "<a/>text",
        "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>& b</a>",
        "<a b=c/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"<\"/>",
        "<a b=\"unterminated/>",
        "<a><!-- open </a>",
        "<a><![CDATA[ open </a>",
        "<>",
        "<a></a",
        "< a/>",
    };
    for (const char* doc : bad) {
        EXPECT_EQ(ParseInPieces(doc, 1000), "error") << doc;
        EXPECT_EQ(ParseInPieces(doc, 1), "error") << doc;
    }
    // A parser that failed stays failed.
    Recorder recorder;
    Xlsx::XmlStreamParser parser(recorder);
    EXPECT_FALSE(parser.Feed("<a></b>", 7, false));
    EXPECT_FALSE(parser.Feed("<c/>", 4, true));
    EXPECT_FALSE(parser.Error().empty());
}

// Names, values and texts are scanned a block at a time: every length around
// the block size, with the character that matters at every position, and
// pieces that cut anywhere, read as the plain character-by-character rules say.
TEST(XmlScan, LongNamesValuesAndTextsAcrossBlocks)
{
    for (size_t length = 1; length <= 40; ++length) {
        const std::string name = "n" + std::string(length - 1, 'm');
        const std::string attr = "p:" + std::string(length, 'a');
        for (size_t at = 0; at < length; ++at) {
            std::string value(length, 'v');
            value[at] = '\t';
            std::string text(length, 't');
            text.insert(at, "&amp;");
            std::string crText(length, 'c');
            crText.insert(at, "\r\n");
            const std::string doc = "<" + name + " " + attr + "=\"" + value + "\" q='" + std::string(length, '"') +
                                    "'>" + text + "<x:" + name + ">" + crText + "</x:" + name + "></" + name + ">";
            std::string plainValue = value;
            plainValue[at] = ' ';
            std::string decodedText = text;
            decodedText.replace(at, 5, "&");
            std::string decodedCr = crText;
            decodedCr.erase(at, 1);
            const std::string expected = "<" + name + " " + std::string(length, 'a') + "=[" + plainValue + "] q=[" +
                                         std::string(length, '"') + "]>{" + decodedText + "}<" + name + ">{" +
                                         decodedCr + "}</" + name + "></" + name + ">";
            for (size_t piece : {doc.size(), size_t(1), size_t(15), size_t(16), size_t(17)})
                ASSERT_EQ(ParseInPieces(doc, piece), expected) << doc << " in pieces of " << piece;

            // A '<' inside a value is refused wherever it falls.
            std::string bad = "<" + name + " b=\"" + std::string(length, 'v') + "\"/>";
            bad[name.size() + 5 + at] = '<';
            EXPECT_EQ(ParseInPieces(bad, bad.size()), "error") << bad;
            // So is an end tag that differs from its start in the last letter.
            std::string wrong = "<" + name + "></" + name + ">";
            wrong[wrong.size() - 2] = 'z';
            EXPECT_EQ(ParseInPieces(wrong, wrong.size()), "error") << wrong;
        }
    }
}
