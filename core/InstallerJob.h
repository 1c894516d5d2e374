#pragma once
// The installer's job: what Start hands to the worker thread and what the
// done function reads back. Internal to core/Installer*.cpp and its tests.
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/FileHash.h"
#include "core/Installer.h"

namespace Core::Installer::Detail {

struct Item {
    int version = 0;
    std::string addOnsFolder;
    std::string pathInZip;     // the manifest's bundle entry for this version
    std::string binarySha256;  // of that entry
    std::string problem;       // why this version was not served; empty when it was
    // The Add-Ons folder as Start found it at its place: root copies into no other.
    dev_t device = 0;
    ino_t inode = 0;
};

struct Job {
    Kind kind = kInstall;
    std::string label;  // the release, the manifest's latest
    std::string zipUrl;
    std::string zipName;
    int64_t zipSize = 0;
    std::string zipSha256;
    std::string cacheFolder;
    std::string userAgent;
    std::vector<Item> items;
    std::string failure;  // why the whole job stopped before the per-version steps
    std::string notes;    // lines for the event log
};

// Worker thread: fetches and proves the zip, unpacks it into a folder of this
// job's own, copies, asks an administrator once for the rest, and proves every
// installed file against the unpacked release.
void Work(Job& job);

// The program's exit status; -1 when it could not start or died of a signal.
int Run(const std::vector<std::string>& argv);

// The device and inode of the folder at `folder`, following links; false
// when it is no folder.
bool Identify(const std::string& folder, dev_t& device, ino_t& inode);

// Adds the account's groups in the account database to `groups`: the user
// takes any of them without a password (sg), also one joined after the
// session began or one the directory service grants beyond the process's
// list. `list` is getgrouplist: macOS's lists ints, glibc's gid_t, so the
// type comes from the call. macOS's does not say how many would fit, and
// some of its versions succeed with the list cut at the room given: the
// room grows while the list fills it.
template <typename Id>
void AddAccountGroups(int (*list)(const char*, Id, Id*, int*), const char* name, gid_t primary,
                      std::vector<unsigned>& groups)
{
    constexpr int kMostRoom = 65536;
    for (int room = 64;; room *= 4) {
        std::vector<Id> found(static_cast<size_t>(room));
        int count = room;
        const bool whole = list(name, static_cast<Id>(primary), found.data(), &count) == 0 && count < room;
        if (!whole && room < kMostRoom)
            continue;
        // At the most room, what the list holds is still the account's.
        for (int i = 0; i < count && i < room; ++i) {
            const unsigned group = static_cast<unsigned>(found[static_cast<size_t>(i)]);
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
        }
        return;
    }
}

// The Add-Ons folder's path without links; empty when it cannot be resolved.
// `elsewhere` tells whether that path is not its Archicad folder's (the folder
// above it) own "Add-Ons": a link is there, or was put there meanwhile. The
// name is the volume's to compare: one that ignores case finds "Add-ons"
// under "Add-Ons".
std::string ResolvedAddOns(const std::string& addOnsFolder, bool& elsewhere);

// curl writing the zip to its standard output, which Work reads.
std::vector<std::string> CurlArguments(const Job& job);

// One copy of the administrator step: the unpacked bundle, its place in an
// Add-Ons folder, the TreeListingDigest of the tree proved before and the
// inode of that Add-Ons folder as the job judged it.
struct AdministratorCopy {
    std::string source;
    std::string destination;
    std::string treeDigest;
    ino_t folderInode = 0;
};

// osascript with a script text that holds no value: the prompt, the shell,
// its program, the user and group ids of the user who asks and every copy
// travel as its arguments. A copy's destination lies in its Add-Ons folder as
// resolved before the prompt, and the copy goes into no other: root enters it
// and goes on only when the folder it entered has that inode. Each copy
// succeeds or fails on its own; the exit status is not zero when any failed.
std::vector<std::string> AdministratorArguments(const std::vector<AdministratorCopy>& copies, const std::string& prompt,
                                                unsigned user, const std::vector<unsigned>& groups);

}  // namespace Core::Installer::Detail
