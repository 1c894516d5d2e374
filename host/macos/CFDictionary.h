#pragma once
// Stand-in for CoreFoundation's immutable dictionaries. Keys are strings (the
// only keys the add-on and the property lists use); entries keep their order.
#include "macos/CFBase.h"

// Only the standard CF type callbacks are modelled (the only ones the add-on
// passes): the dictionary holds a reference to each value.
struct CFDictionaryKeyCallBacks {
    CFIndex version;
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID();
// Null when a key is not a string, a key or value is null, or a pointer is
// missing for a positive count.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// The value for a string key; null when absent.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
// Fills either array (when not null) with CFDictionaryGetCount entries, in the
// dictionary's order; the objects are not retained.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);
