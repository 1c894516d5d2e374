#pragma once
// The installer's job: what Start hands to the worker thread and what the
// done function reads back. Internal to core/Installer*.cpp and its tests.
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

// The Add-Ons folder's path without links; empty when it cannot be resolved.
// `elsewhere` tells whether that path is not its Archicad folder's (the folder
// above it) own "Add-Ons": a link is there, or was put there meanwhile.
std::string ResolvedAddOns(const std::string& addOnsFolder, bool& elsewhere);

// curl writing the zip to its standard output, which Work reads.
std::vector<std::string> CurlArguments(const Job& job);

// One copy of the administrator step: the unpacked bundle, its place in an
// Add-Ons folder and the TreeListingDigest of the tree proved before.
struct AdministratorCopy {
    std::string source;
    std::string destination;
    std::string treeDigest;
};

// osascript with a script text that holds no value: the prompt, the shell,
// its program, the user and group ids of the user who asks and every copy
// travel as its arguments. A copy's destination lies in its Add-Ons folder as
// resolved before the prompt, and the copy goes into no other. Each copy
// succeeds or fails on its own; the exit status is not zero when any failed.
std::vector<std::string> AdministratorArguments(const std::vector<AdministratorCopy>& copies, const std::string& prompt,
                                                unsigned user, const std::vector<unsigned>& groups);

}  // namespace Core::Installer::Detail
