#pragma once
// Facts read from a bundle on disk (the suite's own or another copy of it).
#include <string>

namespace Core {

struct BundleInfo {
    std::string identifier;          // CFBundleIdentifier
    std::string shortVersion;        // CFBundleShortVersionString
    std::string hostProductVersion;  // GSProductVersionNumShort
    bool arm64 = false;              // the executable holds code for Apple silicon
};

// Fills `info` (fields that are missing or not texts stay empty) and returns
// true when the bundle has a non-empty identifier. Never throws.
bool ReadBundleInfo(const std::string& bundlePath, BundleInfo& info);

// The running add-on's bundle path without trailing "/" (unless it is "/");
// empty when the host cannot tell.
std::string OwnBundlePath();

}  // namespace Core
