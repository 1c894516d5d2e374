/*
 * Settles which server the suite downloads from. DownloadServer looks for an override in a
 * settings file and falls back to the built-in address at the first thing that is missing or
 * unfit; DownloadFolder appends a fixed path. Nothing is kept here between calls, so the setting
 * is looked up each time.
 */
#include "core/MakerServer.h"

#include <rapidjson/document.h>

#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/Settings.h"

namespace Core::MakerServer {

namespace {

constexpr const char* kBuiltInServer = KXV_DOWNLOAD_SERVER;  // build configuration
constexpr const char* kSettingsName = "servers.json";

// Only an origin: "http://" or "https://", then a host with an optional port.
// No path, query, user part or white space can reach the addresses built on it.
bool IsOrigin(const std::string& text)
{
    size_t start = 0;
    if (text.rfind("https://", 0) == 0)
        start = 8;
    else if (text.rfind("http://", 0) == 0)
        start = 7;
    else
        return false;
    if (start == text.size())
        return false;
    // The scheme is already behind `start`, so a "/" met here means a path and is refused.
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

std::string DownloadServer()
{
    std::string folder = Settings::VantorFolder();
    std::string text;
    if (folder.empty() || !Settings::ReadText(folder + "/" + kSettingsName, text))
        return kBuiltInServer;
    rapidjson::Document doc;
    if (!ParseJson(text, doc) || !doc.IsObject())
        return kBuiltInServer;
    const rapidjson::Value* value = JsonMember(doc, "downloadServer");
    if (value == nullptr || !value->IsString())
        return kBuiltInServer;
    std::string server(value->GetString(), value->GetStringLength());
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return IsOrigin(server) ? server : kBuiltInServer;
}

std::string DownloadFolder() { return DownloadServer() + "/download/vantor/"; }

}  // namespace Core::MakerServer
