/*
 * Keeps the extensions of file-type groups in one map shared by all managers, which
 * GroupExtensions reads. A group lasts only as long as the manager that made it, so read its
 * extensions before that manager is destroyed.
 */
#include "ftm/FileTypeManager.h"

#include "app/Host.h"
#include "app/Restart.h"

#include <map>

namespace FTM {

namespace {

// Groups of the managers that live now, by id; ids are not reused.
std::map<GroupID, std::vector<std::string>> gGroups;
GroupID gNextGroup = 1;
TypeID gNextType = 1;
// Exists for its initialiser, which registers the reset; after a restart ids begin at 1 again.
const bool gRestartable = HostApp::AtRestart([] {
    gGroups.clear();
    gNextGroup = 1;
    gNextType = 1;
});

}  // namespace

FileType::FileType(const char* description, const char* extension, unsigned long, unsigned long, short)
    : description_(description != nullptr ? description : ""),
      extension_(extension != nullptr ? extension : "")
{
}

FileTypeManager::FileTypeManager(const char*) { HostApp::RequireMainThread("FTM::FileTypeManager"); }

FileTypeManager::~FileTypeManager()
{
    for (GroupID g : groups_)
        gGroups.erase(g);
}

GroupID FileTypeManager::AddGroup(const char*, GroupID)
{
    const GroupID id = gNextGroup++;
    // Creates the empty entry that AddType looks for.
    gGroups[id];
    groups_.push_back(id);
    return id;
}

TypeID FileTypeManager::AddType(const FileType& type, GroupID group)
{
    // For an unknown group, RootGroup included, the type still gets an id but its extension is not
    // kept.
    auto it = gGroups.find(group);
    if (it != gGroups.end())
        it->second.push_back(type.Extension());
    return gNextType++;
}

std::vector<std::string> GroupExtensions(GroupID group)
{
    auto it = gGroups.find(group);
    return it != gGroups.end() ? it->second : std::vector<std::string>();
}

}  // namespace FTM
