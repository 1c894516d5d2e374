/*
 * Keeps replacement key tables by name in a mutex-guarded map, which FindTestKey searches for a
 * table and then a key id.
 */
#include "seams/TestKeys.h"

#include <map>
#include <mutex>

namespace Seams {
namespace {

std::mutex gMutex;
std::map<std::string, KeyTable> gTables;  // set by tests through SetTestKeys

}  // namespace

void SetTestKeys(const std::string& table, KeyTable keys)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gTables[table] = std::move(keys);
}

void ResetTestKeys()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gTables.clear();
}

bool FindTestKey(const std::string& table, const std::string& keyId, const std::string*& key)
{
    std::lock_guard<std::mutex> lock(gMutex);
    key = nullptr;
    auto it = gTables.find(table);
    if (it == gTables.end())
        return false;
    // With duplicate ids the first entry wins.
    for (const auto& [id, value] : it->second) {
        if (id == keyId) {
            // Points into the stored table, so ResetTestKeys ends its validity too; replacing a
            // different table does not.
            key = &value;
            break;
        }
    }
    return true;
}

}  // namespace Seams
