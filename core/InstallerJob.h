#pragma once
// The installer's job: what Start hands to the worker thread and what the
// done function reads back. Internal to core/Installer*.cpp and its tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

std::vector<std::string> CurlArguments(const Job& job, const std::string& partial);

// osascript with a script text that holds no path: the prompt, ditto and every
// (source, destination) pair travel as its arguments.
std::vector<std::string> AdministratorArguments(const std::vector<std::pair<std::string, std::string>>& copies,
                                                const std::string& prompt);

}  // namespace Core::Installer::Detail
