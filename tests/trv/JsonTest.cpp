/*
 * Feeds short texts to the JSON parser and inspects the value tree it fills, then compares the
 * writer's output with exact strings and, for numbers and strings, parses that output back. The
 * value's kind tells which of its payload fields a test may read. A parse reports failure through
 * its return value, and that result is checked before the value is used. One test switches the
 * locale of the whole process, because C number conversion depends on it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "support/SmallStack.h"
#include "trv/Json.h"

namespace {

using Trv::Json::Value;

bool Parses(const std::string& text)
{
    Value v;
    return Trv::Json::Parse(text, v);
}

// Here depth counts brackets only, so a scalar as inner adds one more level of values: Nested(33,
// "1") is 34 levels deep, Nested(33, "") is 33.
std::string Nested(int depth, const std::string& inner)
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(Json, StructureIsStrict)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The third case begins with a UTF-8 byte order mark, which is refused even before a valid
    // object. In the later string cases a raw tab or newline fails, while the same characters
    // written as escapes pass.
    const Case cases[] = {
        {"", false},
        {" \t\r\n", false},
        {"\xEF\xBB\xBF{}", false},
        {"[1,]", false},
        {"[1 2]", false},
        {"{,}", false},
        {"{a:1}", false},
        {"{\"a\" 1}", false},
        {"{} x", false},
        {"{\"a\" =1}", false},
        {"[]", true},
        {"{}", true},
        {"[ \n ]", true},
        {"{ \t }", true},
        {" {\"a\":[1,{}]} \n", true},
        {"True", false},
        {"tru", false},
        {"nul", false},
        {"[1] // c", false},
        {"\"a\tb\"", false},
        {"\"a\nb\"", false},
        {"\"a\\tb\\n\"", true},
        {"\"\\x\"", false},
        {"\"abc", false},
        {"\"\\u12\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parses(c.text), c.ok) << c.text;
}

TEST(Json, DepthLimitIs33LevelsOfValues)
{
    EXPECT_TRUE(Parses(Nested(33, "")));
    EXPECT_FALSE(Parses(Nested(34, "")));
    EXPECT_FALSE(Parses(Nested(33, "1")));
    EXPECT_TRUE(Parses(Nested(32, "1")));
    // Deep input fails without exhausting the stack, even a small one: the
    // largest settings file the store reads, all "[", or objects in objects.
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    // Starts true so that a lambda that never ran would fail the check below. One flag covers both
    // texts: if the first parsed, the || stops there and leaves it true.
    bool parsed = true;
    ASSERT_TRUE(kxvtest::OnSmallStack([&] { parsed = Parses(std::string(4194000, '[')) || Parses(objects); }));
    EXPECT_FALSE(parsed);
}

TEST(Json, NumbersReadTheSameInAnyLocale)
{
    // German writes a decimal comma, so a conversion that follows the locale would misread "2.5"
    // or print "2,500". Without this locale the test would prove nothing, hence the assertion.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The number syntax is looser than JSON's: a leading zero, a plus sign and a bare point at
    // either end are accepted. Overflow fails the text, unlike underflow, and "1,5" stays invalid
    // although the comma is this locale's decimal sign.
    const Case cases[] = {
        {"01", true, 1.0},
        {"+1", true, 1.0},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"-2.5e3", true, -2500.0},
        {"1E-2", true, 0.01},
        {"1e400", false, 0},
        {"-", false, 0},
        {"1-2", false, 0},
        {"--1", false, 0},
        {"e5", false, 0},
        {"1.5.2", false, 0},
        {"1,5", false, 0},
        {"Infinity", false, 0},
        {"NaN", false, 0},
        // Underflow reads as zero rather than failing the whole text.
        {"1e-400", true, 0.0},
    };
    for (const auto& c : cases) {
        Value v;
        EXPECT_EQ(Trv::Json::Parse(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.kind, Trv::Json::kNumber) << c.text;
            EXPECT_EQ(v.number, c.value) << c.text;
        }
    }
    // The second argument is the number of decimals. A whole value such as 1234567 is written
    // bare, but 1e16 is large enough to get its decimals again. Negative zero, NaN and infinity
    // become "0", since JSON has no form for the last two.
    EXPECT_EQ(Trv::Json::Number(2.5, 3), "2.500");
    EXPECT_EQ(Trv::Json::Number(0.1234, 3), "0.123");
    EXPECT_EQ(Trv::Json::Number(1234567, 3), "1234567");
    EXPECT_EQ(Trv::Json::Number(-0.5, 3), "-0.500");
    EXPECT_EQ(Trv::Json::Number(-0.0, 3), "0");
    EXPECT_EQ(Trv::Json::Number(-42, 3), "-42");
    EXPECT_EQ(Trv::Json::Number(1e16, 3), "10000000000000000.000");
    EXPECT_EQ(Trv::Json::Number(std::nan(""), 3), "0");
    EXPECT_EQ(Trv::Json::Number(std::numeric_limits<double>::infinity(), 3), "0");
    // What Number writes, Parse reads back.
    Value back;
    ASSERT_TRUE(Trv::Json::Parse(Trv::Json::Number(-12.3456, 3), back));
    // Three decimals round -12.3456 to "-12.346", so the value read back equals the rounded
    // number, not the one passed in.
    EXPECT_EQ(back.number, -12.346);
}

TEST(Json, ObjectsKeepTheLastDuplicateAndFindExactKeys)
{
    Value v;
    ASSERT_TRUE(Trv::Json::Parse("{\"a\": 1, \"b\": [true, false, null], \"a\": \"x\"}", v));
    ASSERT_EQ(v.kind, Trv::Json::kObject);
    ASSERT_NE(v.Find("a"), nullptr);
    // The first "a" was the number 1, so a string here shows that the later member replaced it,
    // kind included.
    EXPECT_EQ(v.Find("a")->kind, Trv::Json::kString);
    EXPECT_EQ(v.Find("a")->text, "x");
    EXPECT_EQ(v.Find("A"), nullptr);
    const Value* b = v.Find("b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->items.size(), 3u);
    EXPECT_TRUE(b->items[0].boolean);
    EXPECT_EQ(b->items[2].kind, Trv::Json::kNull);
    EXPECT_EQ(b->Find("a"), nullptr);  // not an object
    // A failed text leaves nothing behind.
    EXPECT_FALSE(Trv::Json::Parse("{\"a\": 1} x", v));
    // The value still held the earlier object, and the error comes only after a complete new one,
    // so both old and freshly read members must be gone.
    EXPECT_EQ(v.kind, Trv::Json::kNull);
    EXPECT_TRUE(v.members.empty());
}

TEST(Json, StringEscapesAndSurrogates)
{
    struct Case {
        const char* text;
        bool ok;
        std::string value;
    };
    // The surrogate pair combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
    // UTF-8. A high half followed by the end, by a plain character or by an escape that isn't a
    // low half fails, as does a low half alone.
    const Case cases[] = {
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", true, "\"/\\\b\f\n\r\t"},
        {"\"\\u00e9\\u20AC\"", true, "\xC3\xA9\xE2\x82\xAC"},
        {"\"\\ud83d\\ude00\"", true, "\xF0\x9F\x98\x80"},
        {"\"\\u0000\"", true, std::string(1, '\0')},
        {"\"\xC3\xA9\xFF\"", true, "\xC3\xA9\xFF"},  // bytes copied, not validated
        {"\"\\ud83d\"", false, ""},
        {"\"\\ude00\"", false, ""},
        {"\"\\ud83d\\u0041\"", false, ""},
        {"\"\\ud83dx\"", false, ""},
    };
    for (const auto& c : cases) {
        Value v;
        EXPECT_EQ(Trv::Json::Parse(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.text, c.value) << c.text;
        }
    }
}

TEST(Json, QuoteEscapesOnlyWhatItMust)
{
    EXPECT_EQ(Trv::Json::Quote("a\"b\\c\td\ne\rf"), "\"a\\\"b\\\\c\\td\\ne\\rf\"");
    EXPECT_EQ(Trv::Json::Quote(std::string("x\x1fy\x01", 4)), "\"x\\u001fy\\u0001\"");
    EXPECT_EQ(Trv::Json::Quote("a/b\x7f\xC3\xA9"), "\"a/b\x7f\xC3\xA9\"");
    // Whatever Quote writes reads back unchanged.
    std::string all;
    // Bytes from 128 up don't form valid UTF-8 in this sequence; they survive because both
    // directions copy them without checking.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    Value v;
    ASSERT_TRUE(Trv::Json::Parse(Trv::Json::Quote(all), v));
    EXPECT_EQ(v.text, all);
}

}  // namespace
