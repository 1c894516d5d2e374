/*
 * Checks the verdicts of Core::ParseJson at its limits: nesting depth, NUL bytes, trailing text,
 * and numbers too large for a double or badly formed. Each test passes one rapidjson::Document
 * through several calls, so a call must replace what the one before left in it, and a refusal is
 * expected to leave it null. A well-formed number that overflows becomes null while the parse
 * succeeds; a malformed one fails the parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/JsonParse.h"

namespace {

TEST(JsonParse, NestingBeyondTheLimitAndNulBytesAreRefusedWithoutCrashing)
{
    rapidjson::Document doc;
    // 200 000 unclosed and closed brackets: a recursive parse overflows the stack.
    EXPECT_FALSE(Core::ParseJson(std::string(200000, '['), doc));
    EXPECT_FALSE(Core::ParseJson(std::string(100000, '[') + std::string(100000, ']'), doc));
    EXPECT_TRUE(doc.IsNull());

    const auto nested = [](unsigned depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit itself is allowed: kMaxJsonDepth nested arrays pass, and one more is refused.
    EXPECT_TRUE(Core::ParseJson(nested(Core::kMaxJsonDepth), doc));
    EXPECT_FALSE(Core::ParseJson(nested(Core::kMaxJsonDepth + 1), doc));
    EXPECT_TRUE(Core::ParseJson("{\"a\": [{\"b\": {}}]}", doc));

    // The explicit length, 8 + 1 + 8 = 17, keeps the NUL and the second object in the string; a
    // parser that stopped at the NUL would accept the first object alone.
    EXPECT_FALSE(Core::ParseJson(std::string("{\"a\": 1}\0{\"b\": 2}", 17), doc));
    EXPECT_FALSE(Core::ParseJson(std::string("{\"a\": \"x\0y\"}", 12), doc));
    EXPECT_FALSE(Core::ParseJson("{\"a\": 1} x", doc));
    EXPECT_FALSE(Core::ParseJson("", doc));
}

TEST(JsonParse, NumbersOutsideADoubleBecomeNullAndTheRestIsKept)
{
    rapidjson::Document doc;
    // 10001 digits and no exponent: overflow must be noticed in a plain integer too.
    const std::string huge(10001, '9');
    ASSERT_TRUE(Core::ParseJson("{\"big\": 1e400, \"low\": -1e400, \"digits\": " + huge +
                                    ", \"tiny\": 1e-400, \"n\": 7, \"neg\": -9223372036854775808,"
                                    " \"u\": 18446744073709551615, \"d\": 2.5, \"s\": \"ok\"}",
                                doc));
    EXPECT_TRUE(doc["big"].IsNull());
    EXPECT_TRUE(doc["low"].IsNull());
    EXPECT_TRUE(doc["digits"].IsNull());
    // Underflow is no overflow: 1e-400 rounds to 0.0 and stays a number.
    ASSERT_TRUE(doc["tiny"].IsDouble());
    EXPECT_EQ(doc["tiny"].GetDouble(), 0.0);
    ASSERT_TRUE(doc["n"].IsInt());
    EXPECT_EQ(doc["n"].GetInt(), 7);
    ASSERT_TRUE(doc["neg"].IsInt64());
    EXPECT_EQ(doc["neg"].GetInt64(), INT64_MIN);
    ASSERT_TRUE(doc["u"].IsUint64());
    EXPECT_FALSE(doc["u"].IsInt64());
    EXPECT_EQ(doc["u"].GetUint64(), UINT64_MAX);
    EXPECT_EQ(doc["d"].GetDouble(), 2.5);
    EXPECT_STREQ(doc["s"].GetString(), "ok");
    // Just above the 64-bit range: a double, as any JSON reader gives it.
    ASSERT_TRUE(Core::ParseJson("[18446744073709551616, -9223372036854775809]", doc));
    EXPECT_TRUE(doc[0].IsDouble());
    EXPECT_TRUE(doc[1].IsDouble());
}

TEST(JsonParse, OnlyWellFormedNumbersAreReplaced)
{
    rapidjson::Document doc;
    // Malformed around a first part that overflows: refused as any strict
    // reader refuses them, not read as null.
    for (const char* text : {"[01e400]", "[1e400.5]", "[1e400e]", "[-01e400]", "[1e400e5]", "[1.e400]", "[1e+-400]",
                             "[--1e400]", "[+1e400]", "[.5e400]", "[1e400-]", "[1e4001.]", "[00]", "[1e400 1]"}) {
        EXPECT_FALSE(Core::ParseJson(text, doc)) << text;
        EXPECT_TRUE(doc.IsNull()) << text;
    }
    // Leading zeros are legal in an exponent, so 1.25E00400 is well formed, while 01e400 above is
    // not.
    for (const char* text : {"[1e400]", "[-1e400]", "[1E+400]", "[0.5e400]", "[1.25E00400]"}) {
        ASSERT_TRUE(Core::ParseJson(text, doc)) << text;
        EXPECT_TRUE(doc[0].IsNull()) << text;
    }
    // The byte after the number is the parser's to judge.
    ASSERT_TRUE(Core::ParseJson("{\"a\":1e400}", doc));
    EXPECT_TRUE(doc["a"].IsNull());
    EXPECT_FALSE(Core::ParseJson("{\"a\":1e400x}", doc));
}

}  // namespace
