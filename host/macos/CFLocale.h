#pragma once
// Stand-in for CoreFoundation's locale and date formatter, over ICU: the same
// Unicode date-pattern language and symbol lists as the macOS services.
#include <string>

#include "macos/CFBase.h"

typedef const struct __CFLocale* CFLocaleRef;
typedef struct __CFDateFormatter* CFDateFormatterRef;
typedef CFStringRef CFLocaleKey;

enum CFDateFormatterStyle : CFIndex {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4,
};

extern const CFLocaleKey kCFLocaleDecimalSeparator;
extern const CFLocaleKey kCFLocaleGroupingSeparator;
extern const CFStringRef kCFDateFormatterMonthSymbols;
extern const CFStringRef kCFDateFormatterShortMonthSymbols;
extern const CFStringRef kCFDateFormatterWeekdaySymbols;
extern const CFStringRef kCFDateFormatterShortWeekdaySymbols;

// The user's current locale, or null when there is none.
CFLocaleRef CFLocaleCopyCurrent();
// A value of the locale (not retained: owned by the locale), or null.
CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFLocaleKey key);

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
// The formatter's pattern (owned by the formatter).
CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter);
// A copy of a list property (months January first, weekdays Sunday first).
CFTypeRef CFDateFormatterCopyProperty(CFDateFormatterRef formatter, CFStringRef key);

// Test and driver control of the simulated system setting. By default the
// current locale follows the process environment (LANG, LC_ALL) through ICU.
namespace HostLocale {

// Makes the current locale the ICU locale `identifier` ("de_CH", "fr_FR").
void SetCurrent(const std::string& identifier);
// Makes CFLocaleCopyCurrent give null.
void SetNoCurrent();
// Back to the environment's locale.
void ResetCurrent();

}  // namespace HostLocale
