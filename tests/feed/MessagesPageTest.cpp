// The Notifications page in the palette: cards folded and open, geometry,
// clicks, read marks when the page is left, the header note, the offers box,
// link buttons, and the rail's bell dot.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "FeedFixture.h"
#include "app/Host.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "dg/DGHost.h"
#include "gfx/TextEngine.h"
#include "seams/Clock.h"
#include "shell/Art.h"
#include "shell/MessagesPage.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/Strokes.h"

namespace {

using kxvtest::Document;
using kxvtest::Entry;
using kxvtest::Stroke;
using kxvtest::Strokes;
using Shell::VantorPalette;

constexpr int64_t kDay = 86400;

struct Box {
    short x, y, w, h;
    bool visible;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.w << "x" << b.h << (b.visible ? "" : ", hidden") << ")";
}

class MessagesPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        TE::TestHooks::SetFixedMetrics(true);
        HostApp::FreezeClocks();
        now_ = static_cast<int64_t>(Seams::WallNow());
        folder_ = Core::Settings::VantorFolder();
    }
    void TearDown() override { TE::TestHooks::SetFixedMetrics(false); }

    // The add-on starts with this feed in its cache and opens the palette.
    // checkedAt 0: checked now.
    void StartWith(const std::vector<std::string>& entries, const std::string& state = "", int64_t checkedAt = 0)
    {
        const std::string envelope = signer_.Envelope(Document(3, entries));
        const int64_t checked = checkedAt != 0 ? checkedAt : now_;
        const std::string cache = "{\"checkedAt\": " + std::to_string(checked) +
                                  ", \"attemptAt\": " + std::to_string(checked) + ", \"feedUrl\": \"" +
                                  Core::Messages::FeedUrl() +
                                  "\", \"feed\": " + Core::MessagesModel::JsonQuote(envelope) + "}";
        ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/messages-cache.json", cache));
        if (!state.empty()) {
            ASSERT_TRUE(kxvtest::WriteFile(folder_ + "/messages-state.json", state));
        }
        kxvtest::BootLinkedAddOn();
        ASSERT_EQ(Core::Messages::Current().state, Core::Messages::kChecked);
        HostApp::ClickMenu(32500, 1);
        ASSERT_NE(VantorPalette::Instance(), nullptr);
    }

    void ShowPage() { VantorPalette::Instance()->SelectPage(Shell::kMessagesPage); }
    void LeavePage() { VantorPalette::Instance()->SelectPage(Shell::kHomePage); }

    Shell::MessagesPage& Page() const
    {
        return *static_cast<Shell::MessagesPage*>(VantorPalette::Instance()->PageAt(Shell::kMessagesPage));
    }

    Box At(short item) const
    {
        DG::UserItem probe(Page(), item);
        const DG::Rect r = probe.GetRect();
        return {r.GetLeft(), r.GetTop(), r.GetWidth(), r.GetHeight(), probe.IsVisible()};
    }

    void Click(short item, short x, short y) { DG::Host::Apply(Page(), DG::Host::MouseDown(item, x, y)); }

    std::vector<std::string> Texts(short item) const
    {
        std::vector<std::string> texts;
        const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(Page(), item);
        for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
            texts.push_back(op->text);
        return texts;
    }

    // The empty box's texts after its title.
    std::vector<std::string> BoxText() const
    {
        std::vector<std::string> texts = Texts(12);
        if (!texts.empty())
            texts.erase(texts.begin());
        return texts;
    }

    // Refresh as the user clicks it; nothing answers at the built-in server.
    // The header's note and the box's text while the check runs.
    std::pair<std::string, std::vector<std::string>> RefreshUntilItFails()
    {
        DG::Host::Apply(Page(), DG::Host::Click(13));
        const std::pair<std::string, std::vector<std::string>> checking{Texts(1).at(1), BoxText()};
        for (int turn = 0; turn < 10 && Core::Messages::Current().state == Core::Messages::kChecking; ++turn) {
            EXPECT_TRUE(HostApp::WaitForEventLoopRequests(1, std::chrono::seconds(30)));
            HostApp::TurnEventLoop();
        }
        EXPECT_EQ(Core::Messages::Current().state, Core::Messages::kFailed);
        return checking;
    }

    std::string ReadIds() const
    {
        Core::MessagesModel::State state;
        Core::MessagesModel::StateFromJson(kxvtest::ReadFile(folder_ + "/messages-state.json"), state);
        std::string ids;
        for (const auto& [id, time] : state.read)
            ids += id + " ";
        return ids;
    }

    std::string Live(const std::string& id, const kxvtest::EntryParts& parts = {}) const
    {
        return Entry(id, now_ - kDay, now_ + kDay, parts);
    }

    std::string ReadState(const std::vector<std::string>& ids) const
    {
        std::string read;
        for (const std::string& id : ids)
            read += (read.empty() ? "\"" : ", \"") + id + "\": " + std::to_string(now_);
        return "{\"read\": {" + read + "}}";
    }

    kxvtest::FeedSigner signer_;
    int64_t now_ = 0;
    std::string folder_;
};

// A message with a long body, about 300 points high when open.
kxvtest::EntryParts LongBody()
{
    std::string words;
    for (int i = 0; i < 76; ++i)
        words += "word ";
    kxvtest::EntryParts parts;
    parts.text = "{\"ro\": {\"title\": \"Long\", \"body\": \"" + words + "\\n1\\n2\\n3\\n4\"}}";
    return parts;
}

}  // namespace

TEST_F(MessagesPageTest, NoCardShowsTheEmptyBox)
{
    StartWith({});
    ShowPage();
    EXPECT_EQ(At(12), (Box{12, 44, 256, 64, true}));
    for (short item = 2; item <= 11; ++item)
        EXPECT_FALSE(At(item).visible) << item;
    EXPECT_EQ(At(13).y, 120);
    EXPECT_EQ(At(14), (Box{148, 120, 120, 24, true}));
    EXPECT_EQ(Page().WantedHeight(), 156);
    EXPECT_EQ(Texts(12).at(0).rfind("No notifications from KESTRI", 0), 0u);
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Notifications", "checked " + [] {
                                                      const std::time_t t = Seams::WallNow();
                                                      std::tm local{};
                                                      localtime_r(&t, &local);
                                                      char text[8];
                                                      std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour,
                                                                    local.tm_min);
                                                      return std::string(text);
                                                  }()}));
}

TEST_F(MessagesPageTest, FiveReadCardsStayFoldedUntilClicked)
{
    std::vector<std::string> entries;
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        entries.push_back(Live("m" + std::to_string(i)));
        ids.push_back("m" + std::to_string(i));
    }
    StartWith(entries, ReadState(ids));
    ShowPage();
    for (short slot = 0; slot < 5; ++slot)
        EXPECT_EQ(At(static_cast<short>(2 + slot)), (Box{12, static_cast<short>(44 + 32 * slot), 256, 28, true}));
    EXPECT_EQ(At(13).y, 212);
    EXPECT_EQ(At(14), (Box{148, 212, 120, 24, true}));  // the offers box on Refresh's row
    EXPECT_FALSE(At(12).visible);                       // no empty box under the cards
    EXPECT_EQ(Page().WantedHeight(), 248);
    EXPECT_EQ(Texts(1)[1].rfind("checked ", 0), 0u);  // no unread card
    // A rule parts each card from the one above it; the first has none.
    const auto rules = [this](short item) {
        int count = 0;
        const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(Page(), item);
        for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::MoveTo))
            count += op->v[0] == 0 && op->v[1] == 0.5 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(rules(2), 0);
    EXPECT_EQ(rules(3), 1);

    // A click on a folded card opens it until the page is left.
    Click(3, 100, 14);
    EXPECT_EQ(At(3).h, 50);
    EXPECT_EQ(At(4).y, 44 + 32 + 54);
    Click(3, 100, 40);  // again: folded
    EXPECT_EQ(At(3).h, 28);
    Click(3, 100, 14);
    LeavePage();
    ShowPage();
    EXPECT_EQ(At(3).h, 28);

    // The cross dismisses from its left edge on: the card goes, the sixth message moves up.
    Click(2, 231, 14);  // beside it: the card opens
    EXPECT_EQ(At(2).h, 50);
    EXPECT_TRUE(kxvtest::EventLogTexts("Messages: dismissed").empty());
    Click(2, 232, 14);
    EXPECT_EQ(kxvtest::EventLogTexts("Messages: dismissed").size(), 1u);
    EXPECT_EQ(Core::Messages::Shown().size(), 5u);
    EXPECT_EQ(Core::Messages::Shown()[0].id, "m1");
    // Clicks outside the cards do nothing.
    Click(12, 10, 10);
    Click(1, 240, 10);
    EXPECT_EQ(Core::Messages::Shown().size(), 5u);
}

TEST_F(MessagesPageTest, OpenCardWithItsLinkButton)
{
    const std::string link = "https://www.kestrix.com/courses";
    kxvtest::EntryParts parts;
    parts.text = "{\"ro\": {\"title\": \"Curs nou\", \"button\": \"Deschide\"}}";
    parts.extra = ", \"link\": \"" + link + "\"";
    StartWith({Live("c1", parts)});
    ShowPage();
    EXPECT_EQ(At(2), (Box{12, 44, 256, 50, true}));
    EXPECT_EQ(At(7), (Box{12, 94, 256, 24, true}));
    DG::Button button(Page(), 7);
    EXPECT_EQ(button.GetText().ToUtf8(), "Deschide");
    EXPECT_EQ(At(13).y, 138);
    EXPECT_EQ(Page().WantedHeight(), 174);
    const std::string from = kxvtest::FeedTime(now_ - kDay);
    const std::string date = from.substr(8, 2) + "." + from.substr(5, 2) + "." + from.substr(0, 4);
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"Noutate · " + date, "Curs nou"}));
    EXPECT_EQ(Texts(1)[1], "1 new");

    DG::Host::Apply(Page(), DG::Host::Click(7));
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Messages: "),
              std::vector<std::string>{"Palette: Messages: opened the link of c1"});
    EXPECT_EQ(kxvtest::ReadFile(std::string(std::getenv("HOME")) + "/open-calls.log"), link + "\n");

    // Read only once the page is left after the card was open.
    EXPECT_EQ(ReadIds(), "");
    LeavePage();
    EXPECT_EQ(ReadIds(), "c1 ");
    EXPECT_EQ(Core::Messages::Unread(), 0);
    ShowPage();
    EXPECT_EQ(At(2).h, 28);  // read now: folded
    EXPECT_FALSE(At(7).visible);
}

TEST_F(MessagesPageTest, FoldBudget)
{
    // Three unread cards of about 300 points: the first opens, the others stay folded.
    StartWith({Live("a", LongBody()), Live("b", LongBody()), Live("c", LongBody())});
    ShowPage();
    EXPECT_GT(At(2).h, 240);
    EXPECT_LE(At(2).h + 4 + At(3).h, 480 + 28);
    EXPECT_EQ(At(3).h, 28);
    EXPECT_EQ(At(4).h, 28);
    // The one the user opens counts toward the budget; the first still opens.
    Click(4, 100, 14);
    EXPECT_GT(At(4).h, 240);
    EXPECT_GT(At(2).h, 240);
    // Clicking the body of a card the rule opened does nothing.
    Click(2, 100, 100);
    EXPECT_GT(At(2).h, 240);
    // Leaving marks the open ones read, not the folded one.
    LeavePage();
    EXPECT_EQ(ReadIds(), "a c ");
}

TEST_F(MessagesPageTest, DismissedWhileOpenIsNotMarkedReadAgain)
{
    StartWith({Live("x"), Live("y")});
    ShowPage();
    Click(2, 240, 14);  // dismisses x (the later id first: same start, ascending ids)
    const std::vector<std::string> before = kxvtest::EventLogTexts("Messages: read");
    LeavePage();
    EXPECT_EQ(kxvtest::EventLogTexts("Messages: read").size(), before.size() + 1);
    EXPECT_EQ(kxvtest::EventLogTexts("Messages: read").back(), "Messages: read y");
}

TEST_F(MessagesPageTest, OffersBoxFollowsTheService)
{
    kxvtest::EntryParts offer;
    offer.type = "offer";
    StartWith({Live("n"), Live("o", offer)});
    ShowPage();
    DG::CheckBox box(Page(), 14);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(Core::Messages::Shown().size(), 2u);
    DG::Host::Apply(Page(), DG::Host::Click(14));
    EXPECT_FALSE(Core::Messages::ShowOffers());
    EXPECT_FALSE(At(3).visible);
    EXPECT_EQ(kxvtest::EventLogTexts("Messages: offers").back(), "Messages: offers hidden");
    DG::Host::Apply(Page(), DG::Host::Click(14));
    EXPECT_TRUE(At(3).visible);
}

TEST_F(MessagesPageTest, BellShowsTheUnreadDotWhileThePageIsNotShowing)
{
    StartWith({Live("u")});
    VantorPalette& palette = *VantorPalette::Instance();
    const short dotY = static_cast<short>(VantorPalette::BellTop(palette.GetClientHeight()) + 1);
    auto dots = [&] {
        int count = 0;
        for (const auto& polygon : DG::Host::DrawUserItem(palette, 1).Polygons()) {
            double x = 0, y = 0;
            for (const auto& p : polygon.points) {
                x += p.x;
                y += p.y;
            }
            const double n = static_cast<double>(polygon.points.size());
            if (n > 0 && std::fabs(x / n - 37) < 0.6 && std::fabs(y / n - dotY) < 0.6)
                ++count;
        }
        return count;
    };
    EXPECT_EQ(Core::Messages::Unread(), 1);
    EXPECT_GT(dots(), 0);
    ShowPage();
    EXPECT_EQ(dots(), 0);
    LeavePage();  // read now
    EXPECT_EQ(dots(), 0);
}

TEST_F(MessagesPageTest, TheRailIsDrawnAgainWhenTheFeedChanges)
{
    StartWith({Live("u")});
    const int redraws = VantorPalette::Instance()->FindItem(1)->redraws;
    Core::Messages::MarkRead({"u"});  // the bell's dot goes
    EXPECT_GT(VantorPalette::Instance()->FindItem(1)->redraws, redraws);
}

// The header's note and the empty box's text through the service's states.
TEST_F(MessagesPageTest, NothingCheckedYet)
{
    kxvtest::BootLinkedAddOn();
    HostApp::ClickMenu(32500, 1);
    ShowPage();
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Notifications", "not checked"}));
    EXPECT_EQ(BoxText(), std::vector<std::string>{"Not checked yet."});
    const auto [note, box] = RefreshUntilItFails();
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Messages: "), std::vector<std::string>{"Palette: Messages: Refresh"});
    EXPECT_EQ(note, "checking…");
    EXPECT_EQ(box, std::vector<std::string>{"Checking…"});
    EXPECT_EQ(Texts(1)[1], "can’t check");
    EXPECT_EQ(BoxText(), std::vector<std::string>{"Couldn’t check for notifications."});
}

TEST_F(MessagesPageTest, AnEmptyFeedCheckedOnAnotherDay)
{
    std::tm march{};
    march.tm_year = 2026 - 1900;
    march.tm_mon = 2;
    march.tm_mday = 3;
    march.tm_hour = 10;
    march.tm_min = 7;
    march.tm_isdst = -1;
    StartWith({}, "", static_cast<int64_t>(std::mktime(&march)));
    ShowPage();
    EXPECT_EQ(Texts(1)[1], "checked 3 Mar");
    const std::vector<std::string> nothing{""};  // the box's title alone
    EXPECT_EQ(BoxText(), nothing);
    const auto [note, box] = RefreshUntilItFails();
    EXPECT_EQ(note, "checking…");
    EXPECT_EQ(box, std::vector<std::string>{"Checking…"});
    // The feed held stays: no sentence of failure in the box.
    EXPECT_EQ(Texts(1)[1], "can’t check");
    EXPECT_EQ(BoxText(), nothing);
}

TEST_F(MessagesPageTest, UnreadCardsAreCountedAlsoAfterAFailedCheck)
{
    StartWith({Live("u1"), Live("u2")});
    ShowPage();
    EXPECT_EQ(Texts(1)[1], "2 new");
    const auto [note, box] = RefreshUntilItFails();
    EXPECT_EQ(note, "checking…");
    EXPECT_EQ(Texts(1)[1], "2 new");
    EXPECT_FALSE(At(12).visible);
}

// An open card and a folded one as the user sees them: marks, texts with
// their fonts and places, and the dismiss crosses.
TEST_F(MessagesPageTest, CardsAsDrawn)
{
    kxvtest::EntryParts important;
    // The body fits one line in the regular font, not in bold.
    important.text = "{\"ro\": {\"title\": \"Curs nou\", \"body\": \"aaaa bbbb cccc dddd eeee ffff gggg\"}}";
    important.extra = ", \"priority\": \"important\"";
    StartWith({Live("a", important), Live("b")}, ReadState({"b"}));
    ShowPage();
    const Shell::Art::Theme theme = Shell::Art::CurrentTheme(Page());
    const Box open = At(2);
    EXPECT_EQ(open.h, 16 + 26 + 16 + 2 + 8);
    EXPECT_EQ(At(3), (Box{12, static_cast<short>(44 + open.h + 4), 256, 28, true}));

    struct Drawn {
        std::string text;
        double x, baseline;
        bool bold;
        double size;
        bool operator==(const Drawn&) const = default;
    };
    const auto texts = [](const NewDisplay::NativeContext& ctx) {
        std::vector<Drawn> drawn;
        for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
            drawn.push_back({op->text, op->v[0], op->v[1], op->font.IsBold(), op->font.GetSize()});
        return drawn;
    };
    const double w = 256;
    const NewDisplay::NativeContext card = DG::Host::DrawUserItem(Page(), 2);
    const std::string from = kxvtest::FeedTime(now_ - kDay);
    const std::string date = from.substr(8, 2) + "." + from.substr(5, 2) + "." + from.substr(0, 4);
    const std::vector<Drawn> openTexts{{"Noutate · " + date, 22, 18, false, 11},
                                       {"Curs nou", 12, 38, true, 13},
                                       {"aaaa bbbb cccc dddd eeee ffff gggg", 12, 56, false, 13}};
    EXPECT_EQ(texts(card), openTexts);
    // Important and unread: the cross in the accent colour.
    const std::vector<Stroke> openCross{{theme.accent, 1.4f, {w - 16, 10}, {w - 8, 18}},
                                        {theme.accent, 1.4f, {w - 16, 18}, {w - 8, 10}}};
    EXPECT_EQ(Strokes(card), openCross);
    // The important bar at the left edge and the unread dot before the label.
    int bars = 0, dots = 0;
    for (const auto& polygon : card.Polygons()) {
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const auto& p : polygon.points) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        if (polygon.fill.GetStartColor() != theme.accent)
            continue;
        if (std::fabs(left) < 0.01 && std::fabs(right - 3) < 0.01 && std::fabs(top - 6) < 0.01 &&
            std::fabs(bottom - (open.h - 6)) < 0.01)
            ++bars;
        if (std::fabs(left - 12) < 0.05 && std::fabs(right - 18) < 0.05 && std::fabs(top - 11) < 0.05 &&
            std::fabs(bottom - 17) < 0.05)
            ++dots;
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(dots, 1);

    // Folded and read: a grey triangle, the title on one line, a grey cross under a rule.
    const NewDisplay::NativeContext folded = DG::Host::DrawUserItem(Page(), 3);
    EXPECT_EQ(texts(folded), (std::vector<Drawn>{{"Title", 16, 18.5, false, 13}}));
    const std::vector<Stroke> foldedLines{{theme.rule, 1, {0, 0.5}, {w, 0.5}},
                                          {theme.secondaryText, 1.4f, {w - 16, 10}, {w - 8, 18}},
                                          {theme.secondaryText, 1.4f, {w - 16, 18}, {w - 8, 10}}};
    EXPECT_EQ(Strokes(folded), foldedLines);
    const std::vector<NewDisplay::RecordedPolygon> marks = folded.Polygons();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].fill.GetStartColor(), theme.secondaryText);
    EXPECT_EQ(marks[0].points, (std::vector<NewDisplay::Point>{{4, 10}, {9, 14}, {4, 18}, {4, 10}}));
}
