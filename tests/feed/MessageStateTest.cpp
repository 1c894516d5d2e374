// The read and dismissed state: its file text, reading it back, merging two
// instances' marks and pruning old ones.
#include <gtest/gtest.h>

#include <limits>

#include "core/MessageState.h"
#include "core/Settings.h"

namespace {

namespace Model = Core::MessagesModel;

bool Same(const Model::State& a, const Model::State& b)
{
    return a.read == b.read && a.dismissed == b.dismissed && a.showOffers == b.showOffers && a.offersAt == b.offersAt;
}

}  // namespace

TEST(MessageState, FileText)
{
    EXPECT_EQ(Model::StateToJson({}),
              "{\n  \"read\": {},\n  \"dismissed\": {},\n  \"showOffers\": true,\n  \"offersAt\": 0\n}\n");
    Model::State state;
    state.read = {{"b", 20}, {"a", -5}};
    state.dismissed = {{"q\"\\\tx", 7}, {"\xC8\x9B", 8}};
    state.showOffers = false;
    state.offersAt = 1796000000;
    EXPECT_EQ(Model::StateToJson(state), "{\n"
                                         "  \"read\": {\n"
                                         "    \"a\": -5,\n"
                                         "    \"b\": 20\n"
                                         "  },\n"
                                         "  \"dismissed\": {\n"
                                         "    \"q\\\"\\\\\\u0009x\": 7,\n"
                                         "    \"\xC8\x9B\": 8\n"
                                         "  },\n"
                                         "  \"showOffers\": false,\n"
                                         "  \"offersAt\": 1796000000\n"
                                         "}\n");
    // Names no message can have are written as held but not read back.
    Model::State back;
    ASSERT_TRUE(Model::StateFromJson(Model::StateToJson(state), back));
    EXPECT_EQ(back.read, state.read);
    EXPECT_TRUE(back.dismissed.empty());
    state.dismissed = {{"news-2026-12", 7}, {std::string(40, 'z'), 8}};
    ASSERT_TRUE(Model::StateFromJson(Model::StateToJson(state), back));
    EXPECT_TRUE(Same(back, state));
    EXPECT_EQ(Model::JsonQuote(std::string("\n\x1F\x7F", 3)), "\"\\u000a\\u001f\x7F\"");
}

TEST(MessageState, ReadingBack)
{
    Model::State state;
    ASSERT_TRUE(Model::StateFromJson("\xEF\xBB\xBF{\"read\": {\"s\": \"1\", \"i\": 2, \"f\": 1.5, \"n\": null, "
                                     "\"i\": 3, \"o\": {}}, \"dismissed\": [1], \"showOffers\": \"false\", "
                                     "\"offersAt\": 9, \"offersAt\": 10, \"showOffers\": false}",
                                     state));
    EXPECT_EQ(state.read, (std::map<std::string, int64_t>{{"i", 3}}));  // a repeated id: the later value
    EXPECT_TRUE(state.dismissed.empty());
    EXPECT_TRUE(state.showOffers);  // the first "showOffers" counts, and it is not a boolean
    EXPECT_EQ(state.offersAt, 9);

    Model::State kept;
    kept.read["x"] = 1;
    for (const char* text : {"not json", "[1, 2]", "", "{\"read\": "}) {
        Model::State copy = kept;
        EXPECT_FALSE(Model::StateFromJson(text, copy)) << text;
        EXPECT_TRUE(Same(copy, kept)) << text;
    }
}

TEST(MessageState, ABadMemberIsSkippedNotTheFile)
{
    // A number beyond a double, names that are no message id, a deep member:
    // each is left out and the rest is read.
    Model::State state;
    ASSERT_TRUE(Model::StateFromJson("{\"read\": {\"a\": 1, \"big\": 1e400, \"c\": 3, \"Upper\": 4, \"\": 5, \"" +
                                         std::string(41, 'x') +
                                         "\": 6, \"x y\": 7, \"low\": -1e400, \"ok-1\": 8}, "
                                         "\"dismissed\": {\"d\": 2, \"e\": [[[[[[[[[[1]]]]]]]]]]}, "
                                         "\"offersAt\": 1e400, \"showOffers\": false}",
                                     state));
    EXPECT_EQ(state.read, (std::map<std::string, int64_t>{{"a", 1}, {"c", 3}, {"ok-1", 8}}));
    EXPECT_EQ(state.dismissed, (std::map<std::string, int64_t>{{"d", 2}}));
    EXPECT_FALSE(state.showOffers);
    EXPECT_EQ(state.offersAt, 0);

    // Beyond the nesting every file reader allows: not read, nothing changed.
    Model::State kept;
    kept.read["x"] = 1;
    const std::string deep =
        "{\"read\": {\"a\": 1}, \"pad\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(Model::StateFromJson(deep, kept));
    EXPECT_EQ(kept.read, (std::map<std::string, int64_t>{{"x", 1}}));
}

TEST(MessageState, MergeKeepsEveryMarkAndTheLaterOffersChoice)
{
    Model::State file;
    file.read = {{"x", 100}, {"only-file", 5}};
    file.dismissed = {{"d", 300}};
    file.showOffers = false;
    file.offersAt = 50;
    Model::State held;
    held.read = {{"x", 200}, {"only-held", 6}};
    held.dismissed = {{"d", 100}};
    held.showOffers = true;
    held.offersAt = 40;
    const Model::State merged = Model::Merge(file, held);
    EXPECT_EQ(merged.read, (std::map<std::string, int64_t>{{"only-file", 5}, {"only-held", 6}, {"x", 100}}));
    EXPECT_EQ(merged.dismissed, (std::map<std::string, int64_t>{{"d", 100}}));
    EXPECT_FALSE(merged.showOffers);
    EXPECT_EQ(merged.offersAt, 50);
    held.offersAt = 50;
    EXPECT_TRUE(Model::Merge(file, held).showOffers);  // equal times: the held choice
}

TEST(MessageState, PruneByAgeWithoutOverflow)
{
    const int64_t now = 1796000000;
    const int64_t min = std::numeric_limits<int64_t>::min();
    const int64_t max = std::numeric_limits<int64_t>::max();
    Model::State state;
    state.read = {{"366 days", now - 31622400},
                  {"a second more", now - 31622401},
                  {"tomorrow", now + 86400},
                  {"smallest", min},
                  {"largest", max}};
    state.dismissed = {{"old", 0}};
    state.offersAt = min;
    Model::Prune(state, now);
    // Marks dated ahead of the clock stay, dated now, and so age like the rest.
    EXPECT_EQ(state.read,
              (std::map<std::string, int64_t>{{"366 days", now - 31622400}, {"largest", now}, {"tomorrow", now}}));
    EXPECT_TRUE(state.dismissed.empty());
    EXPECT_EQ(state.offersAt, min);
    Model::Prune(state, now + 31622400);
    EXPECT_EQ(state.read, (std::map<std::string, int64_t>{{"largest", now}, {"tomorrow", now}}));
    Model::Prune(state, now + 31622401);
    EXPECT_TRUE(state.read.empty());
    Model::State late;
    late.read = {{"x", max}};
    Model::Prune(late, min);  // a clock at the other end
    EXPECT_EQ(late.read, (std::map<std::string, int64_t>{{"x", min}}));
    EXPECT_EQ(Model::SecondsBetween(min, max), max);
    EXPECT_EQ(Model::SecondsBetween(max, min), min);
}

// A clock set years ahead once left its offers choice in the file: dated now,
// it no longer outweighs every later choice of the user.
TEST(MessageState, PruneDatesAFutureOffersChoiceNow)
{
    const int64_t now = 1796000000;
    Model::State file;
    file.showOffers = false;
    file.offersAt = now + 10 * 31622400;
    Model::Prune(file, now);
    EXPECT_EQ(file.offersAt, now);
    Model::State held;
    held.offersAt = now;  // the user shows offers again, now
    EXPECT_TRUE(Model::Merge(file, held).showOffers);
}

// Marks beyond what the reader takes would make the next start read nothing:
// the oldest go first, read or dismissed alike, and the rest is kept.
TEST(MessageState, PruneKeepsTheFileWithinWhatIsRead)
{
    const int64_t now = 1796000000;
    const std::string pad(32, 'm');
    Model::State state;
    for (int i = 0; i < 80000; ++i)
        (i % 2 == 0 ? state.read : state.dismissed)[pad + std::to_string(1000000 + i)] = now - 80000 + i;
    Model::Prune(state, now);
    const std::string text = Model::StateToJson(state);
    EXPECT_LE(text.size(), Core::Settings::kLargestText);
    EXPECT_GT(text.size(), Core::Settings::kLargestText - 200);  // no more dropped than needed
    Model::State back;
    ASSERT_TRUE(Model::StateFromJson(text, back));
    EXPECT_TRUE(Same(back, state));
    // The newest stay and the oldest are gone, read or dismissed alike.
    ASSERT_FALSE(state.read.empty());
    ASSERT_FALSE(state.dismissed.empty());
    const int64_t oldestKept = std::min(state.read.begin()->second, state.dismissed.begin()->second);
    EXPECT_GT(oldestKept, now - 80000);
    for (int i = 0; i < 80000; ++i) {
        const auto& times = i % 2 == 0 ? state.read : state.dismissed;
        EXPECT_EQ(times.count(pad + std::to_string(1000000 + i)), now - 80000 + i >= oldestKept ? 1u : 0u) << i;
    }
    Model::State small;
    small.read = {{"a", now}};
    Model::Prune(small, now);
    EXPECT_EQ(small.read.size(), 1u);
}

// A clock that ran ahead left every mark in the future: dated now, they all
// share one time, and the cap still drops just enough of them.
TEST(MessageState, PruneCapsMarksThatShareOneTime)
{
    const int64_t now = 1796000000;
    const std::string pad(32, 'm');
    Model::State state;
    for (int i = 0; i < 80000; ++i)
        (i % 2 == 0 ? state.read : state.dismissed)[pad + std::to_string(1000000 + i)] = now + 86400 + i % 7;
    Model::Prune(state, now);
    const std::string text = Model::StateToJson(state);
    EXPECT_LE(text.size(), Core::Settings::kLargestText);
    EXPECT_GT(text.size(), Core::Settings::kLargestText - 200);
    for (const auto* times : {&state.read, &state.dismissed})
        for (const auto& [id, time] : *times)
            EXPECT_EQ(time, now) << id;
}
