#pragma once
// FTM: the host's file-type registry, as far as the add-on uses it: a manager
// made for one call, a group under the root and file types by extension. The
// stand-in keeps every group's extensions for the file dialogs' filters.
#include <string>
#include <vector>

namespace FTM {

using GroupID = int;
using TypeID = int;
constexpr GroupID RootGroup = 0;

class FileType {
public:
    // description and extension as the host takes them ("Word document", "docx");
    // the Mac type, creator and icon are not used here.
    FileType(const char* description, const char* extension, unsigned long macType = 0, unsigned long macCreator = 0,
             short iconId = 0);
    const std::string& Description() const { return description_; }
    const std::string& Extension() const { return extension_; }

private:
    std::string description_;
    std::string extension_;
};

class FileTypeManager {
public:
    explicit FileTypeManager(const char* name);
    ~FileTypeManager();
    FileTypeManager(const FileTypeManager&) = delete;
    FileTypeManager& operator=(const FileTypeManager&) = delete;

    GroupID AddGroup(const char* name, GroupID parent = RootGroup);
    TypeID AddType(const FileType& type, GroupID group);

private:
    std::vector<GroupID> groups_;
};

// The extensions of a group's types, in the order they were added; empty for
// a group that is gone or unknown.
std::vector<std::string> GroupExtensions(GroupID group);

}  // namespace FTM
