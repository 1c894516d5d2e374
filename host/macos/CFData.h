#pragma once
// Stand-in for CoreFoundation's immutable byte buffers.
#include "macos/CFBase.h"

CFTypeID CFDataGetTypeID();
// A copy of `length` bytes; null when `bytes` is null with a length above 0
// or the length is negative.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const unsigned char* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const unsigned char* CFDataGetBytePtr(CFDataRef data);
