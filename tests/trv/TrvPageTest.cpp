// Terrivo's palette page: recent files with their "when" texts and the
// missing-file rule, the last-result card, and the open button; the "when"
// texts on a frozen clock in a fixed time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "app/Host.h"
#include "core/Settings.h"
#include "dg/DGHost.h"
#include "gfx/Raster.h"
#include "seams/Clock.h"
#include "shell/Art.h"
#include "shell/PageHost.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"
#include "trv/Store.h"
#include "trv/ui/TrvModule.h"
#include "trv/ui/TrvPage.h"

namespace {

using NewDisplay::OpKind;

// Unix seconds of a local time in the test's time zone.
std::time_t Local(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

void SetNow(std::time_t now)
{
    Seams::FreezeClocks();
    Seams::MoveClocks(std::chrono::seconds(now - Seams::WallNow()));
}

class ZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "Europe/Zurich", 1);
        tzset();
    }
    void TearDown() override { Seams::ResetClocks(); }
};

TEST_F(ZoneTest, WhenTextNamesTodayYesterdayAndEarlierDays)
{
    SetNow(Local(2026, 3, 15, 0, 10));  // ten past midnight
    const struct {
        std::time_t t;
        const char* plain;
        const char* timed;
    } cases[] = {
        {Local(2026, 3, 15, 0, 5), "today", "today 00:05"},
        {Local(2026, 3, 14, 23, 59), "yesterday", "yesterday 23:59"},
        {Local(2026, 3, 14, 0, 0), "yesterday", "yesterday 00:00"},
        {Local(2026, 3, 13, 18, 40), "13 Mar", "13 Mar 18:40"},
        {Local(2026, 1, 3, 14, 0), "3 Jan", "3 Jan 14:00"},
        {Local(2024, 12, 28, 7, 30), "28 Dec 2024", "28 Dec 2024 07:30"},
        {0, "", ""},
        {-5, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trv::WhenText(c.t, false), c.plain) << c.t;
        EXPECT_EQ(Trv::WhenText(c.t, true), c.timed) << c.t;
    }
    // At the turn of the year, 31 December is yesterday, not a date of another year.
    SetNow(Local(2027, 1, 1, 9, 0));
    EXPECT_EQ(Trv::WhenText(Local(2026, 12, 31, 22, 15), true), "yesterday 22:15");
    EXPECT_EQ(Trv::WhenText(Local(2026, 12, 30, 22, 15), false), "30 Dec 2026");
    // Across the spring change of the clocks (29 March 2026 has 23 hours).
    SetNow(Local(2026, 3, 30, 0, 30));
    EXPECT_EQ(Trv::WhenText(Local(2026, 3, 29, 1, 0), false), "yesterday");
}

class RecordingHost : public Shell::PageHost {
public:
    void Log(const GS::UniString&) override { }
    void PageHeightChanged() override { }
    void OpenTool(Core::ToolId) override { }
    void OpenAbout() override { }
};

class TrvPageTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        SetNow(Local(2026, 3, 15, 12, 0));
        kxvtest::BootLinkedAddOn();
        Trv::GetStore() = Trv::Store();  // the record lives as long as the process
        palette = std::make_unique<DG::Palette>(HostApp::OwnResModule(), 32200, HostApp::OwnResModule(), GS::Guid());
        tabs = std::make_unique<DG::SimpleTab>(*palette, DG::Rect(44, 0, 324, 420));
        tabs->AppendItem();
    }
    void TearDown() override
    {
        page.reset();
        tabs.reset();
        palette.reset();
        ZoneTest::TearDown();
    }

    Trv::TrvPage& MakePage()
    {
        page = std::make_unique<Trv::TrvPage>(host, *tabs, 1);
        return *page;
    }

    std::vector<std::string> Texts(short item)
    {
        std::vector<std::string> texts;
        const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(*page, item);
        for (const NewDisplay::Op* op : ctx.OpsOf(OpKind::Text))
            texts.push_back(op->text);
        return texts;
    }

    // Pixels of a list row, as the page is drawn, that differ from the row's
    // most common colour: its icon and texts.
    int InkInRow(short row)
    {
        const auto canvas = DG::Host::Render(*page);
        const DG::Detail::ItemState& list = *page->FindItem(4);
        const int top = list.rect.GetTop() + 1 + (row - 1) * list.list.rowHeight;
        std::map<std::tuple<int, int, int>, int> counts;
        for (int y = top + 1; y < top + list.list.rowHeight - 1; ++y) {
            for (int x = list.rect.GetLeft() + 2; x < list.rect.GetRight() - 2; ++x) {
                const Gfx::Color c = canvas->Pixel(x, y);
                ++counts[{c.GetRed(), c.GetGreen(), c.GetBlue()}];
            }
        }
        int all = 0, most = 0;
        for (const auto& [colour, n] : counts) {
            all += n;
            most = std::max(most, n);
        }
        return all - most;
    }

    std::string MakeFile(const std::string& name)
    {
        const std::string path = dir / name;
        std::ofstream(path) << "0\nEOF\n";
        return path;
    }

    RecordingHost host;
    kxvtest::TempDir dir;
    std::unique_ptr<DG::Palette> palette;
    std::unique_ptr<DG::SimpleTab> tabs;
    std::unique_ptr<Trv::TrvPage> page;
};

TEST_F(TrvPageTest, WithoutRecentFilesTheEmptyBoxStandsInForTheList)
{
    Trv::TrvPage& p = MakePage();
    EXPECT_TRUE(p.Rows().empty());
    EXPECT_FALSE(DG::ListBox(p, 4).IsVisible());
    EXPECT_TRUE(DG::UserItem(p, 5).IsVisible());
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"Recent Files"}));
    EXPECT_EQ(Texts(5), (std::vector<std::string>{"No recent files", "The DXF files you open appear here."}));
    EXPECT_EQ(Texts(6), (std::vector<std::string>{"Last Result"}));
    EXPECT_EQ(Texts(7), (std::vector<std::string>{"No mesh made yet."}));
    EXPECT_EQ(DG::Button(p, 2).GetText().ToUtf8(), "Generate Mesh from DXF\u2026");
}

TEST_F(TrvPageTest, RecentFilesShowTheirNameAndWhenAMissingOneIsGreyed)
{
    const std::string hill = MakeFile("hill.dxf");
    Trv::Store& store = Trv::GetStore();
    Trv::AddRecent(store, "bare-name.dxf", Local(2026, 1, 2, 8, 0));  // no folder; not there
    Trv::AddRecent(store, dir / "gone.dxf", Local(2026, 3, 14, 9, 0));
    Trv::AddRecent(store, hill, Local(2026, 3, 15, 8, 0));
    Trv::TrvPage& p = MakePage();
    ASSERT_EQ(p.Rows().size(), 3u);
    EXPECT_EQ(p.Rows()[0].name, "hill.dxf");
    EXPECT_EQ(p.Rows()[0].when, "today");
    EXPECT_EQ(p.Rows()[1].when, "missing");
    EXPECT_EQ(p.Rows()[2].name, "bare-name.dxf");
    DG::ListBox list(p, 4);
    EXPECT_TRUE(list.IsVisible());
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetTabItemText(1, 2).ToUtf8(), "hill.dxf");
    EXPECT_EQ(list.GetTabItemText(1, 3).ToUtf8(), "today");
    EXPECT_EQ(list.GetTabItemText(2, 3).ToUtf8(), "missing");
    // The missing rows are in the secondary text's grey, the present one as the list draws it.
    const auto& rows = p.FindItem(4)->list.rows;
    EXPECT_FALSE(rows[0].color.has_value());
    EXPECT_EQ(rows[1].color, Shell::Art::CurrentTheme(p).secondaryText);
    EXPECT_EQ(rows[2].color, Shell::Art::CurrentTheme(p).secondaryText);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"Recent Files", "3"}));
    // The page shows the rows, not an empty box, and again after a reload.
    for (short row = 1; row <= 3; ++row)
        EXPECT_GT(InkInRow(row), 20) << row;
    p.Reload();
    EXPECT_GT(InkInRow(1), 20);

    // A file deleted since the last fill is marked only at the next fill.
    std::remove(hill.c_str());
    EXPECT_EQ(p.Rows()[0].when, "today");
    p.Reload();
    EXPECT_EQ(p.Rows()[0].when, "missing");
}

TEST_F(TrvPageTest, PickingAMissingFileTakesItOffAndSaysWhereItWas)
{
    Trv::Store& store = Trv::GetStore();
    Trv::AddRecent(store, "bare-name.dxf", Local(2026, 1, 2, 8, 0));
    kxvtest::TempDir dir;
    Trv::AddRecent(store, dir / "surveys/2026/gone.dxf", Local(2026, 3, 14, 9, 0));
    Trv::TrvPage& p = MakePage();
    DG::Host::Script({DG::Host::AnswerAlert(1), DG::Host::AnswerAlert(1)});
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::ListClick(4, 0)));  // the header area: nothing
    EXPECT_TRUE(DG::Host::Alerts().empty());
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::ListClick(4, 1)));
    ASSERT_EQ(DG::Host::Alerts().size(), 1u);
    EXPECT_EQ(DG::Host::Alerts()[0].large.ToUtf8(), "\u201cgone.dxf\u201d is no longer there");
    EXPECT_EQ(DG::Host::Alerts()[0].small.ToUtf8(),
              "It was in " + dir / "surveys/2026" +
                  ". It is taken off Recent Files. If it moved, open it from its new folder with "
                  "Generate Mesh from DXF\u2026 and Open\u2026.");
    ASSERT_EQ(store.recent.size(), 1u);
    EXPECT_EQ(p.Rows().size(), 1u);
    // The settings file was written without it.
    std::ifstream saved(Core::Settings::ToolFolder(Core::Terrivo) + "/settings.json");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("gone.dxf"), std::string::npos);
    EXPECT_NE(text.find("bare-name.dxf"), std::string::npos);

    // With no folder, "It was in " runs straight into the full stop.
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::ListClick(4, 1)));
    ASSERT_EQ(DG::Host::Alerts().size(), 2u);
    EXPECT_EQ(DG::Host::Alerts()[1].small.ToUtf8().rfind("It was in . It is taken off", 0), 0u);
    EXPECT_TRUE(store.recent.empty());
    EXPECT_FALSE(DG::ListBox(p, 4).IsVisible());
}

TEST_F(TrvPageTest, TheButtonAndAPresentFileOpenTheDialogAndThePageReloadsAfter)
{
    const std::string hill = dir / "hill.dxf";
    std::filesystem::copy_file(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", hill);
    Trv::AddRecent(Trv::GetStore(), hill, Local(2026, 3, 14, 9, 0));
    Trv::TrvPage& p = MakePage();
    EXPECT_EQ(p.Rows()[0].when, "yesterday");
    DG::Host::Script({DG::Host::Click(2)});  // the dialog's Cancel
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::Click(2)));
    DG::Host::Script({DG::Host::Click(2)});
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::ListClick(4, 1)));
    EXPECT_EQ(kxvtest::EventLogTexts("Trv: dialog"),
              (std::vector<std::string>{"Trv: dialog opened", "Trv: dialog closed", "Trv: dialog opened with " + hill,
                                        "Trv: dialog closed"}));
    EXPECT_TRUE(DG::Host::Alerts().empty());
    // The dialog put the file it opened at the top of the list with today's date; the page shows it.
    ASSERT_FALSE(p.Rows().empty());
    EXPECT_EQ(p.Rows()[0].path, hill);
    EXPECT_EQ(p.Rows()[0].when, "today");
}

TEST_F(TrvPageTest, OnlyThePageShowingNowReloadsWhenTheDialogCloses)
{
    const std::string hill = dir / "hill.dxf";
    std::filesystem::copy_file(std::string(KXV_RESOURCES_DIR) + "/terrivo/sample-survey.dxf", hill);
    Trv::AddRecent(Trv::GetStore(), hill, Local(2026, 3, 14, 9, 0));
    MakePage();
    // A page built again replaces the old one, which goes after the new one is up.
    Trv::TrvPage& p = MakePage();
    EXPECT_EQ(p.Rows()[0].when, "yesterday");
    DG::Host::Script({DG::Host::Click(2)});
    ASSERT_TRUE(DG::Host::Apply(p, DG::Host::ListClick(4, 1)));
    EXPECT_EQ(p.Rows()[0].when, "today");
    // With no page left, closing the dialog reaches none.
    page.reset();
    Trv::AddRecent(Trv::GetStore(), hill, Local(2026, 3, 14, 9, 0));
    DG::Host::Script({DG::Host::Click(2)});
    Trv::OpenDialog(hill);
    EXPECT_EQ(kxvtest::EventLogTexts("Trv: dialog").size(), 4u);
}

TEST_F(TrvPageTest, LastResultCardCountsThePointsAndNamesTheSurveyPoint)
{
    Trv::Store& store = Trv::GetStore();
    store.lastResult.made = Local(2026, 3, 14, 18, 40);
    store.lastResult.file = "/surveys/hill.dxf";
    store.lastResult.layer = "Terrain";
    store.lastResult.points = 12345;
    store.lastResult.surveyPointSet = true;
    MakePage();
    EXPECT_EQ(Texts(6), (std::vector<std::string>{"Last Result", "yesterday 18:40"}));
    EXPECT_EQ(Texts(7), (std::vector<std::string>{"12,345 points \u00b7 Survey Point set", "Layer: Terrain",
                                                  "/surveys/hill.dxf"}));
    store.lastResult.points = 1;
    store.lastResult.surveyPointSet = false;
    EXPECT_EQ(Texts(7)[0], "1 point \u00b7 Survey Point kept");
}

}  // namespace
