#pragma once
// Stand-in for CoreFoundation's numbers and booleans. A number keeps its
// value as a double, which holds every integer the add-on passes exactly.
#include "macos/CFBase.h"

typedef CFIndex CFNumberType;
enum : CFNumberType {
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberIntType = 9,
    kCFNumberDoubleType = 13
};

CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
// Null for a type outside the list above or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
// Stores the value as `type`; false when it does not fit exactly (the stored
// value is then the nearest one the type holds) or the type is unknown.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
