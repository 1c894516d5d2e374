/*
 * Answers locale, string-folding and date-format requests through ICU. A locale object fixes its
 * separators when it is made and a date formatter its pattern; both lend these strings to callers,
 * while month and weekday lists are built anew for each request. Which locale counts as current
 * depends on two variables under one mutex, set through the HostLocale functions. Locales already
 * handed out keep their own ICU locale and do not follow a later change.
 */
#include "macos/CFLocale.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include "app/Restart.h"
#include "macos/CFObject.h"

namespace {

// These immortal strings serve as keys by their addresses. The lookups below compare pointers, not
// text, so a string with the same letters made elsewhere matches nothing.
__CFString gDecimalKey("kCFLocaleDecimalSeparatorKey", true);
__CFString gGroupingKey("kCFLocaleGroupingSeparatorKey", true);
__CFString gMonthKey("kCFDateFormatterMonthSymbolsKey", true);
__CFString gShortMonthKey("kCFDateFormatterShortMonthSymbolsKey", true);
__CFString gWeekdayKey("kCFDateFormatterWeekdaySymbolsKey", true);
__CFString gShortWeekdayKey("kCFDateFormatterShortWeekdaySymbolsKey", true);

// Set by HostLocale::SetCurrent / SetNoCurrent; unset follows the environment.
std::mutex gMutex;
// gNoCurrent is tested before this; when neither is set, ICU's default locale applies.
std::optional<std::string> gCurrent;
bool gNoCurrent = false;
// The function handed to AtRestart leaves the same state as HostLocale::ResetCurrent.
const bool gRestartable = HostApp::AtRestart([] {
    std::lock_guard<std::mutex> lock(gMutex);
    gCurrent.reset();
    gNoCurrent = false;
});

std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Makes strings of items[first] up to items[count - 1]: count 8 with first 1 gives 7 strings.
// MakeArray takes over the one reference each new string starts with, so nothing is released here.
CFArrayRef ListOf(const icu::UnicodeString* items, int32_t count, int32_t first)
{
    std::vector<CFTypeRef> values;
    for (int32_t i = first; i < count; ++i)
        values.push_back(HostCF::MakeString(ToUtf8(items[i])));
    return HostCF::MakeArray(values);
}

}  // namespace

struct __CFLocale : HostCF::Object {
    explicit __CFLocale(const icu::Locale& loc) : Object(HostCF::kLocale), locale(loc)
    {
        // If ICU reports a failure, both separators stay null, and CFLocaleGetValue then returns
        // null for them; the destructor's Release accepts null.
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(locale, status);
        if (U_SUCCESS(status)) {
            decimal = HostCF::MakeString(ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
            grouping =
                HostCF::MakeString(ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol)));
        }
    }
    ~__CFLocale() override
    {
        HostCF::Release(decimal);
        HostCF::Release(grouping);
    }
    icu::Locale locale;
    CFStringRef decimal = nullptr;
    CFStringRef grouping = nullptr;
};

struct __CFDateFormatter : HostCF::Object {
    __CFDateFormatter() : Object(HostCF::kDateFormatter) { }
    ~__CFDateFormatter() override { HostCF::Release(pattern); }
    std::unique_ptr<icu::DateFormat> format;
    CFStringRef pattern = nullptr;
};

const CFLocaleKey kCFLocaleDecimalSeparator = &gDecimalKey;
const CFLocaleKey kCFLocaleGroupingSeparator = &gGroupingKey;
const CFStringRef kCFDateFormatterMonthSymbols = &gMonthKey;
const CFStringRef kCFDateFormatterShortMonthSymbols = &gShortMonthKey;
const CFStringRef kCFDateFormatterWeekdaySymbols = &gWeekdayKey;
const CFStringRef kCFDateFormatterShortWeekdaySymbols = &gShortWeekdayKey;

// Each successful call makes a new object with one reference, which the caller releases.
CFLocaleRef CFLocaleCopyCurrent()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gNoCurrent)
        return nullptr;
    if (gCurrent)
        return new __CFLocale(icu::Locale::createFromName(gCurrent->c_str()));
    return new __CFLocale(icu::Locale::getDefault());
}

CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFLocaleKey key)
{
    if (locale == nullptr)
        return nullptr;
    if (key == kCFLocaleDecimalSeparator)
        return locale->decimal;
    if (key == kCFLocaleGroupingSeparator)
        return locale->grouping;
    return nullptr;
}

void CFStringFold(CFMutableStringRef string, CFStringCompareFlags flags, CFLocaleRef locale)
{
    // Both cases end the process, so the code below can rely on having a string.
    if (string == nullptr || (flags & kCFCompareWidthInsensitive) != 0) {
        std::fputs(string == nullptr ? "CFStringFold called with NULL\n"
                                     : "CFStringFold: the stand-in has no width folding\n",
                   stderr);
        std::abort();
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(string->utf8);
    if ((flags & kCFCompareCaseInsensitive) != 0) {
        const std::string language = locale != nullptr ? locale->locale.getLanguage() : "";
        // Turkish and Azerbaijani pair "I" with the dotless "ı", so there "I" folds to "ı"; in
        // other languages, and with a null locale, it folds to "i".
        text.foldCase(language == "tr" || language == "az" ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    }
    if ((flags & kCFCompareDiacriticInsensitive) != 0) {
        UErrorCode status = U_ZERO_ERROR;
        // Decomposition splits an accented letter into its base and its marks: "é" becomes "e"
        // plus U+0301, the loop drops the mark and "e" is left. A letter without a decomposition,
        // such as "ø", stays as it is.
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status))
            text = nfd->normalize(text, status);
        icu::UnicodeString kept;
        // Steps by code point, so a character stored as two UTF-16 units is classified and copied
        // whole.
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 c = text.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK)
                kept.append(c);
        }
        text = kept;
    }
    string->utf8.clear();
    text.toUTF8String(string->utf8);
}

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle)
{
    if (locale == nullptr)
        return nullptr;
    auto styleOf = [](CFDateFormatterStyle style) {
        switch (style) {
        case kCFDateFormatterShortStyle:
            return icu::DateFormat::kShort;
        case kCFDateFormatterMediumStyle:
            return icu::DateFormat::kMedium;
        case kCFDateFormatterLongStyle:
            return icu::DateFormat::kLong;
        case kCFDateFormatterFullStyle:
            return icu::DateFormat::kFull;
        // kCFDateFormatterNoStyle and values outside the enum both end up here.
        default:
            return icu::DateFormat::kNone;
        }
    };
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(styleOf(dateStyle), styleOf(timeStyle), locale->locale));
    // The pattern and the symbol lists come from SimpleDateFormat. CFDateFormatterCopyProperty
    // casts back to it without a check, so a formatter must not be made around another kind. A
    // null format also ends here, since the cast of null gives null.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (simple == nullptr)
        return nullptr;
    auto* formatter = new __CFDateFormatter;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    formatter->pattern = HostCF::MakeString(ToUtf8(pattern));
    formatter->format = std::move(format);
    return formatter;
}

CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter)
{
    return formatter == nullptr ? nullptr : formatter->pattern;
}

CFTypeRef CFDateFormatterCopyProperty(CFDateFormatterRef formatter, CFStringRef key)
{
    if (formatter == nullptr)
        return nullptr;
    const icu::DateFormatSymbols* symbols =
        static_cast<icu::SimpleDateFormat*>(formatter->format.get())->getDateFormatSymbols();
    if (symbols == nullptr)
        return nullptr;
    // ICU sets the count and keeps ownership of the arrays; ListOf copies their texts into new
    // strings.
    int32_t count = 0;
    if (key == kCFDateFormatterMonthSymbols) {
        const icu::UnicodeString* items = symbols->getMonths(count);
        return ListOf(items, count, 0);
    }
    if (key == kCFDateFormatterShortMonthSymbols) {
        const icu::UnicodeString* items = symbols->getShortMonths(count);
        return ListOf(items, count, 0);
    }
    // ICU's weekday lists start with an empty entry at index 0; Sunday is 1.
    if (key == kCFDateFormatterWeekdaySymbols) {
        const icu::UnicodeString* items = symbols->getWeekdays(count);
        return ListOf(items, count, 1);
    }
    if (key == kCFDateFormatterShortWeekdaySymbols) {
        const icu::UnicodeString* items = symbols->getShortWeekdays(count);
        return ListOf(items, count, 1);
    }
    return nullptr;
}

namespace HostLocale {

void SetCurrent(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCurrent = identifier;
    // Needed after SetNoCurrent: CFLocaleCopyCurrent tests this flag first and would go on
    // returning null despite the new identifier.
    gNoCurrent = false;
}

void SetNoCurrent()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCurrent.reset();
    gNoCurrent = true;
}

void ResetCurrent()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCurrent.reset();
    gNoCurrent = false;
}

}  // namespace HostLocale
