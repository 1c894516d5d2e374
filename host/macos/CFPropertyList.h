#pragma once
// Stand-in for CoreFoundation's property-list reading: XML and binary lists
// into strings, numbers, booleans, data, arrays and dictionaries. Dates and
// other kinds are left out of their container. Data the real reader refuses
// (malformed, a NUL inside a text, nesting deeper than it follows, a binary
// list whose references loop) gives no value.
#include "macos/CFBase.h"

typedef unsigned long CFOptionFlags;
typedef CFTypeRef CFPropertyListRef;
typedef CFIndex CFPropertyListFormat;

enum : CFPropertyListFormat {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};
enum : CFOptionFlags { kCFPropertyListImmutable = 0 };

// A new value with one reference, or null (and *error set when asked for).
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);
