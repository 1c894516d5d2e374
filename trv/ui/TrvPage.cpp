/*
 * Shows the tool's settings record as a palette page and turns clicks into dialog runs. FillRecent
 * copies the recent files into rows and fills the list in the same order, so list row n is rows[n
 * - 1]. The drawn items keep no data of their own: UserItemUpdate reads the record at each paint,
 * and a redraw is enough to refresh them. The page registers itself once it is built, which lets
 * OpenDialog call Reload after a run.
 */
#include "trv/ui/TrvPage.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "api/ACAPinc.h"
#include "seams/Clock.h"
#include "shell/Art.h"
#include "shell/ModalScope.h"
#include "trv/PathNames.h"
#include "trv/Store.h"
#include "trv/ui/DialogArt.h"
#include "trv/ui/TrvModule.h"

namespace Trv {

namespace {

namespace Art = Shell::Art;

enum Items : short {
    kIntro = 1,
    kOpen = 2,
    kRecentTitle = 3,
    kRecentList = 4,
    kEmptyBox = 5,
    kResultTitle = 6,
    kResultCard = 7
};

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// True for a regular file only; a folder at that path, or a path that can't be examined, counts as
// missing.
bool FileExists(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

GS::UniString U(const std::string& utf8) { return GS::UniString(utf8); }

}  // namespace

std::string WhenText(std::int64_t t, bool withTime)
{
    if (t <= 0)
        return std::string();
    const std::time_t then = static_cast<std::time_t>(t);
    const std::time_t now = Seams::WallNow();
    std::tm at{};
    std::tm today{};
    if (localtime_r(&then, &at) == nullptr || localtime_r(&now, &today) == nullptr)
        return std::string();
    std::tm yesterday = today;
    // Steps back one calendar day rather than 86400 seconds, as a day with a clock change is
    // shorter or longer. On 1 March the day becomes 0, which mktime turns into the last day of
    // February; the -1 below lets it work out summer time itself.
    yesterday.tm_mday -= 1;
    yesterday.tm_isdst = -1;
    const std::time_t before = std::mktime(&yesterday);
    std::tm day{};
    const bool haveYesterday = before != static_cast<std::time_t>(-1) && localtime_r(&before, &day) != nullptr;

    char text[64];
    // Year and day of year are compared together, each against its own date. On 1 January 2025 a
    // file from 31 December 2024 is therefore still "yesterday", though the year differs. Later
    // dates than today fall through to the plain date forms. The double remainder keeps the month
    // index within 0 to 11.
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
        std::snprintf(text, sizeof text, "today");
    else if (haveYesterday && at.tm_year == day.tm_year && at.tm_yday == day.tm_yday)
        std::snprintf(text, sizeof text, "yesterday");
    else if (at.tm_year == today.tm_year)
        std::snprintf(text, sizeof text, "%d %s", at.tm_mday, kMonths[((at.tm_mon % 12) + 12) % 12]);
    else
        std::snprintf(text, sizeof text, "%d %s %04d", at.tm_mday, kMonths[((at.tm_mon % 12) + 12) % 12],
                      at.tm_year + 1900);
    std::string result = text;
    // The time follows whichever form was chosen, as in "today 09:05".
    if (withTime) {
        std::snprintf(text, sizeof text, " %02d:%02d", at.tm_hour, at.tm_min);
        result += text;
    }
    return result;
}

TrvPage::TrvPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Shell::Page(host, tabs, tabItem, ResourceId),
      intro(*this, kIntro),
      openButton(*this, kOpen),
      recentTitle(*this, kRecentTitle),
      recentList(*this, kRecentList),
      emptyBox(*this, kEmptyBox),
      resultTitle(*this, kResultTitle),
      resultCard(*this, kResultCard)
{
    openButton.SetText(U("Generate Mesh from DXF\u2026"));
    openButton.SetIcon(DG::Icon(ACAPI_GetOwnResModule(), ButtonIcon));
    // The columns follow the list's width: at 300 the icon takes 0 to 24, the name 24 to 226 and
    // the date 226 to 294.
    const short w = recentList.GetItemWidth();
    recentList.SetTabFieldCount(3);
    recentList.SetTabFieldProperties(1, 0, 24, DG::ListBox::Center, DG::ListBox::NoTruncate, false, true);
    recentList.SetTabFieldProperties(2, 24, static_cast<short>(w - 74), DG::ListBox::Left, DG::ListBox::MiddleTruncate,
                                     false, true);
    recentList.SetTabFieldProperties(3, static_cast<short>(w - 74), static_cast<short>(w - 6), DG::ListBox::Right,
                                     DG::ListBox::EndTruncate, false, true);
    openButton.Attach(*this);
    recentList.Attach(*this);
    for (DG::UserItem* item : {&recentTitle, &emptyBox, &resultTitle, &resultCard})
        item->Attach(*this);
    // Filled and registered last, when the controls are set up and a Reload from outside can be
    // served.
    FillRecent();
    SetPage(this);
}

TrvPage::~TrvPage()
{
    // Comes first, so that a dialog run can't reload a page that is being taken down.
    ForgetPage(this);
    for (DG::UserItem* item : {&resultCard, &resultTitle, &emptyBox, &recentTitle})
        item->Detach(*this);
    recentList.Detach(*this);
    openButton.Detach(*this);
}

void TrvPage::RedrawDrawnItems()
{
    // The list must be refilled, not just redrawn, because the colour of missing files is stored
    // in its rows at fill time.
    FillRecent();
    for (DG::UserItem* item : {&recentTitle, &emptyBox, &resultTitle, &resultCard})
        item->Redraw();
}

void TrvPage::RefreshCounters() { Reload(); }

void TrvPage::Shown() { Reload(); }

void TrvPage::Reload()
{
    FillRecent();
    resultTitle.Redraw();
    resultCard.Redraw();
}

// Tests the disk again for each file, so a file that has gone or come back changes its row at the
// next fill.
void TrvPage::FillRecent()
{
    rows.clear();
    for (const RecentFile& file : GetStore().recent) {
        Row row;
        row.path = file.path;
        row.name = FileNameOf(file.path);
        row.missing = !FileExists(file.path);
        // For a missing file the word takes the place of the date.
        row.when = row.missing ? "missing" : WhenText(file.opened, false);
        rows.push_back(std::move(row));
    }
    const Gfx::Color secondary = Art::CurrentTheme(*this).secondaryText;
    // Drawing stays off during the rebuild, so the half-filled list is not shown.
    recentList.DisableDraw();
    recentList.DeleteAllItems();
    for (const Row& row : rows) {
        recentList.AppendItem();
        // Rows count from 1 and the new one is last, so the count is also its number.
        const short n = recentList.GetItemCount();
        recentList.SetTabItemIcon(n, 1, DG::Icon(ACAPI_GetOwnResModule(), FileIcon));
        recentList.SetTabItemText(n, 2, U(row.name));
        recentList.SetTabItemText(n, 3, U(row.when));
        if (row.missing)
            recentList.SetItemColor(n, secondary);
    }
    recentList.EnableDraw();
    recentList.Redraw();
    // The list and the empty box take turns; one of them is hidden.
    if (rows.empty()) {
        recentList.Hide();
        emptyBox.Show();
    } else {
        emptyBox.Hide();
        recentList.Show();
    }
    // The title carries the number of recent files, which may have changed.
    recentTitle.Redraw();
}

void TrvPage::RecentPicked(short row)
{
    if (row < 1 || row > static_cast<short>(rows.size()))
        return;
    // Leaves no selection behind, as a row acts as a button here.
    recentList.DeselectItem(row);
    // A copy, because both FillRecent and the Reload after a dialog run clear rows, and a
    // reference would be left dangling.
    const Row picked = rows[static_cast<std::size_t>(row - 1)];
    // The file may have gone since the list was filled, so it is tested again at the click.
    if (picked.missing || !FileExists(picked.path)) {
        // The entry is removed, saved and gone from the list before the alert appears.
        RemoveRecent(GetStore(), picked.path);
        SaveStore();
        FillRecent();
        resultTitle.Redraw();
        resultCard.Redraw();
        Shell::ModalScope scope;
        DG::InformationAlert(U("\u201c" + picked.name + "\u201d is no longer there"),
                             U("It was in " + FolderOf(picked.path) +
                               ". It is taken off Recent Files. If it moved, open it from its new folder with "
                               "Generate Mesh from DXF\u2026 and Open\u2026."),
                             U("OK"), GS::UniString(), GS::UniString());
        return;
    }
    OpenDialog(picked.path);
}

void TrvPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &openButton)
        OpenDialog(std::string());
}

void TrvPage::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    // Only clicks on a real row count; row numbers start at 1.
    if (ev.GetSource() == &recentList && ev.GetListItem() >= 1)
        RecentPicked(ev.GetListItem());
}

void TrvPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    // One handler paints all four drawn items and tells them apart by the event's source.
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    NewDisplay::NativeContext& ctx = plane.GetContext();
    const Art::Theme theme = Art::CurrentTheme(*this);
    const float w = ev.GetClientWidth();
    const float h = ev.GetClientHeight();
    const Store& store = GetStore();
    if (ev.GetSource() == &recentTitle) {
        const std::string note = store.recent.empty() ? std::string() : std::to_string(store.recent.size());
        Art::DrawSectionTitle(ctx, w, h, theme, U("Recent Files"), U(note));
    } else if (ev.GetSource() == &emptyBox) {
        Art::DrawEmptyBox(ctx, w, h, theme, U("No recent files"), U("The DXF files you open appear here."));
    } else if (ev.GetSource() == &resultTitle) {
        // Before the first mesh the time is 0 or less, WhenText returns nothing and the title
        // stands alone.
        Art::DrawSectionTitle(ctx, w, h, theme, U("Last Result"), U(WhenText(store.lastResult.made, true)));
    } else if (ev.GetSource() == &resultCard) {
        const LastResult& last = store.lastResult;
        // The same test on the time decides between the placeholder text and the card's three
        // lines.
        if (last.made <= 0) {
            Art::DrawText(ctx, U("No mesh made yet."), 0, 15, false, true, theme.secondaryText, w);
            return;
        }
        Art::FillCircle(ctx, 4, 8, 4, theme.green);
        // Gives, for example, "1 point" or a count with "points", then whether the Survey Point
        // was set or kept.
        const GS::UniString first = DialogArt::FormatCount(last.points) + U(last.points == 1 ? " point" : " points") +
                                    U(" \u00b7 ") + U(last.surveyPointSet ? "Survey Point set" : "Survey Point kept");
        Art::DrawText(ctx, first, 16, 12, true, false, theme.text, w - 16);
        Art::DrawText(ctx, U("Layer: " + last.layer), 16, 29, false, true, theme.secondaryText, w - 16);
        Art::DrawText(ctx, U(last.file), 16, 45, false, true, theme.secondaryText, w - 16);
    }
}

}  // namespace Trv
