#pragma once
// Stand-in for the CoreFoundation preference calls the add-on uses (read only).
// An application's preferences domain is the property-list file
// "$HOME/Library/Preferences/<domain>.plist", XML or binary. The values read
// are cached per domain until CFPreferencesAppSynchronize drops them, as the
// system's preference cache does.
#include <string>
#include <vector>

#include "macos/CFBundle.h"

// A copy (one reference) of the value under `key`; null when the domain's file
// is missing, unreadable or has no such value.
CFTypeRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Drops the cached values of the domain so that the next read sees the file.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

namespace HostCF {

// Writes "$HOME/Library/Preferences/<domain>.plist" (binary or XML) with an
// "Add-On Manager" dictionary whose "Include" and "Disable" entries hold the
// given texts under the keys "0", "1", …; as the host's Add-On Manager does.
// Returns false when the file cannot be written.
bool WriteAddOnManagerPreferences(const std::string& domain, const std::vector<std::string>& include,
                                  const std::vector<std::string>& disable, bool binary);
// The number of times a domain's file was read (tests of the cache).
int PreferenceFileReads(const std::string& domain);

}  // namespace HostCF
