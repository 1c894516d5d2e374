// Choosing the messages to show: audience, window, order, language, offers.
#include <gtest/gtest.h>

#include "core/MessageChoice.h"

namespace {

namespace Model = Core::MessagesModel;

// A fixed clock, passed to the code under test through the context, so that no result depends on
// the day the tests run.
constexpr int64_t kNow = 1796000000;
constexpr int64_t kDay = 86400;

// Builds a message with no audience limits and a Romanian text alone, live from `from` to ten days
// later. A test that needs another window or language overwrites the fields afterwards. The date
// text is a constant, not worked out from `from`.
Model::Message Msg(const std::string& id, int64_t from, bool important = false, Model::Type type = Model::kNews)
{
    Model::Message m;
    m.id = id;
    m.type = type;
    m.important = important;
    m.from = from;
    m.until = from + 10 * kDay;
    m.fromDate = "01.12.2026";
    m.texts["ro"] = {"Titlu " + id, "", ""};
    return m;
}

// The reader that the tests choose for, at kNow. The fields are filled by position, so a change to
// their order in Context must be followed here.
Model::Context Here(const std::string& language = "ro") { return {kNow, 30, "macOS", "1.2.0.0", language}; }

std::vector<std::string> Ids(const std::vector<Model::Shown>& shown)
{
    std::vector<std::string> ids;
    for (const auto& s : shown)
        ids.push_back(s.id);
    return ids;
}

}  // namespace

// Each case narrows the audience of an otherwise open message and asks whether the reader of
// Here() still belongs to it.
TEST(MessageChoice, Audience)
{
    struct Case {
        const char* name;
        void (*set)(Model::Message&);
        bool matches;
    };
    const Case cases[] = {
        {"everyone", [](Model::Message&) {}, true},
        {"Archicad 29 and 30",
         [](Model::Message& m) {
             m.archicad = {29, 30};
         },
         true},
        {"Archicad 29", [](Model::Message& m) { m.archicad = {29}; }, false},
        {"Windows", [](Model::Message& m) { m.os = {"Windows"}; }, false},
        {"macOS",
         [](Model::Message& m) {
             m.os = {"Windows", "macOS"};
         },
         true},
        {"min 1.2.0.0", [](Model::Message& m) { m.versionMin = "1.2.0.0"; }, true},
        {"min 1.2.0.1", [](Model::Message& m) { m.versionMin = "1.2.0.1"; }, false},
        {"below 1.2.0.0", [](Model::Message& m) { m.versionBelow = "1.2.0.0"; }, false},
        {"below 1.10.0.0", [](Model::Message& m) { m.versionBelow = "1.10.0.0"; }, true},
        {"English readers", [](Model::Message& m) { m.languages = {"en"}; }, false},
        {"tools are not consulted", [](Model::Message& m) { m.tools = {"Pavox"}; }, true},
    };
    for (const Case& c : cases) {
        // A new message for each case, so that one case's limits don't carry over to the next.
        Model::Message m = Msg("a", kNow);
        c.set(m);
        EXPECT_EQ(Model::Matches(m, Here()), c.matches) << c.name;
    }
}

TEST(MessageChoice, WindowOrderAndLimit)
{
    Model::Feed feed;
    feed.messages = {
        Msg("old-important", kNow - 30 * kDay, true),
        Msg("b", kNow - kDay),
        Msg("a", kNow - kDay),
        Msg("ab", kNow - kDay),
        Msg("today", kNow),
        Msg("gone", kNow - 11 * kDay),  // its window ended
        Msg("future", kNow + 1),        // not yet
        Msg("dismissed", kNow - 2 * kDay),
        Msg("last", kNow - 3 * kDay),
        Msg("dropped", kNow - 4 * kDay),
    };
    // Msg() would end this one 20 days ago. The longer window keeps it live, so its first place
    // comes from its importance against newer messages.
    feed.messages[0].until = kNow + kDay;
    // One second past the end is already out.
    feed.messages[5].until = kNow - 1;
    Model::State state;
    state.dismissed["dismissed"] = 1;
    state.read["a"] = 1;
    const auto shown = Model::Select(feed, Here(), state);
    // Important first, then the newest start, then ascending ids for equal starts: a, ab, b.
    // "last" and "dropped" are inside their windows but fall beyond the limit of five.
    EXPECT_EQ(Ids(shown), (std::vector<std::string>{"old-important", "today", "a", "ab", "b"}));
    EXPECT_TRUE(shown[0].unread);
    EXPECT_FALSE(shown[2].unread);
    // Five are shown and "a" is read, which leaves four.
    EXPECT_EQ(Model::UnreadCount(shown), 4);
    EXPECT_EQ(Model::UnreadCount({}), 0);

    // Both ends of the window count.
    feed.messages = {Msg("starts", kNow), Msg("ends", kNow - 10 * kDay)};
    // "ends" started ten days ago, so its until is exactly kNow.
    EXPECT_EQ(Ids(Model::Select(feed, Here(), {})), (std::vector<std::string>{"starts", "ends"}));
}

TEST(MessageChoice, OffersFollowTheChoice)
{
    Model::Feed feed;
    // The offer is older but important, so it leads when offers are shown; importance does not
    // bring it back when they are hidden.
    feed.messages = {Msg("n", kNow - kDay), Msg("offer", kNow - 2 * kDay, true, Model::kOffer)};
    Model::State state;
    state.showOffers = false;
    EXPECT_EQ(Ids(Model::Select(feed, Here(), state)), std::vector<std::string>{"n"});
    state.showOffers = true;
    EXPECT_EQ(Ids(Model::Select(feed, Here(), state)), (std::vector<std::string>{"offer", "n"}));
}

TEST(MessageChoice, LanguageOfTextAndCaption)
{
    Model::Feed feed;
    feed.messages = {Msg("ro-only", kNow), Msg("both", kNow - 1)};
    feed.messages[1].texts["hu"] = {"Cím", "", ""};
    // A Hungarian reader gets Hungarian where the message has it, otherwise the Romanian text, and
    // `language` tells which one was taken.
    const auto shown = Model::Select(feed, Here("hu"), {});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].language, "ro");
    EXPECT_EQ(shown[0].text.title, "Titlu ro-only");
    EXPECT_EQ(shown[1].language, "hu");
    EXPECT_EQ(shown[1].text.title, "Cím");
    // Copied from fromDate: kNow itself falls on 30 November 2026 in UTC.
    EXPECT_EQ(shown[1].date, "01.12.2026");

    EXPECT_EQ(Model::Label(Model::kOffer, "en"), "Offer");
    // A language without captions gets the Romanian one. The escapes here and below are the UTF-8
    // bytes of ă and ț.
    EXPECT_EQ(Model::Label(Model::kOffer, "de"), "Ofert\xC4\x83");
    EXPECT_EQ(Model::Label(Model::kMaintenance, "ro"), "Mentenan\xC8\x9B\xC4\x83");
    EXPECT_EQ(Model::Label(Model::kUpdate, "hu"), "Új verzió");
}

TEST(MessageChoice, LanguageFromHostAndSystem)
{
    struct Case {
        std::string host;
        std::vector<std::string> system;
        std::string language;
    };
    // A known host code such as HUN decides alone, and its case matters: "hun" is passed over and
    // the system list is asked. There the first supported entry wins, so de-DE is skipped for
    // en-GB. Case is ignored and the part before '-' or '_' must match whole, so "eng-US" is not
    // English. With no match the answer is Romanian.
    const Case cases[] = {
        {"HUN", {"en-US"}, "hu"},
        {"INT", {"de-DE", "en-GB"}, "en"},
        {"INT", {"EN-us"}, "en"},
        {"INT", {"hu_HU"}, "hu"},
        {"INT", {"ro"}, "ro"},
        {"INT", {"pt_BR"}, "ro"},
        {"", {}, "ro"},
        {"hun", {"en"}, "en"},
        {"INT", {"eng-US"}, "ro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model::LanguageFrom(c.host, c.system), c.language) << c.host;
}
