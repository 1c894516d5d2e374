/*
 * Creates numbers and reads them back as 32-bit, 64-bit or double values. A number holds one
 * double whatever type it was made from, so integer reads convert again through StoreInteger,
 * which clamps to the type's range and reports whether the value was exact.
 */
#include "macos/CFNumber.h"

#include <cstdint>
#include <limits>

#include "macos/CFObject.h"

namespace {

// Read as int32_t, 42 stores 42 and gives true; 3.7 stores 3, 3e9 stores 2147483647 and NaN stores
// 0, each giving false. The limits are tested before the cast because converting an out-of-range
// double to an integer is undefined.
template <typename Int> Boolean StoreInteger(double value, void* out)
{
    const double low = static_cast<double>(std::numeric_limits<Int>::min());
    const double high = static_cast<double>(std::numeric_limits<Int>::max());
    Int stored;
    if (value != value)
        stored = 0;
    else if (value <= low)
        stored = std::numeric_limits<Int>::min();
    else if (value >= high)
        stored = std::numeric_limits<Int>::max();
    else
        stored = static_cast<Int>(value);
    *static_cast<Int*>(out) = stored;
    return static_cast<double>(stored) == value;
}

}  // namespace

CFTypeID CFNumberGetTypeID() { return HostCF::kNumber; }
CFTypeID CFBooleanGetTypeID() { return HostCF::kBoolean; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr)
{
    if (valuePtr == nullptr)
        return nullptr;
    switch (type) {
    case kCFNumberSInt32Type:
        return new __CFNumber(*static_cast<const int32_t*>(valuePtr));
    case kCFNumberIntType:
        return new __CFNumber(*static_cast<const int*>(valuePtr));
    case kCFNumberSInt64Type:
        // A double holds every integer exactly up to 2^53 in magnitude; a larger one may be
        // rounded here.
        return new __CFNumber(static_cast<double>(*static_cast<const int64_t*>(valuePtr)));
    case kCFNumberDoubleType:
        return new __CFNumber(*static_cast<const double*>(valuePtr));
    default:
        return nullptr;
    }
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr)
{
    if (number == nullptr || valuePtr == nullptr)
        return false;
    switch (type) {
    case kCFNumberSInt32Type:
        return StoreInteger<int32_t>(number->value, valuePtr);
    case kCFNumberIntType:
        return StoreInteger<int>(number->value, valuePtr);
    case kCFNumberSInt64Type:
        return StoreInteger<int64_t>(number->value, valuePtr);
    case kCFNumberDoubleType:
        *static_cast<double*>(valuePtr) = number->value;
        return true;
    default:
        return false;
    }
}
