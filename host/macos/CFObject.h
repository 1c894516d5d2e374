#pragma once
// Internal to the CoreFoundation stand-in: the object layout behind the refs.
#include <atomic>
#include <string>
#include <vector>

#include "macos/CFBase.h"

namespace HostCF {

enum TypeId : CFTypeID {
    kString = 7,
    kDictionary = 18,
    kArray = 19,
    kNumber = 22,
    kBoolean = 21,
    kData = 20,
    kURL = 29,
    kBundle = 31,
    kLocale = 43,
    kDateFormatter = 54,
};

struct Object {
    explicit Object(CFTypeID id, bool immortal = false) : typeId(id), immortal(immortal) {}
    virtual ~Object() = default;
    CFTypeID typeId;
    bool immortal;  // constants such as the locale keys are never freed
    std::atomic<int> refs{1};
};

}  // namespace HostCF

struct __CFString : HostCF::Object {
    explicit __CFString(std::string text, bool immortal = false)
        : Object(HostCF::kString, immortal), utf8(std::move(text)) {}
    std::string utf8;
};

struct __CFArray : HostCF::Object {
    __CFArray() : Object(HostCF::kArray) {}
    ~__CFArray() override
    {
        for (CFTypeRef value : values)
            CFRelease(value);
    }
    std::vector<CFTypeRef> values;  // each retained
};

namespace HostCF {

// A new string with one reference.
CFStringRef MakeString(const std::string& utf8);
// A new array that takes over one reference of each value.
CFArrayRef MakeArray(const std::vector<CFTypeRef>& values);

}  // namespace HostCF
