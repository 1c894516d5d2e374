/*
 * Builds the palette's start page: four painted tool rows, a status text and a column of buttons
 * that come and go. Apart from the last Put Back message and the last height, the page keeps no
 * state; Layout reads Core afresh and derives from it which buttons show and what they say.
 * ButtonClicked tests Core again to decide what a click means, so a label in Layout and its branch
 * there have to change together. The clicks are followed by a new layout, except Download, which
 * only opens a URL, and Refresh, which hands over to the palette. Titles and rows are painted in
 * update events, so they need a Redraw when their state changes.
 */
#include "shell/HomePage.h"

#include <ctime>

#include "core/Installer.h"
#include "core/LegacyDetector.h"
#include "core/Links.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/UpdateModel.h"
#include "core/Updater.h"
#include "core/Version.h"
#include "seams/Clock.h"
#include "shell/AboutDialog.h"
#include "shell/Art.h"
#include "shell/Module.h"
#include "shell/VantorPalette.h"

namespace Shell {

namespace {

constexpr short kLeft = 12;
constexpr short kWidth = 256;
constexpr short kTop = 64;  // the tools section title; the header bar sits above it
constexpr short kTitleHeight = 22;
constexpr short kRowHeight = 40;
constexpr short kButtonHeight = 28;
// Four points narrower than the item's kWidth, so the text is measured as wrapping slightly early
// and the height reserved for it errs on the tall side.
constexpr double kTextWidth = 252;

// What a tool does, after "Ready" on its row.
const char* const kToolNotes[] = {"survey to mesh", "draw order", "Project Info", "signatures"};

// True while the standalone Corvane was on at start, is still on and can be moved.
// HomePage::UpdatesText repeats this test for its Corvane line; keep the two alike, or the text
// and the button disagree.
bool CorvaneOffered()
{
    const Core::LegacyInfo& corvane = Core::Legacy(Core::LegacyTool::Corvane);
    return corvane.found && !corvane.disabledAtStart && corvane.writable && !corvane.disabledNow;
}

// "checked 09:05" today, else "checked 3 Mar".
std::string CheckedNote(int64_t checkedAt)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t then = static_cast<std::time_t>(checkedAt);
    const std::time_t now = static_cast<std::time_t>(Seams::WallNow());
    std::tm a{};
    std::tm b{};
    if (localtime_r(&then, &a) == nullptr || localtime_r(&now, &b) == nullptr)
        return "checked";
    char text[32];
    // Both the year and the day of the year must match, so this is the calendar day and not the
    // last 24 hours: a check at 23:50 read at 00:10 already shows its date.
    if (a.tm_year == b.tm_year && a.tm_yday == b.tm_yday)
        std::snprintf(text, sizeof text, "checked %02d:%02d", a.tm_hour, a.tm_min);
    else
        std::snprintf(text, sizeof text, "checked %d %s", a.tm_mday, kMonths[a.tm_mon % 12]);
    return text;
}

// The note beside the "Updates" title. A running check wins over an older result, and an older
// result wins over a failure, so a failed check still shows when the last good answer came.
std::string UpdatesNote()
{
    const Core::UpdateCheck::Status& check = Core::UpdateCheck::Current();
    if (check.state == Core::UpdateCheck::kChecking)
        return "checking…";
    // A result without a positive time falls through, since CheckedNote would turn it into a date
    // around 1970.
    if (check.available && check.checkedAt >= 1)
        return CheckedNote(check.checkedAt);
    if (check.state == Core::UpdateCheck::kFailed)
        return "can’t check";
    return "not checked";
}

}  // namespace

// The order of the body matters: Layout places the rows, so they must exist first, and
// RefreshCounters then labels the Put Back button, which Layout only shows or hides. The rows take
// the item numbers 3 to 6, directly before kUpdatesTitle.
HomePage::HomePage(PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Page(host, tabs, tabItem, ResourceId),
      header(*this, kHeader),
      toolsTitle(*this, kToolsTitle),
      updatesTitle(*this, kUpdatesTitle),
      updatesText(*this, kUpdatesText),
      download(*this, kDownload),
      install(*this, kInstall),
      goBack(*this, kGoBack),
      installIn(*this, kInstallIn),
      corvane(*this, kCorvane),
      putBack(*this, kPutBack),
      refresh(*this, kRefresh)
{
    for (short i = 0; i < static_cast<short>(rows.size()); ++i)
        rows[i] = new DG::UserItem(*this, static_cast<short>(kFirstRow + i));
    for (DG::UserItem* item : {&header, &toolsTitle, &updatesTitle})
        item->Attach(static_cast<DG::UserItemObserver&>(*this));
    for (DG::UserItem* row : rows)
        row->Attach(static_cast<DG::UserItemObserver&>(*this));
    for (DG::Button* button : {&download, &install, &goBack, &installIn, &corvane, &putBack, &refresh})
        button->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    SetLayoutAnchor(toolsTitle, kLeft, kTop);
    Layout();
    RefreshCounters();
    // Set last, so the height reported from within the constructor goes to SetWantedHeight with
    // false and later ones with true.
    built = true;
}

// Undoes the constructor. The page owns the rows through plain pointers, so each is detached and
// then deleted here, while the page they were created on still exists.
HomePage::~HomePage()
{
    for (DG::Button* button : {&download, &install, &goBack, &installIn, &corvane, &putBack, &refresh})
        button->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    for (DG::UserItem* row : rows) {
        row->Detach(static_cast<DG::UserItemObserver&>(*this));
        delete row;
    }
    for (DG::UserItem* item : {&header, &toolsTitle, &updatesTitle})
        item->Detach(static_cast<DG::UserItemObserver&>(*this));
}

// Decides from one reading of Core which buttons show, labels those, then places everything from
// top to bottom. It may be called at any time and as often as needed; it does not repaint the
// drawn items, which is why RefreshCounters adds a redraw.
void HomePage::Layout()
{
    const Core::UpdateCheck::Status& check = Core::UpdateCheck::Current();
    const bool newer = Core::UpdateCheck::UpdateAvailable();
    const int dl = Core::UpdateDownload::Current().state;
    const bool atQuit = Core::UpdateDownload::InstallsAtQuit();
    const std::string pending = Core::Updater::PendingGoBack();
    const std::string goBackVersion = Core::Updater::GoBackVersion();
    const Core::Installer::Status& inst = Core::Installer::Current();
    const bool busy = inst.state == Core::Installer::kBusy;
    const std::vector<int> installable = Core::Installer::Installable();
    // A staged update that will not go in by itself at quit, so the user has to start it.
    const bool installNow = newer && !busy && !atQuit && dl == Core::UpdateDownload::Staged;
    const bool updateRefused = inst.state == Core::Installer::kFailed && inst.kind == Core::Installer::kUpdate;

    // The manual download also appears beside Install Now once an update job has failed, which
    // leaves the user another way to the new version.
    const bool showDownload =
        newer && !busy && (Core::UpdateDownload::OffersManualDownload() || (installNow && updateRefused));
    if (showDownload)
        download.SetText(Art::U(("Download KESTRIX Vantor " + check.latest + "…").c_str()));
    // For updates that install at quit the button is a choice between taking and skipping. It is
    // left out when the running version was withdrawn, because that update can't be skipped, and
    // while a Go Back is pending.
    const bool showInstall =
        installNow || (atQuit && !check.runningWithdrawn && pending.empty() && newer &&
                       (dl == Core::UpdateDownload::Staged || dl == Core::UpdateDownload::HeldBack));
    // Three labels for one button: staged and not at quit gives "Install Now", staged and at quit
    // "Don’t Install", held back "Install When I Quit". ButtonClicked tells them apart by the same
    // two facts.
    if (showInstall)
        install.SetText(Art::U(dl == Core::UpdateDownload::Staged ? (installNow ? "Install Now" : "Don’t Install")
                                                                  : "Install When I Quit"));
    // A pending Go Back keeps the button even without a version to go back to, so that it can
    // still be cancelled.
    const bool showGoBack = !busy && (!pending.empty() || !goBackVersion.empty());
    if (showGoBack)
        goBack.SetText(Art::U(pending.empty() ? ("Go Back to " + goBackVersion).c_str() : "Cancel Go Back"));
    const bool showInstallIn = !installable.empty() && !busy;
    if (showInstallIn)
        installIn.SetText(Art::U(("Install in " + Core::Installer::Names(installable)).c_str()));
    const bool showCorvane = CorvaneOffered();
    if (showCorvane)
        corvane.SetText(Art::U(Core::Updater::IsRetiring(Core::LegacyTool::Corvane) ? "Keep Corvane"
                                                                                    : "Retire Corvane When I Quit"));
    const bool showPutBack = Core::Updater::RetiredAddOnCount() > 0;

    Place(header, kLeft, 12, kWidth, 40);
    Place(toolsTitle, kLeft, kTop, kWidth, kTitleHeight);
    // Rows of 40 points every 42 leave a gap of 2: their tops are 90, 132, 174 and 216, and the
    // last ends at 256.
    for (short i = 0; i < static_cast<short>(rows.size()); ++i)
        Place(*rows[i], kLeft, static_cast<short>(kTop + 26 + 42 * i), kWidth, kRowHeight);
    Place(updatesTitle, kLeft, kTop + 244, kWidth, kTitleHeight);
    const GS::UniString text = UpdatesText();
    updatesText.SetText(text);
    const auto g = static_cast<short>(Art::NativeTextHeight(text, true, kTextWidth) + 4);
    Place(updatesText, kLeft, kTop + 272, kWidth, g);
    auto y = static_cast<short>(kTop + 272 + g + 8);
    const std::pair<DG::Button*, bool> buttons[] = {{&download, showDownload}, {&install, showInstall},
                                                    {&goBack, showGoBack},     {&installIn, showInstallIn},
                                                    {&corvane, showCorvane},   {&putBack, showPutBack}};
    // A hidden button takes no space. With a measured text height of 56, g is 60 and the column
    // starts at 64 + 272 + 60 + 8 = 404; two shown buttons put Refresh at 468 and the wanted
    // height is 504.
    for (const auto& [button, shown] : buttons) {
        button->SetVisibility(shown);
        if (shown) {
            Place(*button, kLeft, y, kWidth, kButtonHeight);
            y = static_cast<short>(y + 32);
        }
    }
    Place(refresh, kLeft, y);
    const auto wanted = static_cast<short>(y + 36);
    // Layout runs after many clicks; only a changed height is passed on.
    if (wanted != lastWantedHeight) {
        lastWantedHeight = wanted;
        SetWantedHeight(wanted, built);
    }
}

// Labels the Put Back button before Layout decides on showing it. At zero the old label stays, as
// the button is then hidden.
void HomePage::RefreshCounters()
{
    const unsigned int retired = Core::Updater::RetiredAddOnCount();
    if (retired > 0)
        putBack.SetText(Art::U(("Put Back Retired Add-Ons (" + std::to_string(retired) + ")").c_str()));
    Layout();
    RedrawDrawnItems();
}

void HomePage::RedrawDrawnItems()
{
    header.Redraw();
    toolsTitle.Redraw();
    updatesTitle.Redraw();
    for (DG::UserItem* row : rows)
        row->Redraw();
}

void HomePage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    const auto log = [this](const std::string& text) { host.Log(Art::U(("Home: " + text).c_str())); };
    const auto* source = ev.GetSource();
    // A copy, so the log line and SetSkip below use the version that was current when the click
    // arrived.
    const std::string version = Core::UpdateDownload::Current().version;
    if (source == &putBack) {
        // Kept in the member because UpdatesText shows it; the RefreshCounters below rebuilds that
        // text.
        note = Core::Updater::RestoreRetired();
        host.Log(Art::U(note.c_str()));
        RefreshCounters();
    } else if (source == &refresh) {
        log("Refresh");
        // The detection, the scan and the check are started before the palette is refreshed, so
        // that it reads what they have left behind.
        Core::RetestLegacy();
        Core::Installer::Scan();
        Core::UpdateCheck::CheckNow("Refresh");
        VantorPalette::RefreshIfOpen();
    } else if (source == &installIn) {
        log("Install in " + Core::Installer::Names(Core::Installer::Installable()));
        Core::Installer::InstallAll();
        Layout();
    } else if (source == &download) {
        log("Download");
        Core::OpenURL(Art::U(Core::UpdateCheck::DownloadUrl().c_str()));
    } else if (source == &install) {
        if (!Core::UpdateDownload::InstallsAtQuit()) {
            log("Install Now (" + version + ")");
            Core::Installer::UpdateAll();
            Layout();
            return;
        }
        // Staged means the update would go in at quit, so the click declines it; otherwise the
        // button read "Install When I Quit" and the click withdraws an earlier refusal.
        if (Core::UpdateDownload::Current().state == Core::UpdateDownload::Staged) {
            log("Don't Install " + version);
            Core::Updater::SetSkip(version);
        } else {
            log("Install " + version + " When I Quit");
            Core::Updater::SetSkip(std::string());
        }
        // Runs after the skip has changed and before the page is laid out, so the labels come from
        // the state it leaves.
        Core::UpdateDownload::Consider();
        RefreshCounters();
    } else if (source == &goBack) {
        // The same test that chose the label: with a pending version the click cancels, without
        // one it asks for the Go Back.
        const std::string pending = Core::Updater::PendingGoBack();
        std::string message;
        if (!pending.empty()) {
            log("Cancel Go Back");
            message = Core::Updater::CancelGoBack();
        } else {
            log("Go Back to " + Core::Updater::GoBackVersion());
            message = Core::Updater::GoBack();
        }
        host.Log(Art::U(message.c_str()));
        Core::UpdateDownload::Consider();
        RefreshCounters();
    } else if (source == &corvane) {
        // Read before the switch, since the log line below depends on the earlier value.
        const bool wasRetiring = Core::Updater::IsRetiring(Core::LegacyTool::Corvane);
        Core::Updater::SetRetire(Core::LegacyTool::Corvane, !wasRetiring);
        log(wasRetiring ? "Corvane kept" : "Corvane will be retired when Archicad quits");
        RefreshCounters();
    }
}

// Paints one row. The tool number, 0 to 3, is the index into rows and kToolNotes and is also cast
// to ToolId, so all three must keep the same order.
void HomePage::DrawToolRow(const DG::UserItemUpdateEvent& ev, int tool) const
{
    const auto id = static_cast<Core::ToolId>(tool);
    const Module* module = ModuleFor(id);
    const Art::Theme theme = Art::CurrentTheme(*this);
    const Gfx::Color amber = theme.amber;  // theme colour 13
    // Only a starting value for the call below; it is used solely when StandaloneTool returns
    // true.
    Core::LegacyTool standalone = Core::LegacyTool::Corvane;
    const bool hasStandalone = module->StandaloneTool(standalone);
    const Core::LegacyInfo* info = hasStandalone ? &Core::Legacy(standalone) : nullptr;
    const char* status = "Ready";
    const char* rowNote = kToolNotes[tool];
    Gfx::Color colour = theme.green;
    bool paused = false;
    // Tested before the pause, because a switch made since the start needs a restart whatever the
    // module does. On at start and off now gives "Standalone off" with "restart Archicad".
    if (info != nullptr && info->found && info->disabledNow != info->disabledAtStart) {
        status = info->disabledNow ? "Standalone off" : "Standalone on";
        rowNote = "restart Archicad";
        colour = amber;
        paused = module->IsPaused();
    } else if (module->IsPaused()) {
        status = "Standalone installed";
        rowNote = "paused";
        colour = amber;
        paused = true;
    }
    Art::DrawToolRow(ev.GetNativeContext(), ev.GetClientWidth(), ev.GetClientHeight(), theme, module->LogoIcon(),
                     Art::U(Core::ToolName(id)), Art::U(status), Art::U(rowNote), colour, paused, tool == 3);
}

void HomePage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    const auto* source = ev.GetSource();
    NewDisplay::NativeContext& ctx = ev.GetNativeContext();
    const Art::Theme theme = Art::CurrentTheme(*this);
    if (source == &header) {
        Art::DrawHeaderBar(ctx, ev.GetClientWidth(), ev.GetClientHeight(), theme, Art::U("KESTRIX Vantor"),
                           AboutDialog::LogoIcon);
    } else if (source == &toolsTitle) {
        Art::DrawSectionTitle(ctx, ev.GetClientWidth(), ev.GetClientHeight(), theme, Art::U("Your Tools"),
                              GS::UniString());
    } else if (source == &updatesTitle) {
        Art::DrawSectionTitle(ctx, ev.GetClientWidth(), ev.GetClientHeight(), theme, Art::U("Updates"),
                              Art::U(UpdatesNote().c_str()));
    } else {
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (source == rows[i])
                DrawToolRow(ev, i);
    }
}

// A click on a row opens its tool. Clicks on the header and the titles leave the processed flag as
// it came.
void HomePage::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (ev.GetSource() == rows[i]) {
            *processed = true;
            host.OpenTool(static_cast<Core::ToolId>(i));
        }
    }
}

}  // namespace Shell
