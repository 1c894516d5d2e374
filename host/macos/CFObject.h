#pragma once
// Internal to the CoreFoundation stand-in: the object layout behind the refs.
#include <atomic>
#include <string>
#include <utility>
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
    kError = 1,
    kSecKey = 112,
};

struct Object {
    explicit Object(CFTypeID id, bool immortal = false) : typeId(id), immortal(immortal) { }
    virtual ~Object() = default;
    CFTypeID typeId;
    bool immortal;  // constants such as the locale keys are never freed
    std::atomic<int> refs{1};
};

}  // namespace HostCF

struct __CFString : HostCF::Object {
    explicit __CFString(std::string text, bool immortal = false)
        : Object(HostCF::kString, immortal),
          utf8(std::move(text))
    {
    }
    std::string utf8;
};

struct __CFDictionary : HostCF::Object {
    __CFDictionary() : Object(HostCF::kDictionary) { }
    ~__CFDictionary() override
    {
        for (auto& [key, value] : entries)
            CFRelease(value);
        for (CFTypeRef key : keys)
            CFRelease(key);
    }
    std::vector<std::pair<std::string, CFTypeRef>> entries;  // values retained
    std::vector<CFTypeRef> keys;                             // string keys, made when asked for
};

struct __CFNumber : HostCF::Object {
    explicit __CFNumber(double v) : Object(HostCF::kNumber), value(v) { }
    double value;
};

struct __CFBoolean : HostCF::Object {
    explicit __CFBoolean(bool v) : Object(HostCF::kBoolean), value(v) { }
    bool value;
};

struct __CFData : HostCF::Object {
    __CFData() : Object(HostCF::kData) { }
    std::string bytes;
};

struct __CFArray : HostCF::Object {
    __CFArray() : Object(HostCF::kArray) { }
    ~__CFArray() override
    {
        for (CFTypeRef value : values)
            CFRelease(value);
    }
    std::vector<CFTypeRef> values;  // each retained
};

namespace HostCF {

// The stand-in's own release of objects it holds, which may be null; the
// add-on's CFRelease aborts on null as CoreFoundation does.
inline void Release(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}

// A new string with one reference.
CFStringRef MakeString(const std::string& utf8);
// A new array that takes over one reference of each value.
CFArrayRef MakeArray(const std::vector<CFTypeRef>& values);

}  // namespace HostCF
