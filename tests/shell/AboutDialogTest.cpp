// The About dialog over the add-on's own resources: its texts, how it closes,
// its links and its picture.
#include <gtest/gtest.h>

#include "app/Host.h"
#include "dg/DGHost.h"
#include "gfx/Raster.h"
#include "shell/AboutDialog.h"
#include "shell/AboutLinks.h"
#include "shell/Art.h"
#include "shell/ModalScope.h"
#include "support/TempDir.h"

#include <cstdlib>

namespace {

namespace Host = DG::Host;

// Drives the About dialog through a simulated host and checks its texts, closing, links and
// drawing. Each test boots the host with the add-on's resources before it builds a dialog. User
// actions are queued with Host::Script before the dialog is invoked, and ScriptLeft then tells how
// many were not used. Drawing is checked from the recorded operations of single items and from a
// rendered picture. The link values are shared state that a test may replace, so they are reset
// after each test.
class AboutDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostApp::Config config;
        config.resourcesDir = KXV_RESOURCES_DIR;
        HostApp::Boot(HostApp::AddOnEntries{}, config);
    }
    void TearDown() override { Shell::AboutLinks::TestHooks::Reset(); }

    // Reads the log of opened addresses, one to a line, under HOME, which must be set.
    static std::string OpenCalls() { return kxvtest::ReadFile(std::string(std::getenv("HOME")) + "/open-calls.log"); }
};

TEST_F(AboutDialogTest, ShowsVersionBuildAndNotice)
{
    Shell::AboutDialog dialog;
    ASSERT_TRUE(dialog.IsValid()) << dialog.LoadError();
    EXPECT_EQ(DG::LeftText(dialog, 4).GetText().ToUtf8(), "Version 1.2.0.0 for Archicad 30");
    EXPECT_EQ(DG::LeftText(dialog, 5).GetText().ToUtf8(), "Build 6c65be1");
    EXPECT_EQ(DG::LeftText(dialog, 9).GetText().ToUtf8(), Shell::AboutLinks::Current().notice);
    // The comparison above would also hold if both texts were empty, so this rules that out.
    EXPECT_FALSE(Shell::AboutLinks::Current().notice.empty());
}

TEST_F(AboutDialogTest, ClosesByButtonEscapeAndCloseBox)
{
    const struct {
        const char* name;
        Host::Action action;
        // The result Invoke should return: true for the button, false for Escape and the close
        // box.
        bool accepted;
    } cases[] = {
        {"button", Host::Click(1), true},
        {"Escape", Host::Escape(), false},
        {"close box", Host::CloseBox(), false},
    };
    for (const auto& c : cases) {
        bool scoped = false;
        // The queued call runs while the dialog is open, before the action that closes it. That is
        // the only moment to see the modal scope active; after ShowAboutDialog returns it must be
        // gone.
        Host::Script({Host::Call([&] { scoped = Shell::ModalScope::Active(); }), c.action});
        Shell::ShowAboutDialog();
        EXPECT_TRUE(scoped) << c.name;
        EXPECT_FALSE(Shell::ModalScope::Active()) << c.name;
        EXPECT_EQ(Host::ScriptLeft(), 0u) << c.name;
        EXPECT_TRUE(Host::Errors().empty()) << c.name;

        // The action alone closes it: the click after it is left over.
        Shell::AboutDialog direct;
        Host::Script({c.action, Host::Click(1)});
        EXPECT_EQ(direct.Invoke(), c.accepted) << c.name;
        EXPECT_EQ(Host::ScriptLeft(), 1u) << c.name;
        // Drops the click left over on purpose, so that it cannot reach a later dialog.
        Host::ClearScript();
    }
    // Escape reaches the dialog as its registered hot key, not as the host's plain cancel.
    Shell::AboutDialog dialog;
    ASSERT_EQ(dialog.HotKeys().size(), 1u);
    EXPECT_EQ(dialog.HotKeys()[0].key, DG::Key::Escape);
}

TEST_F(AboutDialogTest, LinksOpenTheHomePageAndAMailToTheSupportAddress)
{
    // Fixed values make the expected log independent of the real links. The address opened and the
    // text shown for it are separate values.
    Shell::AboutLinks::TestHooks::Set(
        {"https://kestrix.example/vantor?from=about", "kestrix.example", "help@kestrix.example", "Notice"});
    Shell::AboutDialog dialog;
    // Items 10 and 11 are the links and item 2 is the logo. The log must hold exactly two lines,
    // so pressing the logo opens nothing. The final click closes the dialog, without which Invoke
    // would not be accepted.
    Host::Script({Host::MouseDown(10, 300, 4), Host::MouseDown(11, 1, 1), Host::MouseDown(2, 5, 5), Host::Click(1)});
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(OpenCalls(), "https://kestrix.example/vantor?from=about\nmailto:help@kestrix.example\n");
}

TEST_F(AboutDialogTest, LinkLinesFollowTheAppearanceAtTheNextDrawing)
{
    Shell::AboutDialog dialog;
    // Draws the item afresh on each call and returns the colour of its second text, the link after
    // the label. The size is tested again in the return because EXPECT_EQ does not stop the
    // function, and indexing a shorter list would be out of bounds.
    auto linkColour = [&](short item) {
        const auto ctx = Host::DrawUserItem(dialog, item);
        const auto texts = ctx.OpsOf(NewDisplay::OpKind::Text);
        EXPECT_EQ(texts.size(), 2u);
        return texts.size() == 2 ? texts[1]->color : Gfx::Color();
    };
    EXPECT_EQ(linkColour(10), Gfx::Color(0x1F, 0x5F, 0xD0));
    // The same dialog object is drawn before and after the switch, so a colour fixed when the
    // dialog was built would fail here.
    Host::SetDarkMode(true);
    EXPECT_EQ(linkColour(10), Gfx::Color(0x6A, 0xA6, 0xFF));
    EXPECT_EQ(linkColour(11), Gfx::Color(0x6A, 0xA6, 0xFF));

    const NewDisplay::NativeContext homeCtx = Host::DrawUserItem(dialog, 10);
    const auto home = homeCtx.OpsOf(NewDisplay::OpKind::Text);
    ASSERT_EQ(home.size(), 2u);
    // The label carries its own trailing spaces, which set it apart from the link text.
    EXPECT_EQ(home[0]->text, "Home:   ");
    EXPECT_EQ(home[1]->text, Shell::AboutLinks::Current().homeText);
    const NewDisplay::NativeContext logoCtx = Host::DrawUserItem(dialog, 2);
    const auto logo = logoCtx.OpsOf(NewDisplay::OpKind::Icon);
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_EQ(logo[0]->iconId, 32101);
    EXPECT_EQ(logo[0]->v, (std::vector<double>{0, 0, 72, 72, 0}));
}

TEST_F(AboutDialogTest, RendersToAPictureThatIsNotBlank)
{
    Shell::AboutDialog dialog;
    const auto canvas = Host::Render(dialog);
    // A blank picture would have a single colour. The limit is a lower bound, so small drawing
    // changes do not break the test.
    EXPECT_GT(canvas->DistinctColours(), 20u);
    EXPECT_EQ(canvas->Pixel(24, 56), Gfx::Color(0xE0, 0x7B, 0x3C, 255));  // the logo's orange, left of the K

    kxvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(Host::RenderPng(dialog, dir / "about.png", error)) << error;
    // Checks that the file was really written with content; its exact size is left open.
    EXPECT_GT(kxvtest::ReadFile(dir / "about.png").size(), 2000u);
}

}  // namespace
