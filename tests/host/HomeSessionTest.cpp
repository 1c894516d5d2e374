// The Home steps of vantor-host's session start vantor-host anew: a start
// that cannot be made, crashes or fails fails the run, and says which it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/HomeSession.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace {

struct Step {
    const char* start;
    std::function<void(HostApp::SessionContext&)> run;
};

TEST(HomeSession, AFailedNewStartFailsTheRunSayingWhichStart)
{
    const Step steps[] = {{"the start with the standalone Terrivo and Corvane", HostApp::StillInstalledPictures},
                          {"the start that installed from Home", HostApp::RunHomeInstall}};
    const struct {
        int status;  // the new start's, as its wait gives it
        std::string ending;
    } endings[] = {{-1, " could not be started, or it crashed"}, {3, " failed with exit status 3"}};
    for (const Step& step : steps) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(step.start) + ending.ending);
            kxvtest::TempDir out;
            std::vector<std::string> started;
            Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) -> std::optional<int> {
                if (argv.at(0) != "/usr/bin/env")
                    return std::nullopt;
                started.push_back(argv.back());
                return ending.status;
            });
            HostApp::SessionContext context;
            context.outFolder = out.Path();
            step.run(context);
            Seams::SetSpawnHook(nullptr);
            ASSERT_EQ(started.size(), 1u);
            EXPECT_EQ(context.failures, std::vector<std::string>{step.start + ending.ending});
            EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
        }
    }
}

}  // namespace
