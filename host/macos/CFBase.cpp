/*
 * Implements reference counting, strings and arrays over heap objects that share one base, through
 * which type and count are read. Text is held as UTF-8, while lengths and limits are counted in
 * UTF-16 units, so the string calls translate between the two. ICU checks incoming bytes and does
 * the normalisation.
 */
#include "macos/CFBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "macos/CFObject.h"

namespace {

const HostCF::Object* AsObject(CFTypeRef ref) { return static_cast<const HostCF::Object*>(ref); }

}  // namespace

namespace HostCF {

CFStringRef MakeString(const std::string& utf8) { return new __CFString(utf8); }

// Copies the pointers as they are; no reference is added here.
CFArrayRef MakeArray(const std::vector<CFTypeRef>& values)
{
    auto* array = new __CFArray;
    array->values = values;
    return array;
}

}  // namespace HostCF

void CFRelease(CFTypeRef object)
{
    // CoreFoundation crashes on a null release; so does the stand-in, so that
    // no test passes code that would crash on a Mac.
    if (object == nullptr) {
        std::fputs("CFRelease called with NULL\n", stderr);
        std::abort();
    }
    auto* obj = const_cast<HostCF::Object*>(AsObject(object));
    // Immortal objects leave before the count is touched, so extra releases cannot delete them.
    if (obj->immortal)
        return;
    // fetch_sub gives the count before the subtraction, so exactly one caller sees 1 and deletes.
    if (obj->refs.fetch_sub(1) == 1)
        delete obj;
}

CFTypeRef CFRetain(CFTypeRef object)
{
    // Null passes straight through, unlike in CFRelease.
    if (object != nullptr)
        const_cast<HostCF::Object*>(AsObject(object))->refs.fetch_add(1);
    return object;
}

CFTypeID CFGetTypeID(CFTypeRef object) { return object == nullptr ? 0 : AsObject(object)->typeId; }

CFTypeID CFStringGetTypeID() { return HostCF::kString; }

CFIndex CFStringGetLength(CFStringRef string)
{
    if (string == nullptr)
        return 0;
    CFIndex units = 0;
    for (unsigned char c : string->utf8) {
        // Bytes of the form 10xxxxxx continue a character and add nothing: "é" is two bytes but
        // one unit.
        if ((c & 0xC0) != 0x80)
            units += (c >= 0xF0) ? 2 : 1;  // 4-byte sequences are surrogate pairs
    }
    return units;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    // One UTF-16 unit takes at most 3 UTF-8 bytes; a surrogate pair takes 4 for its two units. The
    // terminating zero is not included, so callers must add 1.
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (string == nullptr || buffer == nullptr || encoding != kCFStringEncodingUTF8)
        return false;
    const std::string& text = string->utf8;
    // Equal sizes fail as well, because the zero needs a byte: 5 bytes of text need a buffer of 6.
    // Nothing is written on failure.
    if (bufferSize <= 0 || static_cast<size_t>(bufferSize) <= text.size())
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (text == nullptr || encoding != kCFStringEncodingUTF8)
        return nullptr;
    // Bytes that are not UTF-8 make no string, as in CoreFoundation.
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    // Without a destination ICU only validates and measures, so an overflow status is the normal
    // outcome for non-empty text and must not count as failure.
    u_strFromUTF8(nullptr, 0, &units, text, -1, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return nullptr;
    return HostCF::MakeString(text);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef string)
{
    if (string == nullptr) {
        std::fputs("CFStringCreateMutableCopy called with NULL\n", stderr);
        std::abort();
    }
    auto* copy = new __CFString(string->utf8);
    if (maxLength > 0) {
        // Cut at a whole character within the UTF-16 length.
        CFIndex units = 0;
        size_t end = 0;
        // For "aéb" with a limit of 2, "b" raises the count to 3 and the loop stops at byte 3,
        // keeping "aé". A surrogate pair that would cross the limit is dropped whole.
        for (; end < copy->utf8.size(); ++end) {
            const unsigned char c = static_cast<unsigned char>(copy->utf8[end]);
            if ((c & 0xC0) == 0x80)
                continue;
            units += c >= 0xF0 ? 2 : 1;
            if (units > maxLength)
                break;
        }
        copy->utf8.resize(end);
    }
    return copy;
}

void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form)
{
    if (string == nullptr) {
        std::fputs("CFStringNormalize called with NULL\n", stderr);
        std::abort();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = nullptr;
    // ICU owns these shared instances, so they are not deleted here.
    switch (form) {
    case kCFStringNormalizationFormD:
        normalizer = icu::Normalizer2::getNFDInstance(status);
        break;
    case kCFStringNormalizationFormKD:
        normalizer = icu::Normalizer2::getNFKDInstance(status);
        break;
    case kCFStringNormalizationFormC:
        normalizer = icu::Normalizer2::getNFCInstance(status);
        break;
    case kCFStringNormalizationFormKC:
        normalizer = icu::Normalizer2::getNFKCInstance(status);
        break;
    default:
        return;
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(string->utf8);
    // After a failed lookup the normalizer must not be used; the status check guards it, and the
    // string then keeps its old text.
    const icu::UnicodeString normal = U_SUCCESS(status) ? normalizer->normalize(text, status) : text;
    if (U_SUCCESS(status)) {
        string->utf8.clear();
        normal.toUTF8String(string->utf8);
    }
}

CFTypeID CFArrayGetTypeID() { return HostCF::kArray; }

CFIndex CFArrayGetCount(CFArrayRef array) { return array == nullptr ? 0 : static_cast<CFIndex>(array->values.size()); }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->values.size())
        return nullptr;
    // The array's own pointer, with no reference added: a caller that outlives the array must
    // retain it.
    return array->values[static_cast<size_t>(index)];
}
