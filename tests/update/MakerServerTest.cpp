/*
 * Checks that a download server named in the settings file counts only when it is a bare http or
 * https origin, and that other values leave the built-in server in force. The test notes the
 * built-in answer first, then rewrites the same file for each case and asks again, so it relies on
 * the setting being read anew at each call.
 */
#include <gtest/gtest.h>

#include "core/MakerServer.h"
#include "core/Settings.h"
#include "support/TempDir.h"

namespace {

TEST(MakerServer, DownloadServerIsASettingThatMustBeAnOrigin)
{
    // Without a setting: the server of the build configuration.
    const std::string builtIn = Core::MakerServer::DownloadServer();
    EXPECT_EQ(builtIn.rfind("http", 0), 0u);
    EXPECT_EQ(Core::MakerServer::DownloadFolder(), builtIn + "/download/vantor/");

    const std::string settings = Core::Settings::VantorFolder() + "/servers.json";
    struct Case {
        std::string text;
        std::string server;
    };
    // One trailing slash is dropped and a port or bracketed IPv6 host is kept; a path, query, user
    // name, space, other scheme, missing host, number or broken JSON falls back.
    const Case cases[] = {
        {"{\"downloadServer\": \"http://127.0.0.1:8080\"}", "http://127.0.0.1:8080"},
        {"{\"downloadServer\": \"https://mirror.example.com/\"}", "https://mirror.example.com"},
        {"{\"downloadServer\": \"http://[::1]:81\"}", "http://[::1]:81"},
        {"{\"downloadServer\": \"https://mirror.example.com/other/path\"}", builtIn},
        {"{\"downloadServer\": \"https://mirror.example.com?x=1\"}", builtIn},
        {"{\"downloadServer\": \"https://user@mirror.example.com\"}", builtIn},
        {"{\"downloadServer\": \"https://mirror example.com\"}", builtIn},
        {"{\"downloadServer\": \"file:///etc\"}", builtIn},
        {"{\"downloadServer\": \"https://\"}", builtIn},
        {"{\"downloadServer\": 8080}", builtIn},
        {"not json", builtIn},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kxvtest::WriteFile(settings, c.text));
        EXPECT_EQ(Core::MakerServer::DownloadServer(), c.server) << c.text;
    }
}

}  // namespace
