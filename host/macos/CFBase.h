#pragma once
// Stand-in for the CoreFoundation basics the add-on uses: reference-counted
// objects, strings and arrays. Same names and shapes as the macOS calls;
// every object created or copied is freed by CFRelease.
#include <cstddef>

typedef const void* CFTypeRef;
typedef unsigned long CFTypeID;
typedef long CFIndex;
typedef unsigned char Boolean;
typedef unsigned int CFStringEncoding;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFLocale* CFLocaleRef;
typedef unsigned long CFOptionFlags;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFError* CFErrorRef;

// The default allocator is the null one, as in CoreFoundation.
#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

void CFRelease(CFTypeRef object);
CFTypeRef CFRetain(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);

CFTypeID CFStringGetTypeID();
// Length in UTF-16 code units, as CoreFoundation counts.
CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text and a terminating zero; false when it does not fit.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Null when the bytes are not UTF-8.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
    kCFCompareDiacriticInsensitive = 128,
    kCFCompareWidthInsensitive = 256,
    kCFCompareForcedOrdering = 512,
};
typedef CFIndex CFStringNormalizationForm;
enum : CFStringNormalizationForm {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3,
};

// A mutable copy; `maxLength` 0 means no limit. Aborts on a null string, as
// CoreFoundation crashes.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef allocator, CFIndex maxLength, CFStringRef string);
// Folds the string in place for comparisons: kCFCompareCaseInsensitive is
// Unicode's full case folding (ß to ss, İ to i with a dot above), Turkic only
// under a Turkish or Azerbaijani locale; kCFCompareDiacriticInsensitive drops
// the combining marks. A null locale is the canonical, non-localised folding.
// The stand-in has no width folding: that flag aborts.
void CFStringFold(CFMutableStringRef string, CFStringCompareFlags flags, CFLocaleRef locale);
// Puts the string into the Unicode normalisation form in place.
void CFStringNormalize(CFMutableStringRef string, CFStringNormalizationForm form);

CFTypeID CFArrayGetTypeID();
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
