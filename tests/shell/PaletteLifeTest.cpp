// The palette through start-up, host events, the idle pump and shut-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "core/LegacyDetector.h"
#include "core/Messages.h"
#include "core/Worker.h"
#include "dg/DGHost.h"
#include "shell/LegacyPage.h"
#include "shell/Page.h"
#include "shell/VantorPalette.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"

using kxvtest::EventLogLines;
using Shell::VantorPalette;

namespace {

bool Logged(const std::string& line)
{
    // Compares the whole line after the "[AC30] " prefix, so a fragment of a longer line does not
    // count. The log is read anew on each call, hence events raised a moment before the check are
    // seen.
    const auto lines = EventLogLines();
    return std::find(lines.begin(), lines.end(), "[AC30] " + line) != lines.end();
}

}  // namespace

TEST(PaletteLife, ToolMenuCommandsShowTheirPages)
{
    kxvtest::BootLinkedAddOn();
    // The first click on a tool's item both builds the palette and selects the page. Item 6 leads
    // to page index 3 and item 5, further down, to index 2.
    HostApp::ClickMenu(32500, 6);
    VantorPalette* p = VantorPalette::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_EQ(p->Selected(), 3);
    EXPECT_EQ(p->GetTitle().ToUtf8(), "KESTRIX Vantor · Pavox");
    // Shown already, perhaps behind other windows: the command brings it to the front.
    const int raises = p->FrontRaises();
    HostApp::ClickMenu(32500, 6);
    // Only growth is asserted: the count was taken after the first showing, which may itself have
    // raised the window.
    EXPECT_GT(p->FrontRaises(), raises);
    HostApp::ClickMenu(32500, 1);  // hide
    HostApp::ClickMenu(32500, 6);  // the selected page: shown again, no "Page: " line
    EXPECT_TRUE(p->IsVisible());
    const auto lines = EventLogLines();
    // Counts over the whole log: item 6 has been clicked three times by now, yet the page changed
    // only at the first click.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[AC30] Palette: Page: Pavox (486 pt)"), 1);
    // Terrivo's command opens its import dialog instead of its page.
    std::size_t modals = 0;
    // The callback samples the modal stack while the dialog is up, so it is queued before the
    // click that opens it. A callback that never ran would leave 0 and fail the check.
    DG::Host::Script({DG::Host::Call([&] { modals = DG::Host::ModalStack().size(); })});
    HostApp::ClickMenu(32500, 4);
    EXPECT_EQ(modals, 1u);
    EXPECT_EQ(p->Selected(), 3);
    HostApp::ClickMenu(32500, 5);
    EXPECT_EQ(p->Selected(), 2);
}

TEST(PaletteLife, AToolWhoseStandaloneAddOnIsActiveGetsTheStillInstalledPage)
{
    kxvtest::TempDir root;
    HostApp::Config config = HostApp::LayOutApplication(root.Path());
    config.resourcesDir = KXV_RESOURCES_DIR;
    // The bundle has to lie in the Add-Ons folder before Boot, because the start-up look for
    // standalone add-ons is part of what is tested.
    std::filesystem::create_directories(root / "Add-Ons/Terrivo.bundle/Contents");
    kxvtest::WriteFile(root / "Add-Ons/Terrivo.bundle/Contents/Info.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                       "<string>com.kestrix.terrivo</string></dict></plist>");
    HostApp::Boot(kxvtest::LinkedEntries(), config);
    HostApp::ClickMenu(32500, 1);
    VantorPalette* p = VantorPalette::Instance();
    EXPECT_NE(dynamic_cast<Shell::LegacyPage*>(p->PageAt(1)), nullptr);
    // Checked for null first, as a dynamic_cast of a null pointer gives null too and the next
    // check would then prove nothing.
    EXPECT_NE(p->PageAt(2), nullptr);  // Lumeno's own page
    EXPECT_EQ(dynamic_cast<Shell::LegacyPage*>(p->PageAt(2)), nullptr);
    EXPECT_TRUE(Logged("Palette: Terrivo: paused, its standalone add-on is active"));
    EXPECT_TRUE(Logged("Legacy Trv: Test later: not loaded (-2130312815)"));  // re-tested when built
}

TEST(PaletteLife, HubEventsAndAppearanceReachThePalette)
{
    kxvtest::BootLinkedAddOn();
    HostApp::RaiseProjectEvent(APINotify_Open);  // no palette yet: no palette line
    EXPECT_FALSE(Logged("Palette: Archicad: project event Open"));
    HostApp::ClickMenu(32500, 1);
    HostApp::RaiseProjectEvent(APINotify_Open);
    EXPECT_TRUE(Logged("Palette: Archicad: project event Open"));
    // The mark is taken after the palette exists and has logged the project event, so the loop
    // below looks only at lines caused by the selection change.
    const std::size_t before = EventLogLines().size();
    API_Neig neig;
    HostApp::RaiseSelectionChange(&neig);
    for (std::size_t i = before; i < EventLogLines().size(); ++i)
        EXPECT_EQ(EventLogLines()[i].find("Palette: "), std::string::npos) << EventLogLines()[i];

    VantorPalette& p = *VantorPalette::Instance();
    // The same user item is drawn before and after the switch to dark. The recording in `light`
    // has to be made first, since afterwards the old colours can no longer be drawn.
    const auto light = DG::Host::DrawUserItem(p, 1);
    DG::Host::SetDarkMode(true);
    EXPECT_TRUE(Logged("Palette: Archicad: appearance changed"));
    const auto dark = DG::Host::DrawUserItem(p, 1);
    ASSERT_FALSE(light.Polygons().empty());
    ASSERT_FALSE(dark.Polygons().empty());
    EXPECT_FALSE(light.Polygons().front().fill == dark.Polygons().front().fill);  // the rail's back
}

TEST(PaletteLife, TheIdlePumpRunsOnlyWhileThePaletteExists)
{
    // The event loop refuses the hand-back, so only the idle fallback can deliver.
    HostApp::FreezeClocks();
    // Booted with the clocks already frozen, so that time passes for the add-on only where the
    // test moves it.
    kxvtest::BootLinkedAddOn();
    HostApp::FailCall("ACAPI_AddOnAddOnCommunication_CallFromEventLoop", APIERR_GENERAL,
                      {.subject = "", .skip = 0, .times = -1});
    // Jobs run in turn: once the second one runs, the first is finished and
    // its hand-back has failed.
    std::promise<void> next;
    bool delivered = false;
    // No work on the worker, only a hand-back for the main thread. The second job is the reverse:
    // its work releases the wait below and it has nothing to hand back.
    Core::Worker::Post("job", nullptr, [&delivered] { delivered = true; });
    Core::Worker::Post(
        "next", [&next] { next.set_value(); }, nullptr);
    next.get_future().wait();
    // Several ticks, with time moved on before each, show that the hand-back is held up by the
    // missing palette and not by a fallback that was not yet due.
    for (int i = 0; i < 3; ++i) {
        HostApp::MoveClocks(std::chrono::milliseconds(2001));
        HostApp::TickIdle();
    }
    EXPECT_FALSE(delivered);
    HostApp::ClickMenu(32500, 1);
    // The second click only hides the palette. The object stays, and its existence is what the
    // pump depends on, so a single tick then delivers.
    HostApp::ClickMenu(32500, 1);  // a hidden palette pumps too
    HostApp::MoveClocks(std::chrono::milliseconds(2001));
    HostApp::TickIdle();
    EXPECT_TRUE(delivered);
}

// The feed's daily check starts from the palette's idle pump once the worker is free.
TEST(PaletteLife, TheIdlePumpStartsTheFeedsCheck)
{
    kxvtest::BootLinkedAddOn();
    HostApp::ClickMenu(32500, 1);
    // The worker's request must have arrived before TurnEventLoop can serve it. The thirty seconds
    // are an upper limit, not a fixed wait.
    ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, std::chrono::seconds(30)));  // the start-up update check
    HostApp::TurnEventLoop();
    // Asserted right before the tick, so that the change to kChecking can only come from the tick.
    ASSERT_EQ(Core::Messages::Current().state, Core::Messages::kIdle);
    HostApp::TickIdle();
    EXPECT_EQ(Core::Messages::Current().state, Core::Messages::kChecking);
}

TEST(PaletteLife, QuitWithTheQuitEventSwapsAndEndsWithTheStopLine)
{
    kxvtest::BootLinkedAddOn();
    HostApp::ClickMenu(32500, 1);
    EXPECT_EQ(HostApp::Quit(), NoError);
    // Shut-down has to destroy the palette object as well as take its registration back; the two
    // are checked apart.
    EXPECT_EQ(VantorPalette::Instance(), nullptr);
    EXPECT_TRUE(HostApp::ModelessWindows().empty());
    const auto lines = EventLogLines();
    // Being the very last line matters: whatever logged after it would have run after the add-on
    // said it had stopped.
    EXPECT_EQ(lines.back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
    EXPECT_FALSE(Logged("Updater: FreeData without a Quit event: nothing swapped"));
    EXPECT_TRUE(Logged("Hub: project Quit -> Pvx, Core"));
}

TEST(PaletteLife, FreeDataWithoutTheQuitEventSwapsNothing)
{
    kxvtest::BootLinkedAddOn();
    HostApp::ClickMenu(32500, 1);
    EXPECT_EQ(HostApp::Unload(), NoError);
    const auto lines = EventLogLines();
    // Guards the index below: with fewer than two lines, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "[AC30] Updater: FreeData without a Quit event: nothing swapped");
    EXPECT_EQ(lines.back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
}

// One start-up call made to fail and what must follow: the result of Initialize, whether the
// palette is still registered with the host, and the last debug line.
struct StartFailure {
    const char* call;
    const char* subject;
    GSErrCode initialize;
    bool registered;
    const char* debug;
};

class PaletteStartFailure : public testing::TestWithParam<StartFailure> { };

TEST_P(PaletteStartFailure, IsPrintedAndLeavesTheServicesRunning)
{
    const StartFailure& c = GetParam();
    // Set before the boot, as the failing calls are made while the add-on initializes. The subject
    // picks one of several calls to the same function, here by menu number.
    HostApp::FailCall(c.call, APIERR_GENERAL, {.subject = c.subject});
    const HostApp::BootResult boot = kxvtest::BootLinkedAddOn();
    EXPECT_EQ(boot.initializeResult, c.initialize);
    EXPECT_EQ(HostApp::ModelessWindows().size(), c.registered ? 1u : 0u);
    ASSERT_FALSE(HostApp::DebugLines().empty());
    EXPECT_EQ(HostApp::DebugLines().back(), c.debug);
    // Written by the start-up checks, so its presence shows that they ran even where Initialize
    // returned an error.
    EXPECT_TRUE(Logged("Legacy Pvx: not found; Test at start: not loaded (-2130312815)"));
    HostApp::Unload();
    EXPECT_EQ(EventLogLines().back(), "[AC30] --- KESTRIX Vantor stopped (FreeData)");
}

// Only the Palettes menu handler may fail without harm: Initialize returns NoError and one window
// is registered. In the other two rows Initialize returns the error and no window is registered.
INSTANTIATE_TEST_SUITE_P(
    Calls, PaletteStartFailure,
    testing::Values(StartFailure{"ACAPI_MenuItem_InstallMenuHandler", "32500", APIERR_GENERAL, false,
                                 "KESTRIX Vantor:: Initialize () menu handler failed: -2130313215"},
                    StartFailure{"ACAPI_MenuItem_InstallMenuHandler", "32501", NoError, true,
                                 "KESTRIX Vantor:: Initialize () Window > Palettes handler failed"},
                    StartFailure{"ACAPI_RegisterModelessWindow", "", APIERR_GENERAL, false,
                                 "KESTRIX Vantor:: Initialize () ACAPI_RegisterModelessWindow failed: -2130313215"}),
    [](const testing::TestParamInfo<StartFailure>& info) {
        // Names go by position, so they must follow the order of the rows. Every index above 1
        // becomes "Palette"; a fourth row needs a name of its own, since GoogleTest wants them
        // unique.
        return std::string(info.index == 0 ? "SuiteMenuHandler" : info.index == 1 ? "PalettesMenuHandler" : "Palette");
    });
