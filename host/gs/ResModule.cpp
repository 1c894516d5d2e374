/*
 * Maps resource folders to small integer handles and serves files and string-list items from them.
 * A string lookup tries the cache first, then reads and parses the module's JSON file and caches
 * the whole list. Folders and lists share one registry, whose mutex is held while they are touched
 * but not during file reading.
 */
#include "gs/ResModule.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include <rapidjson/document.h>

namespace RS {
namespace {

struct Registry {
    std::mutex mutex;
    // Entries are appended but not removed, so a handle stays valid: the second folder registered
    // remains handle 2.
    std::vector<std::string> folders;  // handle n is folders[n - 1]
    std::map<std::pair<GSResModule, GSResID>, std::vector<GS::UniString>> stringLists;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

GSResModule OpenModule(const std::string& folder)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (std::size_t i = 0; i < r.folders.size(); ++i)
        if (r.folders[i] == folder)
            return static_cast<GSResModule>(i + 1);
    r.folders.push_back(folder);
    return static_cast<GSResModule>(r.folders.size());
}

std::string ModuleFolder(GSResModule module)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (module <= 0 || static_cast<std::size_t>(module) > r.folders.size())
        return std::string();
    return r.folders[static_cast<std::size_t>(module) - 1];
}

bool ReadResourceFile(GSResModule module, const std::string& relativePath, std::string* out)
{
    const std::string folder = ModuleFolder(module);
    if (folder.empty() || out == nullptr)
        return false;
    std::ifstream in(folder + "/" + relativePath, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace RS

bool RSGetIndString(GS::UniString* str, GSResID resId, Int32 index, GSResModule module)
{
    if (str == nullptr || index < 1)
        return false;
    RS::Registry& r = RS::TheRegistry();
    {
        // This scope must end before ReadResourceFile, which locks the same non-recursive mutex
        // through ModuleFolder and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.stringLists.find({module, resId});
        if (it != r.stringLists.end()) {
            if (static_cast<std::size_t>(index) > it->second.size())
                return false;
            *str = it->second[static_cast<std::size_t>(index) - 1];
            return true;
        }
    }
    std::string text;
    // A failed read or parse leaves nothing in the cache, so the next call tries the file again.
    if (!RS::ReadResourceFile(module, "strings/" + std::to_string(resId) + ".json", &text))
        return false;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsArray())
        return false;
    std::vector<GS::UniString> items;
    // An element that is not a text becomes an empty string, so the items after it keep their
    // index.
    for (const auto& v : doc.GetArray())
        items.emplace_back(v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : std::string());
    std::lock_guard<std::mutex> lock(r.mutex);
    // Another thread may have loaded this list meanwhile; the assignment then replaces its entry.
    auto& list = r.stringLists[{module, resId}] = std::move(items);
    if (static_cast<std::size_t>(index) > list.size())
        return false;
    *str = list[static_cast<std::size_t>(index) - 1];
    return true;
}
