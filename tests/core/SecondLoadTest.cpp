// The add-on loaded again in the same process after FreeData (the image kept,
// its file-scope state with it) starts as its first load did: nothing of the
// first load's marks, answers or remembered files carries over.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/Host.h"
#include "core/Installer.h"
#include "core/LegacyDetector.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/UpdateCheck.h"
#include "core/Updater.h"
#include "core/Worker.h"
#include "lmn/LmnModule.h"
#include "pvx/Settings.h"
#include "pvx/ui/PageState.h"
#include "support/AddOnBundle.h"
#include "support/LinkedAddOn.h"
#include "support/TempDir.h"
#include "trv/Store.h"
#include "trv/ui/TrvModule.h"

using namespace std::chrono_literals;

namespace {

// An application laid out in a temporary folder, the suite in its Add-Ons,
// loaded and freed as the host does.
struct Application {
    kxvtest::TempDir root;
    HostApp::Config config = HostApp::LayOutApplication(root.Path());
    std::string addOns = root / "Add-Ons";

    void Load()
    {
        config.resourcesDir = KXV_RESOURCES_DIR;
        ASSERT_TRUE(HostApp::Boot(kxvtest::LinkedEntries(), config).initialized);
    }
    void Free() { HostApp::Unload(); }
    // Every job of this load delivered, those the deliveries post too.
    void DeliverJobs()
    {
        for (int request = 0; request < 10 && Core::Worker::IsBusy(); ++request) {
            ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 30s));
            HostApp::TurnEventLoop();
        }
        ASSERT_FALSE(Core::Worker::IsBusy());
    }
};

}  // namespace

TEST(SecondLoad, TheWorkerTakesAndDeliversJobsAgain)
{
    Application app;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        app.Load();
        std::vector<std::string> done;
        Core::Worker::Post("job", nullptr, [&done] { done.push_back("done"); });
        // The load's own update check may come back first: one request a job.
        for (int request = 0; request < 10 && done.empty(); ++request) {
            ASSERT_TRUE(HostApp::WaitForEventLoopRequests(1, 20s));
            HostApp::TurnEventLoop();
        }
        EXPECT_EQ(done, std::vector<std::string>{"done"});
        app.Free();
    }
}

TEST(SecondLoad, AJobFinishedBeforeFreeDataIsNeverDeliveredLater)
{
    Application app;
    app.Load();
    bool delivered = false;
    std::promise<void> ran;
    Core::Worker::Post(
        "left over", [&ran] { ran.set_value(); }, [&delivered] { delivered = true; });
    ran.get_future().wait();
    app.Free();  // waits for the job to finish; it is not delivered
    app.Load();
    HostApp::TurnEventLoop();
    HostApp::MoveClocks(3s);
    Core::Worker::OnIdle();
    EXPECT_FALSE(delivered);
}

TEST(SecondLoad, EachToolStartsFromItsFilesAndDefaults)
{
    Application app;
    const auto writePavox = [](const char* folder) {
        Pvx::Settings pavox;
        pavox.folders.Push(GS::UniString(folder));
        ASSERT_FALSE(Pvx::Settings::FilePath().empty());
        ASSERT_TRUE(kxvtest::WriteFile(Pvx::Settings::FilePath(), pavox.ToJson()));
    };
    writePavox("/Users/anna/Letters");
    app.Load();
    ASSERT_EQ(Pvx::Settings::Get().folders.GetSize(), 1u);
    EXPECT_EQ(Pvx::Settings::Get().folders[0].ToUtf8(), "/Users/anna/Letters");
    // The first load: Terrivo's store read, Pavox's run state and Lumeno's
    // folds and pick changed.
    Trv::GetStore().showSymbols = true;
    Pvx::Settings::Get().Project(GS::UniString("first load's project"));
    Pvx::State().syncedKeys.insert("first load's project");
    Lmn::State()->pickOn = true;
    Lmn::State()->sectionOpen[0] = false;
    app.Free();

    // Between the loads another copy writes Terrivo's settings.
    Trv::Store written;
    written.offsetX = "12.5";
    const std::string trvFolder = Core::Settings::ToolFolder(Core::Terrivo);
    ASSERT_FALSE(trvFolder.empty());
    ASSERT_TRUE(kxvtest::WriteFile(trvFolder + "/settings.json", Trv::StoreToJson(written)));
    // And Pavox's: the documents folder a copy chose.
    writePavox("/Users/anna/Archive");

    app.Load();
    EXPECT_EQ(Trv::GetStore().offsetX, "12.5");
    EXPECT_FALSE(Trv::GetStore().showSymbols);
    EXPECT_TRUE(Pvx::Settings::Get().touched.empty());
    ASSERT_EQ(Pvx::Settings::Get().folders.GetSize(), 1u);
    EXPECT_EQ(Pvx::Settings::Get().folders[0].ToUtf8(), "/Users/anna/Archive");
    EXPECT_EQ(Pvx::Settings::Get().FindProject(GS::UniString("first load's project")), nullptr);
    EXPECT_TRUE(Pvx::State().syncedKeys.empty());
    EXPECT_FALSE(Lmn::State()->pickOn);
    EXPECT_TRUE(Lmn::State()->sectionOpen[0]);
}

TEST(SecondLoad, AStandaloneToolRemovedBetweenLoadsIsNotFound)
{
    Application app;
    kxvtest::MakeAddOn(app.addOns + "/Terrivo.bundle", "com.kestrix.terrivo", "2.4.1");
    app.Load();
    EXPECT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).found);
    app.Free();
    kxvtest::RemoveTree(app.addOns + "/Terrivo.bundle");
    app.Load();
    EXPECT_FALSE(Core::Legacy(Core::LegacyTool::Terrivo).found);
    EXPECT_EQ(Core::Legacy(Core::LegacyTool::Terrivo).path, "");
}

// A standalone tool the user asked to retire in a load that ended without
// quitting Archicad is not retired by a later load's quit.
TEST(SecondLoad, ARetireAskedInALoadThatDidNotQuitIsForgotten)
{
    Application app;
    const std::string terrivo = app.addOns + "/Terrivo.bundle";
    kxvtest::MakeAddOn(terrivo, "com.kestrix.terrivo", "2.4.1");
    app.Load();
    ASSERT_TRUE(Core::Legacy(Core::LegacyTool::Terrivo).found);
    Core::Updater::SetRetire(Core::LegacyTool::Terrivo, true);
    app.Free();
    app.Load();
    ASSERT_EQ(HostApp::Quit(), NoError);
    EXPECT_TRUE(std::filesystem::is_directory(terrivo));
}

TEST(SecondLoad, AnInstallerRefusalIsNotShownAgain)
{
    Application app;
    app.Load();
    Core::Installer::UpdateAll();
    ASSERT_NE(Core::Installer::Current().state, Core::Installer::kIdle);
    ASSERT_FALSE(Core::Installer::Current().message.empty());
    app.Free();
    app.Load();
    EXPECT_EQ(Core::Installer::Current().state, Core::Installer::kIdle);
    EXPECT_EQ(Core::Installer::Current().message, "");
}

// Nothing answers at the built-in server: each check the load starts fails.
TEST(SecondLoad, AnUpdateCheckRunningAtFreeDataIsStartedAgain)
{
    Application app;
    app.Load();
    ASSERT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kChecking);
    app.Free();
    app.Load();
    app.DeliverJobs();
    EXPECT_EQ(Core::UpdateCheck::Current().state, Core::UpdateCheck::kFailed);
}

// The second load comes a day after the first checked, when the feed is due again.
TEST(SecondLoad, TheMessagesAreCheckedAgain)
{
    Application app;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        app.Load();
        HostApp::ClickMenu(32500, 1);
        app.DeliverJobs();  // the start-up update check
        ASSERT_EQ(Core::Messages::Current().state, Core::Messages::kIdle);
        HostApp::TickIdle();
        EXPECT_EQ(Core::Messages::Current().state, Core::Messages::kChecking);
        app.DeliverJobs();
        EXPECT_EQ(Core::Messages::Current().state, Core::Messages::kFailed);
        app.Free();
        HostApp::MoveClocks(24h);
    }
}
