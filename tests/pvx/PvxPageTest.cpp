#include "pvx/ui/PvxPage.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>

#include "Drawn.h"
#include "api/ACAPinc.h"
#include "app/Host.h"
#include "dg/DGHost.h"
#include "gfx/Raster.h"
#include "pvx/Settings.h"
#include "pvx/ui/PageState.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

namespace {

const std::string kSample = std::string(KXV_RESOURCES_DIR) + "/pavox/sample-workbook.xlsx";

std::vector<std::string> Items(const DG::PopUp& popup)
{
    std::vector<std::string> items;
    for (short i = 1; i <= popup.GetItemCount(); ++i)
        items.push_back(popup.IsSeparator(i) ? "-" : popup.GetItemText(i).ToUtf8());
    return items;
}

// The icons a pop-up's entries show, in order; 0 for none.
std::vector<short> Icons(Pvx::PvxPage& page, short popup)
{
    std::vector<short> icons;
    for (const DG::Detail::PopUpEntry& entry : page.FindItem(popup)->popUp)
        icons.push_back(entry.icon);
    return icons;
}

class PvxPageTest : public ::testing::Test {
protected:
    // The palette open on the Pavox page, with `workbook` as the current one.
    Pvx::PvxPage& Open(const std::string& workbook = "")
    {
        if (!workbook.empty()) {
            Pvx::Settings::Get().workbooks = {workbook.c_str()};
            Pvx::Settings::Get().Save();
        }
        kxvtest::BootLinkedAddOn();
        Shell::VantorPalette::ShowTool(Core::Pavox);
        Pvx::PvxPage* page = Pvx::CurrentPage();
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Handles of the page's items, as another part of the host would hold them.
    DG::PopUp& Popup(Pvx::PvxPage& page, short item)
    {
        popups_.push_back(std::make_unique<DG::PopUp>(page, item));
        return *popups_.back();
    }
    DG::Item* Item(Pvx::PvxPage& page, short id)
    {
        items_.push_back(std::make_unique<DG::Item>(page, id));
        return items_.back().get();
    }
    std::vector<std::unique_ptr<DG::PopUp>> popups_;
    std::vector<std::unique_ptr<DG::Item>> items_;
    // The settings as the file on disk holds them.
    static Pvx::Settings Stored()
    {
        Pvx::Settings stored;
        EXPECT_TRUE(stored.Load());
        return stored;
    }
    static std::vector<std::string> Utf8(const GS::Array<GS::UniString>& list)
    {
        std::vector<std::string> out;
        for (const GS::UniString& item : list)
            out.push_back(item.ToUtf8());
        return out;
    }
    static std::string Message(const Pvx::PvxPage& page)
    {
        GS::UniString text;
        page.MessageSeverity(text);
        return text.ToUtf8();
    }
};

}  // namespace

TEST_F(PvxPageTest, WithoutAWorkbookTheCardAsksForOne)
{
    Pvx::PvxPage& page = Open();
    EXPECT_TRUE(page.IsShowing());
    EXPECT_EQ(page.WantedHeight(), 486);
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::WorkbookPopup)),
              (std::vector<std::string>{"No workbook", "-", "Choose Workbook\xE2\x80\xA6"}));
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::ColumnPopup)), std::vector<std::string>{"\xE2\x80\x94"});
    const Pvx::PaletteArt::CardContent card = page.CardContent();
    EXPECT_TRUE(card.empty);
    EXPECT_EQ(card.title.ToUtf8(), "No workbook linked");
    EXPECT_EQ(Message(page), "Choose the workbook. Each project's column is found by its Project Number.");
    EXPECT_FALSE(page.CanSync());

    // A click on the card opens the workbook chooser; the choice becomes current.
    DG::Host::Script({DG::Host::Choose({kSample})});
    DG::Host::Apply(page, DG::Host::MouseDown(Pvx::PvxPage::Card, 20, 20));
    EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(), "Choose the Project Info Workbook");
    EXPECT_EQ(page.info.state, Pvx::WorkbookInfo::kRead);
    EXPECT_EQ(Pvx::Settings::Get().workbooks.GetSize(), 1u);
}

TEST_F(PvxPageTest, FindsTheProjectsColumnAndSyncs)
{
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    HostApp::SetProjectInfoValue("Project Name", "Barn");
    Pvx::PvxPage& page = Open(kSample);
    EXPECT_EQ(page.column, 1);
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::ColumnPopup)),
              (std::vector<std::string>{"Villa Sol", "Barn Loft", "Harbour Office"}));
    EXPECT_EQ(Popup(page, Pvx::PvxPage::ColumnPopup).GetSelectedItem(), 2);
    EXPECT_EQ(page.CardContent().subtitle.ToUtf8(), "Project No. BL-2025-07");
    EXPECT_EQ(page.CardContent().detail.ToUtf8(), "Not synced yet");
    EXPECT_EQ(Message(page), "Sync writes 15 rows into Project Info. It can't be undone.");
    ASSERT_TRUE(page.CanSync());

    DG::Host::Script({DG::Host::AnswerAlert(1), DG::Host::AnswerAlert(1)});  // Create, Clear
    DG::Host::Apply(page, DG::Host::Click(Pvx::PvxPage::SyncButton));
    EXPECT_EQ(HostApp::FindProjectInfoField("Project Name")->value, "Barn Loft");
    EXPECT_EQ(HostApp::UndoSteps(), std::vector<std::string>{"Sync Project Info from Excel"});
    const Pvx::PaletteArt::CardContent card = page.CardContent();
    EXPECT_EQ(card.detail.ToUtf8().rfind("Synced today ", 0), 0u) << card.detail.ToUtf8();
    EXPECT_EQ(card.mark, 2);  // one row to check: the loosely matched postcode
    GS::UniString text;
    EXPECT_EQ(page.MessageSeverity(text), Pvx::PaletteArt::Warning);
    EXPECT_EQ(text.ToUtf8(), "8 fields updated, 1 row to check. See the Session Report.");
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: Sync"),
              std::vector<std::string>{"Pvx: Sync done: 8 updated, 5 created, 0 cleared, 1 to check, 0 errors"});
    const Pvx::Settings::ProjectRecord* record = Pvx::Settings::Get().FindProject("number:BL-2025-07");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->syncColumn.ToUtf8(), "Barn Loft");
}

TEST_F(PvxPageTest, AnotherColumnIsAskedAboutBeforeTheSync)
{
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    Pvx::PvxPage& page = Open(kSample);
    DG::PopUp& columns = Popup(page, Pvx::PvxPage::ColumnPopup);
    columns.SelectItem(1);  // Villa Sol
    page.PopUpChanged(DG::PopUpChangeEvent(&columns));
    EXPECT_EQ(page.column, 0);
    EXPECT_TRUE(page.IsOtherProjectsColumn());
    EXPECT_EQ(Message(page), "This project is in the Barn Loft column. Sync asks first.");
    EXPECT_EQ(page.CardContent().detail.ToUtf8(), "Not this project's column");
    // The page reads the project again: the column chosen by hand stays.
    HostApp::RaiseProjectEvent(APINotify_ReceiveChanges);
    EXPECT_EQ(Popup(page, Pvx::PvxPage::ColumnPopup).GetSelectedItem(), 1);
    EXPECT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine),
              "This project is in the Barn Loft column. Sync asks first.");

    DG::Host::Script({DG::Host::AnswerAlert(2)});  // Cancel
    DG::Host::Apply(page, DG::Host::Click(Pvx::PvxPage::SyncButton));
    EXPECT_EQ(DG::Host::Alerts().back().large.ToUtf8(), "Sync another project into this one?");
    EXPECT_TRUE(HostApp::UndoSteps().empty());
    EXPECT_EQ(HostApp::ReportLines().back().text,
              "Project Info sync cancelled: the open project is \"Barn Loft\" in the Excel, not \"Villa Sol\". "
              "Nothing was changed.");
    EXPECT_FALSE(HostApp::ReportLines().back().alert);
    EXPECT_EQ(DG::Host::Alerts().size(), 1u);
}

TEST_F(PvxPageTest, AReservationHeldByAnotherMemberTurnsSyncOff)
{
    HostApp::SetProject({true, false, true, "/Team/Barn.pln", ""});
    HostApp::SetProjectInfoReservation({true, APILockableStatus_Locked, {3}, {{3, "Ben"}}});
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    Pvx::PvxPage& page = Open(kSample);
    EXPECT_FALSE(page.CanSync());
    EXPECT_FALSE(Item(page, Pvx::PvxPage::SyncButton)->IsEnabled());
    EXPECT_EQ(Message(page), "Project Info is reserved by Ben. Sync works once you reserve it.");

    // The reservation comes free for this user: the page reads it again.
    HostApp::SetProjectInfoReservation({true, APILockableStatus_Editable, {}, {}});
    HostApp::RaiseLockChange(HostApp::ProjectInfoLockableSet(), 0);
    EXPECT_TRUE(page.CanSync());
    EXPECT_TRUE(Item(page, Pvx::PvxPage::SyncButton)->IsEnabled());
    EXPECT_EQ(Message(page), "Sync writes 15 rows into Project Info. It can't be undone.");
}

TEST_F(PvxPageTest, SectionsCollapseAndTheProjectCanClose)
{
    Pvx::PvxPage& page = Open(kSample);
    // Items 2 to 10 belong to "Project Info", 12 to 21 to "Documentation";
    // the two bars and the help button always show.
    auto shown = [&page](bool projectInfo, bool documentation) {
        for (short id = 1; id <= 22; ++id) {
            const bool want = id == 1 || id == 11 || id == 22 ? true : id <= 10 ? projectInfo : documentation;
            EXPECT_EQ(page.FindItem(id)->visible, want) << "item " << id;
        }
    };
    shown(true, true);
    // The Documentation bar stays 37 points above its section's first item
    // (12), wherever the fold of Project Info puts them.
    const auto top = [&page](short item) { return DG::Item(page, item).GetRect().GetTop(); };
    const int openTop = top(Pvx::PvxPage::DocumentationBar);
    EXPECT_EQ(top(12) - openTop, 37);
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar), std::vector<std::string>{"Project Info"});
    // The pointer is over the bar already: the click alone turns its arrow.
    DG::Host::Apply(page, DG::Host::MouseMove(Pvx::PvxPage::ProjectBar, 5, 5));
    const int redraws = page.FindItem(Pvx::PvxPage::ProjectBar)->redraws;
    DG::Host::Apply(page, DG::Host::MouseDown(Pvx::PvxPage::ProjectBar, 5, 5));
    EXPECT_EQ(page.WantedHeight(), 246);
    shown(false, true);
    EXPECT_EQ(top(Pvx::PvxPage::DocumentationBar), openTop - 240);
    EXPECT_EQ(top(12) - top(Pvx::PvxPage::DocumentationBar), 37);
    EXPECT_GT(page.FindItem(Pvx::PvxPage::ProjectBar)->redraws, redraws);
    EXPECT_FALSE(Stored().sectionProjectInfo);
    EXPECT_TRUE(Stored().sectionDocumentation);
    // Folded, the bar names the state of the column.
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::ProjectBar),
              (std::vector<std::string>{"No column", "Project Info"}));
    DG::Host::Apply(page, DG::Host::MouseDown(Pvx::PvxPage::DocumentationBar, 5, 5));
    EXPECT_EQ(page.WantedHeight(), 78);
    shown(false, false);
    EXPECT_FALSE(Stored().sectionDocumentation);
    EXPECT_FALSE(Item(page, Pvx::PvxPage::SyncButton)->IsVisible());
    EXPECT_FALSE(Item(page, Pvx::PvxPage::GenerateButton)->IsVisible());
    DG::Host::Apply(page, DG::Host::MouseDown(Pvx::PvxPage::ProjectBar, 5, 5));
    EXPECT_TRUE(Stored().sectionProjectInfo);
    shown(true, false);
    EXPECT_EQ(top(Pvx::PvxPage::DocumentationBar), openTop);
    EXPECT_TRUE(Item(page, Pvx::PvxPage::SyncButton)->IsVisible());
    EXPECT_FALSE(Item(page, Pvx::PvxPage::ShowButton)->IsVisible());
    // However often the sections fold, the layout offset is logged once.
    EXPECT_EQ(kxvtest::EventLogTexts("Pvx: layout offset ").size(), 1u);

    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_FALSE(Pvx::State().projectOpen);
    EXPECT_EQ(page.CardContent().title.ToUtf8(), "No project open");
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_TRUE(Pvx::State().projectOpen);
    EXPECT_EQ(page.CardContent().title.ToUtf8(), "Untitled project");
}

TEST_F(PvxPageTest, TemplatesPopupSummarisesTheTickedOnes)
{
    Pvx::Settings& s = Pvx::Settings::Get();
    s.templates = {"/t/a.dotx", "/t/b.docx", "/t/c.dotx"};
    s.generateTemplates = {"/t/c.dotx", "/t/gone.dotx", "/t/a.dotx"};
    Pvx::PvxPage& page = Open(kSample);
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::TemplatesPopup)),
              (std::vector<std::string>{"c.dotx + 1 more", "-", "a.dotx", "b.docx", "c.dotx", "-",
                                        "Choose Templates\xE2\x80\xA6"}));
    // A remembered template chosen, the first, a middle and the last, is the
    // only one ticked.
    for (const auto& [item, path] :
         {std::pair<short, std::string>{4, "/t/b.docx"}, {3, "/t/a.dotx"}, {5, "/t/c.dotx"}}) {
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::TemplatesPopup, item)));
        EXPECT_EQ(Utf8(Stored().generateTemplates), std::vector<std::string>{path});
        EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::TemplatesPopup))[0], std::filesystem::path(path).filename().string());
    }
}

// Remembered workbooks and folders show their kind, ticked templates and
// the open project's own column the green document, whichever column is
// chosen; a choice draws the pop-up again.
TEST_F(PvxPageTest, PopupEntriesShowTheirKindAndTheMatchingColumnItsMark)
{
    using P = Pvx::PvxPage;
    kxvtest::TempDir dir;
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    Pvx::Settings& s = Pvx::Settings::Get();
    s.workbooks = {kSample.c_str(), (dir / "Other.xlsx").c_str()};
    s.folders = {(dir / "Letters").c_str()};
    s.templates = {(dir / "a.dotx").c_str(), (dir / "b.docx").c_str()};
    s.generateTemplates = {(dir / "b.docx").c_str()};
    s.Save();
    Pvx::PvxPage& page = Open();
    const struct {
        short popup;
        std::vector<std::string> items;
        std::vector<short> icons;
    } cases[] = {
        {P::WorkbookPopup,
         {"sample-workbook.xlsx", "Other.xlsx", "-", "Choose Workbook\xE2\x80\xA6"},
         {29120, 29120, 0, 0}},
        {P::FolderPopup, {"Letters", "-", "Choose Folder\xE2\x80\xA6"}, {29123, 0, 0}},
        {P::TemplatesPopup,
         {"b.docx", "-", "a.dotx", "b.docx", "-", "Choose Templates\xE2\x80\xA6"},
         {29121, 0, 29121, 29122, 0, 0}},
        {P::ColumnPopup, {"Villa Sol", "Barn Loft", "Harbour Office"}, {0, 29122, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        EXPECT_EQ(Items(Popup(page, c.popup)), c.items);
        EXPECT_EQ(Icons(page, c.popup), c.icons);
    }
    const int redraws = page.FindItem(P::ColumnPopup)->redraws;
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(P::ColumnPopup, 3)));
    EXPECT_GT(page.FindItem(P::ColumnPopup)->redraws, redraws);
    EXPECT_EQ(Popup(page, P::ColumnPopup).GetSelectedItem(), 3);
    EXPECT_EQ(Icons(page, P::ColumnPopup), (std::vector<short>{0, 29122, 0}));
}

TEST_F(PvxPageTest, AColumnChosenWithoutAMatchIsRememberedForTheProject)
{
    HostApp::SetProjectInfoValue("Project Number", "123");
    Pvx::PvxPage& page = Open(kSample);
    EXPECT_EQ(page.column, -1);
    DG::PopUp& columns = Popup(page, Pvx::PvxPage::ColumnPopup);
    EXPECT_EQ(Items(columns)[0], "Choose a column\xE2\x80\xA6");
    columns.SelectItem(5);  // after the label and its separator: Harbour Office
    page.PopUpChanged(DG::PopUpChangeEvent(&columns));
    EXPECT_EQ(Pvx::Settings::Get().FindProject("number:123")->column.ToUtf8(), "Harbour Office");
    EXPECT_EQ(Pvx::State().column, -1);
    page.Refresh();
    EXPECT_EQ(page.column, 2);
    // The first layout while showing logged the offset once.
    const auto lines = kxvtest::EventLogTexts("Pvx: layout offset ");
    EXPECT_EQ(lines.size(), 1u);
}

namespace {

struct Controls {
    bool sync, generate, resync, column, workbook, templates, folder, help;
    bool operator==(const Controls&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Controls& c)
{
    return out << c.sync << c.generate << c.resync << c.column << c.workbook << c.templates << c.folder << c.help;
}

Controls EnabledControls(Pvx::PvxPage& page)
{
    using P = Pvx::PvxPage;
    auto on = [&](short item) { return page.FindItem(item)->enabled; };
    return {on(P::SyncButton),    on(P::GenerateButton), on(P::ResyncButton), on(P::ColumnPopup),
            on(P::WorkbookPopup), on(P::TemplatesPopup), on(P::FolderPopup),  on(P::HelpButton)};
}

}  // namespace

TEST_F(PvxPageTest, ControlsFollowTheWorkbookTheProjectAndARunningCommand)
{
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    Pvx::PvxPage& page = Open();
    EXPECT_EQ(EnabledControls(page), (Controls{false, false, false, false, true, true, true, true}));
    EXPECT_FALSE(page.FindItem(Pvx::PvxPage::ShowButton)->enabled);

    Pvx::Settings::Get().workbooks = {kSample.c_str()};
    page.Refresh();
    EXPECT_EQ(EnabledControls(page), (Controls{true, true, true, true, true, true, true, true}));

    // While a command runs nothing starts, and the workbook is not read again.
    Pvx::State().busy = true;
    page.ItemsEnabled();
    EXPECT_EQ(EnabledControls(page), (Controls{false, false, false, false, false, false, false, false}));
    kxvtest::TempDir dir;
    Pvx::Settings::Get().workbooks = {(dir / "gone/Other.xlsx").c_str()};
    HostApp::RaiseProjectEvent(APINotify_ReceiveChanges);
    DG::Host::Apply(page, DG::Host::MouseDown(Pvx::PvxPage::Card, 20, 20));
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card)[2], "Not synced yet");
    EXPECT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine),
              "Sync writes 15 rows into Project Info. It can't be undone.");
    Pvx::State().busy = false;
    page.Refresh();
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card)[2], "Workbook not found");
    EXPECT_EQ(EnabledControls(page), (Controls{false, false, false, false, true, true, true, true}));

    Pvx::Settings::Get().workbooks = {kSample.c_str()};
    page.Refresh();
    HostApp::RaiseProjectEvent(APINotify_Close);
    EXPECT_EQ(EnabledControls(page), (Controls{false, false, false, true, true, true, true, true}));
}

TEST_F(PvxPageTest, ARememberedWorkbookOrFolderChosenMovesToTheFront)
{
    kxvtest::TempDir dir;
    const std::string other = dir / "Other.xlsx";
    std::filesystem::copy_file(kSample, other);
    const std::string offers = dir / "Offers", letters = dir / "Letters";
    std::filesystem::create_directories(offers);
    std::filesystem::create_directories(letters);
    const std::string gone = dir / "gone/Projects.xlsx";
    Pvx::Settings::Get().folders = {offers.c_str(), letters.c_str()};
    Pvx::Settings::Get().workbooks = {gone.c_str(), other.c_str()};
    Pvx::Settings::Get().Save();
    Pvx::PvxPage& page = Open();
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card)[2], "Workbook not found");

    // The current entries, chosen again, change nothing.
    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::WorkbookPopup, 1));
    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::FolderPopup, 1));
    EXPECT_EQ(Utf8(Stored().workbooks), (std::vector<std::string>{gone, other}));

    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::WorkbookPopup, 2));
    EXPECT_EQ(Utf8(Stored().workbooks), (std::vector<std::string>{other, gone}));
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::WorkbookPopup))[0], "Other.xlsx");
    EXPECT_EQ(kxvtest::DrawnTexts(page, Pvx::PvxPage::Card)[2], "Choose its column below");
    EXPECT_TRUE(page.FindItem(Pvx::PvxPage::ColumnPopup)->enabled);

    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::FolderPopup, 2));
    EXPECT_EQ(Utf8(Stored().folders), (std::vector<std::string>{letters, offers}));
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::FolderPopup)),
              (std::vector<std::string>{"Letters", "Offers", "-", "Choose Folder\xE2\x80\xA6"}));
    // "Choose Folder…": the chosen folder goes first.
    const std::string reports = dir / "Reports";
    std::filesystem::create_directories(reports);
    DG::Host::Script({DG::Host::Choose({reports})});
    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::FolderPopup, 4));
    EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(), "Choose the Output Folder for Documents");
    EXPECT_EQ(Utf8(Stored().folders), (std::vector<std::string>{reports, letters, offers}));

    // "Choose Workbook…": the chooser starts beside the current one.
    DG::Host::Script({DG::Host::Choose({kSample})});
    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::WorkbookPopup, 4));
    EXPECT_EQ(DG::Host::Choosers().back().startFolder, dir.Path());
    EXPECT_EQ(Utf8(Stored().workbooks), (std::vector<std::string>{kSample, other, gone}));
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::WorkbookPopup))[0], "sample-workbook.xlsx");
}

// A column picked by hand belongs to the workbook it was picked in: another
// workbook, remembered or chosen, opens on the project's own column.
TEST_F(PvxPageTest, AColumnPickedByHandDoesNotCarryOverToAnotherWorkbook)
{
    kxvtest::TempDir dir;
    const std::string other = dir / "Other.xlsx";
    std::filesystem::copy_file(kSample, other);
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    // The workbook pop-up: the two workbooks, a separator, Choose Workbook…
    for (const short item : {2, 4}) {
        SCOPED_TRACE(item);
        Pvx::Settings::Get().workbooks = {kSample.c_str(), other.c_str()};
        Pvx::PvxPage& page = Open();
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::ColumnPopup, 1)));  // Villa Sol
        ASSERT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine),
                  "This project is in the Barn Loft column. Sync asks first.");
        DG::Host::Script({DG::Host::Choose({other})});
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::WorkbookPopup, item)));
        DG::Host::ClearScript();
        EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::WorkbookPopup))[0], "Other.xlsx");
        EXPECT_EQ(Popup(page, Pvx::PvxPage::ColumnPopup).GetSelectedItem(), 2);  // Barn Loft
        EXPECT_EQ(kxvtest::Drawn(page, Pvx::PvxPage::MessageLine),
                  "Sync writes 15 rows into Project Info. It can't be undone.");
    }
}

TEST_F(PvxPageTest, TemplatesChosenOnThePageAreTickedInTheChoosersOrder)
{
    kxvtest::TempDir dir;
    const std::string a = dir / "Offer.dotx", b = dir / "Letter.docx";
    kxvtest::WriteFile(a, "x");
    kxvtest::WriteFile(b, "x");
    Pvx::Settings::Get().templates = {"/t/Old.dotx"};
    Pvx::Settings::Get().generateTemplates = {"/t/Old.dotx"};
    Pvx::PvxPage& page = Open(kSample);
    DG::Host::Script({DG::Host::Choose({a, b})});
    DG::Host::Apply(page, DG::Host::Pick(Pvx::PvxPage::TemplatesPopup, 5));
    EXPECT_EQ(DG::Host::Choosers().back().title.ToUtf8(), "Choose the Templates (.dotx, .docx)");
    const Pvx::Settings stored = Stored();
    EXPECT_EQ(Utf8(stored.templates), (std::vector<std::string>{a, b, "/t/Old.dotx"}));
    EXPECT_EQ(Utf8(stored.generateTemplates), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Items(Popup(page, Pvx::PvxPage::TemplatesPopup)),
              (std::vector<std::string>{"Offer.dotx + 1 more", "-", "Offer.dotx", "Letter.docx", "Old.dotx", "-",
                                        "Choose Templates\xE2\x80\xA6"}));
}

TEST_F(PvxPageTest, ButtonsShowTheirIconsAndTextBesideThem)
{
    Pvx::PvxPage& page = Open(kSample);
    using P = Pvx::PvxPage;
    struct Case {
        short item;
        const char* text;
        short icon;
    };
    for (const Case& c :
         {Case{P::SyncButton, "Sync Project Info", 29101}, Case{P::GenerateButton, "Generate\xE2\x80\xA6", 29102},
          Case{P::ResyncButton, "Re-sync\xE2\x80\xA6", 29103}, Case{P::ShowButton, "Show", 29104}}) {
        const DG::Detail::ItemState& button = *page.FindItem(c.item);
        EXPECT_EQ(button.text.ToUtf8(), c.text);
        EXPECT_EQ(button.icon, c.icon) << c.text;
        EXPECT_EQ(button.alignment, DG::ButtonItem::Left) << c.text;
    }
    EXPECT_EQ(page.FindItem(P::HelpButton)->icon, 29109);
    EXPECT_TRUE(page.FindItem(P::HelpButton)->text.IsEmpty());
}

namespace {

// The colour a section bar is filled with as drawn.
Gfx::Color BarFill(Pvx::PvxPage& page, short bar)
{
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(page, bar);
    const std::vector<NewDisplay::RecordedPolygon> polygons = ctx.Polygons();
    if (polygons.empty())
        throw std::runtime_error("no bar drawn");
    return polygons.front().fill.GetStartColor();
}

}  // namespace

// A section bar under the pointer shows the hover look until the pointer
// leaves it, for the empty space or the other bar; each change is redrawn.
TEST_F(PvxPageTest, ASectionBarShowsTheHoverLookOnlyWhileThePointerIsOverIt)
{
    using P = Pvx::PvxPage;
    Pvx::PvxPage& page = Open(kSample);
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(page);
    ASSERT_NE(theme.bar, theme.barHover);
    const auto redraws = [&page](short bar) { return page.FindItem(bar)->redraws; };
    for (const short bar : {P::ProjectBar, P::DocumentationBar}) {
        SCOPED_TRACE(bar);
        EXPECT_EQ(BarFill(page, bar), theme.bar);
        int before = redraws(bar);
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseMove(bar, 5, 5)));
        EXPECT_EQ(BarFill(page, bar), theme.barHover);
        EXPECT_GT(redraws(bar), before);
        before = redraws(bar);
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseExit(bar)));
        EXPECT_EQ(BarFill(page, bar), theme.bar);
        EXPECT_GT(redraws(bar), before);
    }
    // Straight from one bar onto the other.
    DG::Host::Apply(page, DG::Host::MouseMove(P::ProjectBar, 5, 5));
    const int before = redraws(P::ProjectBar);
    DG::Host::Apply(page, DG::Host::MouseMove(P::DocumentationBar, 5, 5));
    EXPECT_EQ(BarFill(page, P::ProjectBar), theme.bar);
    EXPECT_GT(redraws(P::ProjectBar), before);
    EXPECT_EQ(BarFill(page, P::DocumentationBar), theme.barHover);
    // Moving to another item also leaves the bar.
    DG::Host::Apply(page, DG::Host::MouseMove(P::Card, 5, 5));
    EXPECT_EQ(BarFill(page, P::DocumentationBar), theme.bar);
}

namespace {

// The floating palette as the user sees it, page and rail.
std::unique_ptr<Gfx::Canvas> PalettePicture() { return DG::Host::Render(*Shell::VantorPalette::Instance()); }

// The lowest row right of `left` that holds anything but the background
// (the picture's bottom right corner); -1 for none.
int LowestDrawnRow(const Gfx::Canvas& picture, int left)
{
    const Gfx::Color back = picture.Pixel(picture.Width() - 1, picture.Height() - 1);
    for (int y = picture.Height() - 1; y >= 0; --y)
        for (int x = left; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != back)
                return y;
    return -1;
}

}  // namespace

// Each click on a section bar folds or unfolds it, and the floating palette
// takes the height of what shows: a fold leaves no empty space below, an
// unfold cuts nothing off. It is never smaller than its smallest, 294.
TEST_F(PvxPageTest, FoldingASectionResizesThePaletteToWhatItShows)
{
    using P = Pvx::PvxPage;
    Pvx::PvxPage& page = Open(kSample);
    const Shell::VantorPalette& palette = *Shell::VantorPalette::Instance();
    ASSERT_FALSE(palette.IsDocked());
    const int left = page.GetRect().GetLeft();
    const struct {
        short bar;
        const char* shows;
        short height;
    } clicks[] = {
        {P::ProjectBar, "Documentation only", 294},  // its 246 points are below the smallest
        {P::DocumentationBar, "both bars only", 294},      {P::ProjectBar, "Project Info only", 318},
        {P::DocumentationBar, "both sections", 486},       {P::DocumentationBar, "Project Info only again", 318},
        {P::DocumentationBar, "both sections again", 486},
    };
    // Both sections open to begin with, however an earlier palette left them.
    for (const short bar : {P::ProjectBar, P::DocumentationBar}) {
        const Pvx::Settings& s = Pvx::Settings::Get();
        if (!(bar == P::ProjectBar ? s.sectionProjectInfo : s.sectionDocumentation)) {
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(bar, 5, 5)));
        }
    }
    EXPECT_EQ(palette.GetClientHeight(), 486);
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.shows);
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(click.bar, 5, 5)));
        EXPECT_EQ(palette.GetClientHeight(), click.height);
        EXPECT_EQ(page.GetRect().GetHeight(), click.height);
        const std::unique_ptr<Gfx::Canvas> picture = PalettePicture();
        ASSERT_EQ(picture->Height(), click.height);
        // The lowest item shown ends inside the palette, a margin above its
        // bottom, unless the palette is at its smallest.
        const int lowest = LowestDrawnRow(*picture, left);
        EXPECT_LT(lowest, click.height - 1);
        if (click.height > 294) {
            EXPECT_GE(lowest, click.height - 12);
        }
        int itemBottom = 0;
        for (short id = 1; id <= 22; ++id)
            if (page.FindItem(id)->visible)
                itemBottom = std::max<int>(itemBottom, page.FindItem(id)->rect.GetBottom());
        EXPECT_LE(itemBottom, click.height);
    }
    // A click on the page's other drawn items folds nothing.
    for (const short item : {P::MessageLine, P::ResultLine}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(item, 5, 5)));
        EXPECT_EQ(palette.GetClientHeight(), 486);
        EXPECT_TRUE(page.FindItem(P::SyncButton)->visible);
        EXPECT_TRUE(page.FindItem(P::GenerateButton)->visible);
    }
}

namespace {

// The ink of `colour` in a box given relative to one of the page's items,
// as the palette's picture shows it over `back`.
kxvtest::Ink InkOver(Pvx::PvxPage& page, short item, const Gfx::Box& box, const Gfx::Color& colour,
                     const Gfx::Color& back)
{
    const DG::Rect r = page.FindItem(item)->rect;
    const double x = page.GetRect().GetLeft() + r.GetLeft(), y = page.GetRect().GetTop() + r.GetTop();
    return kxvtest::InkIn(*PalettePicture(), {x + box.left, y + box.top, x + box.right, y + box.bottom}, colour, back);
}

}  // namespace

// The drawn lines of the page as the palette shows them: each bar's arrow
// points down while its section is open and right once folded, the message
// line's icon has its stroke, and after a sync the card's mark and the
// message's warning sign are drawn.
TEST_F(PvxPageTest, TheBarsArrowsTurnAndTheMarksAreDrawn)
{
    using P = Pvx::PvxPage;
    HostApp::SetProjectInfoValue("Project Number", "BL-2025-07");
    Pvx::PvxPage& page = Open(kSample);
    // The project opens: the page reads it afresh, whatever it showed before.
    HostApp::RaiseProjectEvent(APINotify_Open);
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(page);
    // The arrow's box at the bar's left; an arrow down is wider than tall.
    const auto arrow = [&](short bar) {
        const double m = page.FindItem(bar)->rect.GetHeight() / 2.0;
        return InkOver(page, bar, {8, m - 5, 19, m + 5}, theme.barText, theme.bar);
    };
    const auto pointsDown = [](const kxvtest::Ink& ink) { return ink.Width() >= 6 && ink.Height() <= 5; };
    const auto pointsRight = [](const kxvtest::Ink& ink) { return ink.Height() >= 6 && ink.Width() <= 5; };
    for (const short bar : {P::ProjectBar, P::DocumentationBar}) {
        SCOPED_TRACE(bar);
        const Pvx::Settings& s = Pvx::Settings::Get();
        bool open = bar == P::ProjectBar ? s.sectionProjectInfo : s.sectionDocumentation;
        // Each click turns it; two leave the section as it was.
        for (int click = 0; click < 3; ++click) {
            const kxvtest::Ink ink = arrow(bar);
            EXPECT_TRUE(open ? pointsDown(ink) : pointsRight(ink))
                << (open ? "open" : "folded") << ", ink " << ink.Width() << " by " << ink.Height();
            if (click == 2)
                break;
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseDown(bar, 5, 5)));
            ASSERT_TRUE(DG::Host::Apply(page, DG::Host::MouseExit(bar)));
            open = !open;
        }
    }
    // The information sign: a ring around a dot and a stem; the stem is a
    // line of its own, below the dot.
    ASSERT_EQ(kxvtest::DrawnSeverity(page, P::MessageLine), Pvx::PaletteArt::Info);
    const double m = page.FindItem(P::MessageLine)->rect.GetHeight() / 2.0;
    EXPECT_GE(InkOver(page, P::MessageLine, {15, m - 1, 19, m + 4.5}, theme.info, theme.messageBack).Height(), 3);

    DG::Host::Script({DG::Host::AnswerAlert(1), DG::Host::AnswerAlert(1)});  // Create, Clear
    ASSERT_TRUE(DG::Host::Apply(page, DG::Host::Click(P::SyncButton)));
    ASSERT_EQ(page.CardContent().mark, Pvx::PaletteArt::CardContent::kWarningMark);
    ASSERT_EQ(kxvtest::DrawnSeverity(page, P::MessageLine), Pvx::PaletteArt::Warning);
    // The card's warning mark, white lines left of the detail text.
    const double c = page.FindItem(P::Card)->rect.GetHeight() / 2.0 + 21 - 3.5;
    const kxvtest::Ink mark = InkOver(page, P::Card, {62, c - 6, 76, c + 6}, Gfx::Color(255, 255, 255), theme.card);
    EXPECT_GE(mark.Width(), 9);
    EXPECT_GE(mark.Height(), 8);
    // The message's warning triangle, wider than the dot inside it.
    const kxvtest::Ink sign = InkOver(page, P::MessageLine, {9, m - 7, 25, m + 7}, theme.warning, theme.warningBack);
    EXPECT_GE(sign.Width(), 12);
    EXPECT_GE(sign.Height(), 10);
}
