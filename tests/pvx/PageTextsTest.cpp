/*
 * Checks the wording the Pavox page shows for its project card, message line, last batch result
 * and section bar, along with the severities and buttons that go with it. The fixture sets the
 * project number and the workbook, boots the add-on and hands back the page. The cases then change
 * settings, shared page state or the simulated host and read the texts again, either from the
 * page's content methods or from what it draws. A changed workbook needs a Refresh before the
 * texts follow, while changes to the sync and batch state show at once.
 */
#include <ctime>

#include <gtest/gtest.h>

#include <filesystem>

#include "Drawn.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/Settings.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/PvxPage.h"
#include "seams/FileFlags.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

const std::string kSample = std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx";

std::int64_t LocalTime(int yearsBack, int month, int day, int hour, int minute)
{
    // A month or day of 0 keeps today's, so LocalTime(0, 0, 0, 9, 5) is 09:05 today, even if that
    // is still to come. The daylight saving field is set to -1 so that mktime works it out for the
    // target date; today's value could shift the hour.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    t.tm_year -= yearsBack;
    if (month > 0)
        t.tm_mon = month - 1;
    if (day > 0)
        t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

class PageTexts : public ::testing::Test {
protected:
    Pvx::PvxPage& Open(const std::string& number, const std::string& workbook)
    {
        // Number and workbook go in before the boot and before the tool is shown, so the page
        // finds them when it first reads its project.
        HostApp::SetProjectInfoValue("Project Number", number);
        Pvx::Settings::Get().workbooks = {workbook.c_str()};
        kxvtest::BootLinkedAddOn();
        Shell::VantorPalette::ShowTool(Core::Pavox);
        return *Pvx::CurrentPage();
    }
    static std::string Message(const Pvx::PvxPage& page, Pvx::PaletteArt::Severity* severity = nullptr)
    {
        GS::UniString text;
        const Pvx::PaletteArt::Severity s = page.MessageSeverity(text);
        if (severity != nullptr)
            *severity = s;
        return text.ToUtf8();
    }
};

}  // namespace

TEST(PageTimes, TodayYesterdayThisYearAndBefore)
{
    EXPECT_EQ(Pvx::FormatWhen(0).ToUtf8(), "");
    // Half past midnight lies close to the day's start, so going back 24 hours must give
    // "yesterday" by calendar day, not by hours passed.
    const std::int64_t early = LocalTime(0, 0, 0, 0, 30);
    EXPECT_EQ(Pvx::FormatWhen(early).ToUtf8(), "today 00:30");
    EXPECT_EQ(Pvx::FormatWhen(LocalTime(0, 0, 0, 9, 5)).ToUtf8(), "today 09:05");
    EXPECT_EQ(Pvx::FormatWhen(early - 86400).ToUtf8(), "yesterday 00:30");
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    // tm_year counts from 1900, so last year is tm_year + 1899: 126 stands for 2026 and gives
    // 2025. Dates of earlier years show the year in place of the time.
    EXPECT_EQ(Pvx::FormatWhen(LocalTime(1, 12, 31, 10, 0)).ToUtf8(), "31 Dec " + std::to_string(now.tm_year + 1899));
    // tm_yday starts at 0. On 1 and 2 January the first of the month reads as today or yesterday,
    // so the check runs from 3 January on.
    if (now.tm_yday > 1) {
        EXPECT_EQ(Pvx::FormatWhen(LocalTime(0, 1, 1, 7, 45)).ToUtf8(), "1 Jan 07:45");
    }
}

TEST_F(PageTexts, CardAndMessageSayWhatIsWrongFirst)
{
    Pvx::PvxPage& page = Open("123", kSample);
    EXPECT_EQ(page.CardContent().subtitle.ToUtf8(), "No. 123 \xC2\xB7 not in the workbook");
    EXPECT_EQ(Message(page), "Choose its column. After the sync, its Project Number links it.");

    // A workbook that is not in the layout cannot be read.
    Pvx::Settings::Get().workbooks = {(std::string(KXV_CORPUS_DIR) + "/xlsx/google_sheets_iris.xlsx").c_str()};
    page.Refresh();
    Pvx::PaletteArt::CardContent card = page.CardContent();
    EXPECT_EQ(card.subtitle.ToUtf8(), "Project No. 123");
    EXPECT_EQ(card.detail.ToUtf8(), "Workbook can't be read");
    EXPECT_EQ(card.mark, Pvx::PaletteArt::CardContent::kWarningMark);
    Pvx::PaletteArt::Severity severity;
    // Only a part of the message is compared, the part that names the header the reader looked
    // for.
    EXPECT_NE(Message(page, &severity).find("\"Field Name\" column header."), std::string::npos);
    EXPECT_EQ(severity, Pvx::PaletteArt::Error);
    EXPECT_FALSE(page.CanSync());

    kxvtest::TempDir dir;
    // The "gone" folder is not created, so the path cannot exist. The message shows the file name
    // without its folder.
    Pvx::Settings::Get().workbooks = {(dir / "gone/Projects.xlsx").c_str()};
    page.Refresh();
    EXPECT_EQ(Message(page, &severity), "Projects.xlsx isn't where it was. Choose it again above.");
    EXPECT_EQ(page.CardContent().detail.ToUtf8(), "Workbook not found");
}

TEST_F(PageTexts, MessagesAfterASyncSinceTheAddOnWasLoaded)
{
    Pvx::PvxPage& page = Open("VS-2026-01", kSample);
    // The messages below need a project that is found in the workbook, so a missing column has to
    // stop the case here.
    ASSERT_EQ(page.column, 0);
    Pvx::PageState& state = Pvx::State();
    state.lastSync.ok = true;
    state.lastSync.updated = 12;
    state.lastSync.unchanged = 40;
    state.lastSyncKey = "number:VS-2026-01";
    // A good last sync with the matching key is not enough. Until the key is also in syncedKeys,
    // the page shows what a sync would write.
    EXPECT_EQ(Message(page), "Sync writes 15 rows into Project Info. It can't be undone.");  // not in syncedKeys
    state.syncedKeys.insert("number:VS-2026-01");
    Pvx::PaletteArt::Severity severity;
    EXPECT_EQ(Message(page, &severity), "12 fields updated, 40 unchanged. Details in the Session Report.");
    EXPECT_EQ(severity, Pvx::PaletteArt::Success);
    // A negative count means the unchanged fields are not known, so that half of the sentence goes
    // and "updated" becomes "written".
    state.lastSync.unchanged = -1;
    EXPECT_EQ(Message(page), "12 fields written. Details in the Session Report.");
    // One error outweighs the 12 updated fields and turns the message to Error, even though
    // lastSync.ok is still true.
    state.lastSync.errors = 1;
    EXPECT_EQ(Message(page, &severity), "1 change failed. See the Session Report.");
    EXPECT_EQ(severity, Pvx::PaletteArt::Error);

    // The card's line comes from the settings and names the synced column only.
    Pvx::Settings::ProjectRecord& record = Pvx::Settings::Get().Project("number:VS-2026-01");
    record.hasSync = true;
    record.syncTime = LocalTime(0, 0, 0, 9, 5);
    record.syncColumn = "Villa Sol";
    record.syncErrors = 1;
    Pvx::PaletteArt::CardContent card = page.CardContent();
    EXPECT_EQ(card.detail.ToUtf8(), "Synced today 09:05 \xC2\xB7 1 error");
    EXPECT_EQ(card.mark, Pvx::PaletteArt::CardContent::kWarningMark);
    // The record still holds a sync with a time and an error, but for another column than the
    // page's, so the card treats the project as not synced.
    record.syncColumn = "Barn Loft";
    EXPECT_EQ(page.CardContent().detail.ToUtf8(), "Not synced yet");

    // A reservation value outside the known ones passes like 0 and 1.
    page.project.reservation = 7;
    EXPECT_TRUE(page.CanSync() == false);  // only 0 and 1 allow Sync
    EXPECT_EQ(Message(page), "1 change failed. See the Session Report.");
}

TEST_F(PageTexts, LastResultOfADocumentBatch)
{
    Pvx::PvxPage& page = Open("", kSample);
    Pvx::PaletteArt::ResultContent r = page.ResultContent();
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(r.headline.ToUtf8(), "No documents yet");
    EXPECT_EQ(r.detail.ToUtf8(), "Generate\xE2\x80\xA6 fills the templates");

    // The flag after the folder picks the wording, "document" for false and "updated" for true.
    // The counts after it are written, up to date, skipped and failed; zero counts are left out.
    // The fifth count shows in neither text.
    Pvx::State().lastBatch = {true, LocalTime(0, 0, 0, 8, 0), "/docs/Offers", false, 1, 0, 2, 0, 0, ""};
    r = page.ResultContent();
    EXPECT_FALSE(r.empty);
    EXPECT_EQ(r.headline.ToUtf8(), "1 document \xC2\xB7 2 skipped");
    EXPECT_EQ(r.detail.ToUtf8(), "Offers \xC2\xB7 today 08:00");
    EXPECT_FALSE(r.attention);
    Pvx::State().lastBatch = {true, LocalTime(0, 0, 0, 8, 0), "/docs/Offers", true, 3, 2, 0, 1, 4, ""};
    r = page.ResultContent();
    EXPECT_EQ(r.headline.ToUtf8(), "3 updated \xC2\xB7 2 up to date");
    // A failure takes the folder's place in the detail line.
    EXPECT_EQ(r.detail.ToUtf8(), "1 failed \xC2\xB7 today 08:00");
    EXPECT_TRUE(r.attention);
    // Show reveals the batch's folder when its report is gone.
    EXPECT_EQ(page.LastResultPath().ToUtf8(), "/docs/Offers");
}

// What the page says while Teamwork keeps Sync off; Generate and Re-sync stay on.
TEST_F(PageTexts, TeamworkReservationsThatTurnSyncOff)
{
    HostApp::SetProject({true, false, true, "/Team/Barn.pln", ""});
    Pvx::PvxPage& page = Open("BL-2025-07", kSample);
    const struct {
        int status;
        const char* message;
        const char* note;  // of the open "Project Info" bar
    } rows[] = {
        {APILockableStatus_Free, "Project Info isn't reserved for you. Reserve it in Teamwork, then sync.",
         "Not reserved"},
        {APILockableStatus_Locked, "Project Info is reserved by another team member. Sync works once you reserve it.",
         nullptr},
        {APILockableStatus_NotAvailable, "The Teamwork server isn't available, so Sync is off.", nullptr},
        {9, "The Project Info reservation couldn't be checked, so Sync is off.", nullptr},
    };
    for (const auto& row : rows) {
        HostApp::SetProjectInfoReservation({true, row.status, {}, {}});
        // Setting the reservation alone does not tell the page. The raised lock change does, and
        // no Refresh is called here.
        HostApp::RaiseLockChange(HostApp::ProjectInfoLockableSet(), 0);
        EXPECT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine), row.message) << row.status;
        EXPECT_EQ(kxvtest::DrawnSeverity(page, Pvx::PvxPage::MessageLine), Pvx::PaletteArt::Warning) << row.status;
        // Texts are listed in the order they are drawn, and the bar draws its note before its
        // title.
        std::vector<std::string> bar{"Project Info"};
        if (row.note != nullptr)
            bar.insert(bar.begin(), row.note);
        EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar), bar) << row.status;
        EXPECT_FALSE(page.FindItem(Pvx::PvxPage::SyncButton)->enabled) << row.status;
        EXPECT_TRUE(page.FindItem(Pvx::PvxPage::GenerateButton)->enabled) << row.status;
    }
}

TEST_F(PageTexts, AnOnlineOnlyWorkbookOfAProjectWithoutNumber)
{
    kxvtest::TempDir dir;
    const std::string workbook = dir / "Projects.xlsx";
    // The flag is set on a copy, so the shared sample that other cases read stays as it is.
    std::filesystem::copy_file(kSample, workbook);
    Seams::SetFileFlags(workbook, Seams::kDatalessFlag);
    Pvx::PvxPage& page = Open("", workbook);
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card),
              (std::vector<std::string>{"Untitled project", "No Project Number", "Workbook not downloaded"}));
    EXPECT_EQ(page.CardContent().mark, Pvx::PaletteArt::CardContent::kWarningMark);
    EXPECT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine),
              "Projects.xlsx is online only. Download it, then choose it again above.");
    // A file that only has to be downloaded is a warning, while a workbook in the wrong layout is
    // an error.
    EXPECT_EQ(kxvtest::DrawnSeverity(page, Pvx::PvxPage::MessageLine), Pvx::PaletteArt::Warning);
    EXPECT_FALSE(page.FindItem(Pvx::PvxPage::GenerateButton)->enabled);
}
