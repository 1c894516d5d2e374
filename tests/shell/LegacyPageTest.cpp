// The still-installed page in a paused tool's slot: texts, the retire switch,
// Show in Finder and the layout that follows them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/Host.h"
#include "core/Updater.h"
#include "dg/DGHost.h"
#include "gfx/TextEngine.h"
#include "macos/CFPreferences.h"
#include "shell/LegacyPage.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

namespace {

using Shell::VantorPalette;

// The body while the standalone add-on is installed and not marked for retirement. The tests
// compare it in full, so a change of wording on the page has to be repeated here, down to the
// curly apostrophe.
const std::string kText3 =
    "It keeps working from its own menu. This page waits until it’s gone, so the two never both react to your "
    "selection. Retire It When I Quit moves it aside when you quit Archicad; Put Back on Home brings it back for 30 "
    "days.";
// The body once the retire button has been pressed; pressing it again brings back kText3.
const std::string kText2 =
    "It moves to KESTRIX/Retired when you quit Archicad. From the next start this page works. Put Back on Home "
    "brings it back for 30 days.";

// Boots the application with a standalone Terrivo bundle in its Add-Ons folder, opens the palette
// and selects page 1, where the legacy page then stands in for the tool. The bundle and the
// preferences have to be on disk before Boot, so that the application finds them when it starts.
class LegacyPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before Boot because the page measures its title and body to place its items, and the
        // tests expect exact positions.
        TE::TestHooks::SetFixedMetrics(true);
        HostApp::Config config = HostApp::LayOutApplication(root_.Path());
        config.resourcesDir = KXV_RESOURCES_DIR;
        bundle_ = root_ / "Add-Ons/Terrivo.bundle";
        std::filesystem::create_directories(bundle_ + "/Contents");
        kxvtest::WriteFile(bundle_ + "/Contents/Info.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                           "<string>com.kestrix.terrivo</string></dict></plist>");
        // The Add-On Manager's preferences, with nothing switched off yet.
        HostCF::WriteAddOnManagerPreferences("com.graphisoft.AC-ARM 30.0.0 R1", {}, {}, false);
        HostApp::Boot(kxvtest::LinkedEntries(), config);
        // This menu command opens the palette; until then there is no instance on which to select
        // a page.
        HostApp::ClickMenu(32500, 1);
        VantorPalette::Instance()->SelectPage(1);
    }
    void TearDown() override { TE::TestHooks::SetFixedMetrics(false); }

    // Valid only while the palette is open and page 1 is the legacy page, since the result of the
    // cast is not checked. The item numbers used below are 1 for the title, 2 for the path, 3 for
    // the body, 4 for Show in Finder and 5 for the retire button.
    Shell::LegacyPage& Page() const { return *dynamic_cast<Shell::LegacyPage*>(VantorPalette::Instance()->PageAt(1)); }
    DG::Rect Rect(short item) const { return DG::UserItem(Page(), item).GetRect(); }
    bool Visible(short item) const { return DG::UserItem(Page(), item).IsVisible(); }
    std::string Body() const { return DG::LeftText(Page(), 3).GetText().ToUtf8(); }
    std::string RetireCaption() const { return DG::Button(Page(), 5).GetText().ToUtf8(); }
    // Sends the click through the dialog host, so the page's own handler runs as it would for a
    // user.
    void Click(short item) { DG::Host::Apply(Page(), DG::Host::Click(item)); }

    kxvtest::TempDir root_;
    std::string bundle_;
};

// The standalone Terrivo in a folder that this user's macOS account cannot change.
class LegacyPageLockedTest : public LegacyPageTest {
protected:
    // Used as both user and group id; all that matters is that it is not root's 0, for whom the
    // folder's permissions would not count.
    static constexpr int kUser = 65534;

    // Replaces the base SetUp instead of extending it, because the change of user has to come
    // between laying out the files and Boot. The process must start as root, or the changes of
    // owner and user fail.
    void SetUp() override
    {
        TE::TestHooks::SetFixedMetrics(true);
        HostApp::Config config = HostApp::LayOutApplication(root_.Path());
        // The user may not reach the checkout's own.
        config.resourcesDir = root_ / "resources";
        kxvtest::ReachableCopy(KXV_RESOURCES_DIR, config.resourcesDir);
        bundle_ = root_ / "Add-Ons/Locked/Terrivo.bundle";
        std::filesystem::create_directories(bundle_ + "/Contents");
        kxvtest::WriteFile(bundle_ + "/Contents/Info.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                           "<string>com.kestrix.terrivo</string></dict></plist>");
        HostCF::WriteAddOnManagerPreferences("com.graphisoft.AC-ARM 30.0.0 R1", {}, {}, false);
        // Everything is the user's but the folder that holds the bundle.
        for (const std::string& top : {root_.Path(), std::string(std::getenv("HOME"))}) {
            // The iterator below visits only what is inside the folder, so the folder itself is
            // handed over separately.
            chown(top.c_str(), kUser, kUser);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
                lchown(entry.path().c_str(), kUser, kUser);
        }
        // Has to follow the loop, which gave this folder to the user as well. Owned by root with
        // mode 0555, it can be read and entered, but the user can neither move the bundle out of
        // it nor change the mode back.
        chown((root_ / "Add-Ons/Locked").c_str(), 0, 0);
        chmod((root_ / "Add-Ons/Locked").c_str(), 0555);
        // The group goes first, because a process that is no longer root may not change its group
        // ids freely. The third argument keeps 0 as the saved id, which is what lets TearDown
        // become root again.
        ASSERT_EQ(setresgid(kUser, kUser, 0), 0);
        ASSERT_EQ(setresuid(kUser, kUser, 0), 0);
        // Checked before Boot, so that unreadable resources show up here and not later as a page
        // with wrong texts.
        ASSERT_EQ(kxvtest::Unreachable(config.resourcesDir + "/strings", R_OK | X_OK), "");
        HostApp::Boot(kxvtest::LinkedEntries(), config);
        HostApp::ClickMenu(32500, 1);
        ASSERT_NE(VantorPalette::Instance(), nullptr) << "the palette did not open";
        VantorPalette::Instance()->SelectPage(1);
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the user id first, since being root again is what permits
        // resetting the group ids. The temporary folder is a member and goes away only after
        // TearDown, when the process is root once more.
        setresuid(0, 0, 0);
        setresgid(0, 0, 0);
        LegacyPageTest::TearDown();
    }
};

}  // namespace

TEST_F(LegacyPageTest, RetireSwitchFlipsTheTextAndTheButton)
{
    ASSERT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).writable);
    EXPECT_EQ(DG::LeftText(Page(), 2).GetText().ToUtf8(), Core::Legacy(Core::LegacyTool::Terrivo).path);
    EXPECT_EQ(Body(), kText3);
    EXPECT_TRUE(Visible(5));
    EXPECT_EQ(RetireCaption(), "Retire It When I Quit");
    // In fixed metrics the bold title wraps to two lines: 32 + 4, and all below moves down.
    EXPECT_EQ(Rect(1).GetTop(), 12);
    // The items below are placed from the measured title and body heights, d and f, so the checks
    // are written in those terms and not as fixed numbers.
    const short d = Rect(1).GetHeight();
    EXPECT_EQ(d, 36);
    const short f = Rect(3).GetHeight();
    EXPECT_EQ(Rect(3).GetTop(), d + 20);
    EXPECT_EQ(Rect(5).GetTop(), d + 20 + f + 10);
    EXPECT_EQ(Rect(4).GetTop(), d + 20 + f + 46);
    EXPECT_EQ(Rect(2).GetTop(), d + 20 + f + 86);
    // With the retire button shown, the page ends 52 points below the top of the path.
    EXPECT_EQ(Page().WantedHeight(), d + 20 + f + 46 + 92);

    Click(5);
    EXPECT_TRUE(Core::Updater::IsRetiring(Core::LegacyTool::Terrivo));
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Trv").back(), "Palette: Trv: will be retired when Archicad quits");
    EXPECT_EQ(Body(), kText2);
    EXPECT_EQ(RetireCaption(), "Keep It");
    // The other text may wrap to a different number of lines, so the body height is read again
    // here; f still holds the old one.
    EXPECT_EQ(Rect(5).GetTop(), d + 20 + Rect(3).GetHeight() + 10);

    // The same button undoes the choice, and nothing has been moved yet, since retiring waits for
    // Archicad to quit.
    Click(5);
    EXPECT_FALSE(Core::Updater::IsRetiring(Core::LegacyTool::Terrivo));
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Trv").back(), "Palette: Trv: kept");
    EXPECT_EQ(Body(), kText3);
    EXPECT_EQ(RetireCaption(), "Retire It When I Quit");
}

TEST_F(LegacyPageTest, ShowInFinderRevealsTheBundle)
{
    Click(4);
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Trv").back(), "Palette: Trv: Show in Finder");
    // The whole log is compared, so this also proves that there was exactly one call. With -R the
    // open command reveals the bundle in Finder instead of opening it.
    EXPECT_EQ(kxvtest::ReadFile(std::string(std::getenv("HOME")) + "/open-calls.log"),
              "-R\t" + Core::Legacy(Core::LegacyTool::Terrivo).path + "\n");
    // The title is drawn: the warning mark and the title text.
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(Page(), 1);
    std::vector<std::string> texts;
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
        texts.push_back(op->text);
    ASSERT_FALSE(texts.empty());
    // A search from the end limited to position 0 is a test for a prefix. The title wraps, so only
    // the start of its first line is checked.
    EXPECT_EQ(texts[0].rfind("The standalone Terrivo", 0), 0u);
    EXPECT_GE(ctx.Polygons().size(), 2u);
}

// The title: the warning mark, then the text in bold at the normal size from
// x 34, its first baseline 16 − 4 below the top 2.
TEST_F(LegacyPageTest, TheTitleAsDrawn)
{
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(Page(), 1);
    const std::vector<const NewDisplay::Op*> texts = ctx.OpsOf(NewDisplay::OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);  // two lines in fixed metrics
    for (size_t line = 0; line < texts.size(); ++line) {
        EXPECT_TRUE(texts[line]->font.IsBold());
        EXPECT_EQ(texts[line]->font.GetSize(), 13);
        EXPECT_EQ(texts[line]->v[0], 34);
        // The baselines are 14 and 30, one regular line height of 16 apart.
        EXPECT_EQ(texts[line]->v[1], 14 + 16 * static_cast<double>(line));
    }
    // Wrapping drops the blank at the break, so it is put back between the two lines here.
    EXPECT_EQ(texts[0]->text + " " + texts[1]->text, "The standalone Terrivo is still installed");
}

// Items the host moved while resizing the palette: once the resize settles
// the page measures its layout again from its title.
TEST_F(LegacyPageTest, ItsTitleAnchorsTheLayout)
{
    // With the clocks frozen, the wait for the resize to settle passes only through MoveClocks,
    // however slow the machine is.
    HostApp::FreezeClocks();
    // Shifts only the title, as the host might. The page takes its offset from where the title
    // stands compared with its designed place, so this alone yields 3,4.
    DG::UserItem(Page(), 1).Move(3, 4);
    VantorPalette::Instance()->HostResize(330, 450, true);
    HostApp::MoveClocks(std::chrono::seconds(2));
    // The check runs from the idle tick, so moving the clocks is not enough by itself.
    HostApp::TickIdle();
    const std::vector<std::string> lines = kxvtest::EventLogTexts("Palette: Pages: after the resize");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Palette: Pages: after the resize the layout offset is 3,4, was 0,0", 0), 0u) << lines[0];
}

TEST_F(LegacyPageTest, HomesRefreshShowsASwitchOffInTheAddOnManager)
{
    // The slash binds before the plus, so the path is joined first and then prefixed with the
    // scheme. The entry names the folder that holds the bundle, not the bundle itself.
    ASSERT_TRUE(
        HostCF::WriteAddOnManagerPreferences(Core::AddOnManagerDomain(), {}, {"file://" + root_ / "Add-Ons"}, true));
    VantorPalette::Instance()->SelectPage(0);
    Shell::Page& home = *VantorPalette::Instance()->PageAt(0);
    // Remembered before Refresh, so that the later comparison shows the row was redrawn because of
    // it.
    const int redraws = home.FindItem(3)->redraws;  // Terrivo's row
    DG::Host::Apply(home, DG::Host::Click(15));     // Refresh
    // Body reads page 1 while Home is the selected page, so Refresh must also update a page that
    // is not showing.
    EXPECT_EQ(Body(), "You switched it off in the Add-On Manager. Archicad applies that when it starts again: "
                      "restart Archicad, and this page works.");
    EXPECT_FALSE(Visible(5));
    // Home's row says so too, drawn again.
    EXPECT_GT(home.FindItem(3)->redraws, redraws);
    // The bar marks where each text ends, so the search below finds "Standalone off" only at the
    // end of a text.
    std::string row;
    const NewDisplay::NativeContext drawn = DG::Host::DrawUserItem(home, 3);
    for (const NewDisplay::Op* op : drawn.OpsOf(NewDisplay::OpKind::Text))
        row += op->text + "|";
    EXPECT_NE(row.find("Standalone off|"), std::string::npos) << row;
}

TEST_F(LegacyPageLockedTest, NoRetireButtonWhereTheFolderCannotChange)
{
    // Both conditions matter: if the bundle were not found there would be no legacy page, and if
    // it were writable the button would be offered.
    ASSERT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).found);
    ASSERT_FALSE(Core::Legacy(Core::LegacyTool::Terrivo).writable);
    EXPECT_EQ(Body(), "It keeps working from its own menu. KESTRIX Vantor can’t move it: your macOS account can’t "
                      "change its folder. Switch it off in the Add-On Manager (Options > Add-On Manager), or ask "
                      "whoever manages this Mac to remove it, then restart Archicad.");
    EXPECT_FALSE(Visible(5));
    // Show in Finder takes the retire button's place; the path follows it.
    const short d = Rect(1).GetHeight();
    const short f = Rect(3).GetHeight();
    EXPECT_EQ(Rect(3).GetTop(), d + 20);
    // This is where the retire button would be, 36 points higher than in the layout with that
    // button. The path and the wanted height move up by the same 36.
    EXPECT_EQ(Rect(4).GetTop(), d + 20 + f + 10);
    EXPECT_EQ(Rect(2).GetTop(), d + 20 + f + 50);
    EXPECT_EQ(Page().WantedHeight(), d + 20 + f + 10 + 92);
    Click(4);
    EXPECT_EQ(kxvtest::EventLogTexts("Palette: Trv").back(), "Palette: Trv: Show in Finder");
}
