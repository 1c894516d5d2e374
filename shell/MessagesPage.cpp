/*
 * Shows the feed service's messages as cards that are either folded or open. Every change funnels
 * into RefreshCounters, which copies the service's list into `shown`, lets Fold decide which cards
 * stand open, and lays the page out again only when the text key from ViewKey differs. Layout,
 * painting and mouse handling all index that same copy by slot, so `shown` and `folded` must
 * change together. Ids of cards that stood open while the page was showing gather in `seen` and
 * are reported as read when the page is hidden.
 */
#include "shell/MessagesPage.h"

#include <cmath>
#include <ctime>

#include "core/Links.h"
#include "core/Messages.h"
#include "seams/Clock.h"
#include "shell/Art.h"

namespace Shell {

namespace {

using Card = Core::MessagesModel::Shown;

// Item numbers in the dialog resource. Cards take 2 to 6 and links 7 to 11, so the two ranges hold
// exactly kSlots items each; a larger kSlots would run the cards into the links.
enum Items : short { kHeader = 1, kFirstCard = 2, kFirstLink = 7, kEmptyBox = 12, kRefresh = 13, kOffers = 14 };

constexpr short kLeft = 12;
constexpr short kWidth = 256;
constexpr short kFirstTop = 44;
constexpr short kFoldedHeight = 28;
// Used both for measuring in OpenHeight and for drawing in DrawCard; with two different widths the
// text would wrap differently from the height reserved for it.
constexpr double kTextWidth = 236;
constexpr short kLinkHeight = 24;
constexpr short kLinkCost = 36;  // the button and the space below it
constexpr short kNoLinkSpace = 4;
constexpr short kEmptyHeight = 64;
constexpr short kRowAfterEmpty = 120;
constexpr short kRowGap = 8;
constexpr short kRowHeight = 36;
constexpr short kOffersX = 148;
constexpr short kOffersWidth = 120;
// Limits the summed height, link space included, of the cards that Fold opens by itself.
constexpr int kFoldBudget = 480;
// The dismiss area is the card's top right corner. On a 256 wide card the cross spans x 240 to 248
// and y 10 to 18, folded or open, so the area leaves a margin around it in both states.
constexpr short kDismissX = 232;
constexpr short kDismissY = 25;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

GS::UniString U8(const std::string& text) { return Art::U(text.c_str()); }

}  // namespace

MessagesPage::MessagesPage(PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Page(host, tabs, tabItem, ResourceId),
      header(*this, kHeader),
      emptyBox(*this, kEmptyBox),
      refresh(*this, kRefresh),
      offers(*this, kOffers)
{
    // The items live behind pointers so that their addresses stay fixed: SlotOf recognises an
    // event's source by address.
    for (short slot = 0; slot < kSlots; ++slot) {
        cards.push_back(std::make_unique<DG::UserItem>(*this, static_cast<short>(kFirstCard + slot)));
        links.push_back(std::make_unique<DG::Button>(*this, static_cast<short>(kFirstLink + slot)));
    }
    // The page has three observer bases; each cast names the one the item reports to.
    header.Attach(static_cast<DG::UserItemObserver&>(*this));
    emptyBox.Attach(static_cast<DG::UserItemObserver&>(*this));
    for (auto& card : cards)
        card->Attach(static_cast<DG::UserItemObserver&>(*this));
    for (auto& link : links)
        link->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    refresh.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    offers.Attach(static_cast<DG::CheckItemObserver&>(*this));
    SetLayoutAnchor(header, 12, 12);
    // Runs while `built` is still false: the first layout is then unconditional, and the palette
    // is not asked to resize for a page still under construction.
    RefreshCounters();
    built = true;
}

MessagesPage::~MessagesPage()
{
    // Observers are detached while the items still exist, before the vectors delete theirs.
    offers.Detach(static_cast<DG::CheckItemObserver&>(*this));
    refresh.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    for (auto& link : links)
        link->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    for (auto& card : cards)
        card->Detach(static_cast<DG::UserItemObserver&>(*this));
    emptyBox.Detach(static_cast<DG::UserItemObserver&>(*this));
    header.Detach(static_cast<DG::UserItemObserver&>(*this));
    links.clear();
    cards.clear();
}

// ---- state and layout ----------------------------------------------------------------------

void MessagesPage::RefreshCounters()
{
    shown = Core::Messages::Shown();
    // Must follow the new `shown`, because it sizes `folded` to match; the code below indexes both
    // with the same number.
    Fold();
    // Only open cards on a visible page count as seen. Refreshes in the constructor or in the
    // background add nothing, so a message isn't reported as read before its text was on screen.
    if (IsShowing()) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (!folded[i])
                seen.insert(shown[i].id);
    }
    // The service holds the setting and the box follows it; a click goes the other way, through
    // CheckItemChanged.
    if (offers.IsChecked() != Core::Messages::ShowOffers())
        offers.SetState(Core::Messages::ShowOffers());
    // Built after Fold because the fold flags are part of the key. An unchanged key ends the
    // refresh without moving or repainting anything.
    const std::string key = ViewKey();
    if (built && key == viewKey)
        return;
    viewKey = key;
    Layout();
    RedrawDrawnItems();
}

// Cards are decided from the top. One the user opened is always open; a read, unimportant one is
// folded; the rest open while they fit the budget, and the first is exempt from it. With four
// unread cards costing 200, 200, 200 and 70, the first two open (400), the third would reach 600
// and stays folded, and the fourth still opens at 470.
void MessagesPage::Fold()
{
    folded.assign(shown.size(), true);
    int total = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const Card& card = shown[i];
        const int cost = OpenHeight(card) + (card.link.empty() ? kNoLinkSpace : kLinkCost);
        if (opened.count(card.id) == 0) {
            if (!card.unread && !card.important)
                continue;
            if (i > 0 && total + cost > kFoldBudget)
                continue;
        }
        folded[i] = false;
        // Cards opened by the user are added too, so they leave less room for those below.
        total += cost;
    }
}

// Adds up the same distances DrawCard uses: title from y 26, a gap of 2 before the body, 8 below.
// A title 15.6 high and a body of 30 give 15 + 26 + 32 + 8 = 81. Change both methods together.
short MessagesPage::OpenHeight(const Card& card) const
{
    double height = std::floor(Art::WrappedHeight(U8(card.text.title), true, false, kTextWidth)) + 26;
    if (!card.text.body.empty())
        height += Art::WrappedHeight(U8(card.text.body), false, false, kTextWidth) + 2;
    return static_cast<short>(height + 8);
}

// The slot must hold a card; Layout skips the empty ones before asking.
short MessagesPage::CardHeight(size_t slot) const { return folded[slot] ? kFoldedHeight : OpenHeight(shown[slot]); }

// With no cards the key still has the status part, such as "0|0|0|1", so it is never empty. Shown
// relies on that when it clears `viewKey` to force a layout.
std::string MessagesPage::ViewKey() const
{
    const Core::Messages::Status& status = Core::Messages::Current();
    std::string key = std::to_string(status.state) + "|" + (status.hasFeed ? "1" : "0") + "|" +
                      std::to_string(status.checkedAt) + "|" + (Core::Messages::ShowOffers() ? "1" : "0");
    for (size_t i = 0; i < shown.size(); ++i) {
        const Card& card = shown[i];
        key += "|" + card.id + "/" + (card.unread ? "1" : "0") + "/" + (card.important ? "1" : "0") + "/" +
               (folded[i] ? "1" : "0") + "/" + card.text.title + "/" + std::to_string(card.text.body.size()) + "/" +
               card.link + "/" + card.text.button;
    }
    return key;
}

// Stacks the cards from y 44 and puts the Refresh row below them. One folded card ends at 72, the
// space after it at 76, the row sits at 84 and the wanted height is 120. An empty page has its row
// at 120 and wants 156.
void MessagesPage::Layout()
{
    short y = kFirstTop;
    emptyBox.SetVisibility(shown.empty());
    if (shown.empty()) {
        Place(emptyBox, kLeft, kFirstTop, kWidth, kEmptyHeight);
        y = kRowAfterEmpty;
    }
    // Goes through all slots, not just the filled ones, so that items left from a longer list are
    // hidden.
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const bool hasCard = slot < shown.size();
        // The order of the tests matters: `hasCard` keeps the later ones from reading past the end
        // of `shown` and `folded`.
        const bool hasLink = hasCard && !shown[slot].link.empty() && !folded[slot];
        cards[slot]->SetVisibility(hasCard);
        links[slot]->SetVisibility(hasLink);
        if (!hasCard)
            continue;
        const short height = CardHeight(slot);
        Place(*cards[slot], kLeft, y, kWidth, height);
        y = static_cast<short>(y + height);
        if (hasLink) {
            links[slot]->SetText(U8(shown[slot].text.button));
            Place(*links[slot], kLeft, y, kWidth, kLinkHeight);
            y = static_cast<short>(y + kLinkCost);
        } else {
            y = static_cast<short>(y + kNoLinkSpace);
        }
    }
    const short row = shown.empty() ? y : static_cast<short>(y + kRowGap);
    Place(refresh, kLeft, row);
    Place(offers, kOffersX, row, kOffersWidth, kLinkHeight);
    const short wanted = static_cast<short>(row + kRowHeight);
    // `laidOutHeight` starts at 0, so the first layout always stores its height.
    if (wanted != laidOutHeight) {
        laidOutHeight = wanted;
        SetWantedHeight(wanted, built);
    }
}

// Gives -1 also for a known item whose slot holds no message now, so callers may index `shown`
// with any result that isn't negative.
int MessagesPage::SlotOf(const DG::Item* item) const
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (item == cards[slot].get() || item == links[slot].get())
            return slot < static_cast<int>(shown.size()) ? slot : -1;
    }
    return -1;
}

void MessagesPage::RedrawDrawnItems()
{
    header.Redraw();
    emptyBox.Redraw();
    for (auto& card : cards)
        card->Redraw();
}

// ---- page and user events ------------------------------------------------------------------

void MessagesPage::Shown()
{
    Core::Messages::ReloadState();
    // Forces a full layout on each show, even if nothing in the list changed. The page already
    // counts as showing here, so the open cards are recorded as seen.
    viewKey.clear();
    RefreshCounters();
}

void MessagesPage::Hidden()
{
    // Cards opened by hand last for one visit; the next one starts from Fold's own choice.
    opened.clear();
    if (seen.empty())
        return;
    // The ids are copied and `seen` emptied before the call. SetShowing has already cleared the
    // showing flag, so a refresh during the call would add none back.
    const std::vector<std::string> ids(seen.begin(), seen.end());
    seen.clear();
    Core::Messages::MarkRead(ids);
}

void MessagesPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &refresh) {
        host.Log(Art::U("Messages: Refresh"));
        Core::Messages::ReloadState();
        Core::Messages::CheckNow("Refresh");
        return;
    }
    const int slot = SlotOf(ev.GetSource());
    // SlotOf matches cards as well as links, so the source is compared once more.
    if (slot < 0 || ev.GetSource() != links[slot].get())
        return;
    // A copy, so that the id and link outlive any replacement of `shown` during the calls below.
    const Card card = shown[slot];
    if (Core::Messages::LinkAllowed(card.link)) {
        host.Log(U8("Messages: opened the link of " + card.id));
        Core::OpenURL(U8(card.link));
    } else {
        host.Log(U8("Messages: the link of " + card.id + " was refused"));
    }
}

void MessagesPage::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &offers)
        Core::Messages::SetShowOffers(offers.IsChecked());
}

void MessagesPage::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    const int slot = SlotOf(ev.GetSource());
    if (slot < 0 || ev.GetSource() != cards[slot].get())
        return;
    if (processed != nullptr)
        *processed = true;
    // Copied because RefreshCounters replaces `shown`, which would leave a reference dangling.
    const std::string id = shown[slot].id;
    const short x = ev.GetPosition().GetX();
    const short y = ev.GetPosition().GetY();
    if (x >= kDismissX && y <= kDismissY) {
        // The id leaves both sets first, so Hidden won't report a dismissed message as read.
        opened.erase(id);
        seen.erase(id);
        Core::Messages::Dismiss(id);
    } else if (folded[slot]) {
        // An id in `opened` passes Fold whatever the budget says.
        opened.insert(id);
        RefreshCounters();
    } else if (opened.erase(id) > 0) {
        // Reached only for a card that was opened by a click; others ignore the click. Fold
        // decides afresh, so an unread card that fits the budget stays open.
        RefreshCounters();
    }
}

// ---- drawing --------------------------------------------------------------------------------

GS::UniString MessagesPage::HeaderMeta() const
{
    const Core::Messages::Status& status = Core::Messages::Current();
    const int unread = Core::MessagesModel::UnreadCount(shown);
    if (status.state == Core::Messages::kChecking)
        return Art::U("checking…");
    if (unread >= 1)
        return GS::UniString::Printf("%d new", unread);
    if (status.state == Core::Messages::kFailed)
        return Art::U("can’t check");
    if (status.hasFeed && status.checkedAt > 0) {
        const std::time_t checked = static_cast<std::time_t>(status.checkedAt);
        const std::time_t now = Seams::WallNow();
        std::tm then{};
        std::tm today{};
        localtime_r(&checked, &then);
        localtime_r(&now, &today);
        char text[32];
        // Compares local calendar days, not elapsed time: a check at 23:50 on 30 December reads
        // "checked 30 Dec" twenty minutes later.
        if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday)
            std::snprintf(text, sizeof text, "checked %02d:%02d", then.tm_hour, then.tm_min);
        else
            std::snprintf(text, sizeof text, "checked %d %s", then.tm_mday, kMonths[then.tm_mon]);
        return Art::U(text);
    }
    return Art::U("not checked");
}

GS::UniString MessagesPage::EmptyText() const
{
    const Core::Messages::Status& status = Core::Messages::Current();
    switch (status.state) {
    case Core::Messages::kIdle:
        return Art::U("Not checked yet.");
    case Core::Messages::kChecking:
        return Art::U("Checking…");
    case Core::Messages::kFailed:
        // After a failed check the text stays empty if an earlier feed is at hand; the header
        // still tells of the failure.
        return status.hasFeed ? GS::UniString() : Art::U("Couldn’t check for notifications.");
    default:
        return GS::UniString();
    }
}

void MessagesPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    // Keep `plane` alive for the whole method, since `ctx` is a reference obtained from it.
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    NewDisplay::NativeContext& ctx = plane.GetContext();
    const Art::Theme theme = Art::CurrentTheme(*this);
    const float w = ev.GetClientWidth();
    const float h = ev.GetClientHeight();
    if (ev.GetSource() == &header) {
        Art::DrawSectionTitle(ctx, w, h, theme, Art::U("Notifications"), HeaderMeta());
    } else if (ev.GetSource() == &emptyBox) {
        Art::DrawEmptyBox(ctx, w, h, theme, Art::U("No notifications from KESTRIX right now."), EmptyText());
    } else {
        const int slot = SlotOf(ev.GetSource());
        if (slot >= 0 && ev.GetSource() == cards[slot].get())
            DrawCard(ctx, static_cast<size_t>(slot), w, h);
    }
}

void MessagesPage::DrawCard(NewDisplay::NativeContext& ctx, size_t slot, float w, float h) const
{
    const Art::Theme theme = Art::CurrentTheme(*this);
    const Card& card = shown[slot];
    if (slot > 0)
        Art::StrokeLine(ctx, 0, 0.5f, w, 0.5f, theme.rule, 1);
    // A folded card is one line: a triangle pointing right, the title and the cross, all centred
    // on h / 2, which is 14 at the folded height of 28.
    if (folded[slot]) {
        Art::FillPolygon(ctx, {4, h / 2 - 4, 9, h / 2, 4, h / 2 + 4}, card.unread ? theme.accent : theme.secondaryText);
        Art::DrawText(ctx, U8(card.text.title), 16, h / 2 + 4.5, false, false, theme.text, w - 44);
        Art::StrokeLine(ctx, w - 16, h / 2 - 4, w - 8, h / 2 + 4, theme.secondaryText, 1.4f);
        Art::StrokeLine(ctx, w - 16, h / 2 + 4, w - 8, h / 2 - 4, theme.secondaryText, 1.4f);
        return;
    }
    if (card.important)
        Art::FillRoundRect(ctx, 0, 6, 3, h - 6, 1.5f, theme.accent);
    float x = 12;
    if (card.unread) {
        Art::FillCircle(ctx, 15, 14, 3, theme.accent);
        x = 22;
    }
    const Gfx::Color& labelColour = card.important ? theme.accent : theme.secondaryText;
    const std::string label = Core::MessagesModel::Label(card.type, card.language) + " · " + card.date;
    // The label may reach x = w - 24, which is 232 on a 256 wide card: the edge of the dismiss
    // area.
    Art::DrawText(ctx, U8(label), x, 18, false, true, labelColour, w - x - 24);
    Art::StrokeLine(ctx, w - 16, 10, w - 8, 18, labelColour, 1.4f);
    Art::StrokeLine(ctx, w - 16, 18, w - 8, 10, labelColour, 1.4f);
    // The height returned here places the body, so a title of several lines pushes it down.
    const double titleHeight = Art::DrawWrapped(ctx, U8(card.text.title), 12, 26, true, false, theme.text, kTextWidth);
    if (!card.text.body.empty())
        Art::DrawWrapped(ctx, U8(card.text.body), 12, 26 + titleHeight + 2, false, false, theme.text, kTextWidth);
}

}  // namespace Shell
