#pragma once
// Stand-in for the CoreFoundation bundle, URL and property-list calls the
// add-on uses. A bundle is a folder with "Contents/Info.plist" (XML or binary
// property list) and its executable in "Contents/MacOS/<CFBundleExecutable>".
#include "macos/CFBase.h"
#include "macos/CFData.h"
#include "macos/CFDictionary.h"
#include "macos/CFNumber.h"

typedef const struct __CFURL* CFURLRef;
typedef struct __CFBundle* CFBundleRef;

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const unsigned char* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
// Copies the path and a terminating zero; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, unsigned char* buffer,
                                         CFIndex maxBufLen);

// Null when the URL is not an existing folder. A folder without a readable
// Info.plist is a bundle with an empty information dictionary.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// Null when the dictionary names no executable or the file is missing.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The running application's bundle (not to be released); see HostCF::SetMainBundlePath.
CFBundleRef CFBundleGetMainBundle();

CFTypeID CFURLGetTypeID();
CFTypeID CFBundleGetTypeID();

#include <string>

namespace HostCF {

// A property-list file (XML or binary) as CF objects with one reference; null
// when it cannot be read. Dictionaries keep their keys in file order.
CFTypeRef ReadPropertyListFile(const std::string& path);
// Where CFBundleGetMainBundle points (the stand-in's "Archicad.app").
void SetMainBundlePath(const std::string& path);

}  // namespace HostCF
