// The system's number and date conventions, read from the locale and date
// formatter services, and the translation of their date patterns into Excel
// format codes.
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "pvx/CellFormat.h"
#include "pvx/FormatSection.h"

namespace Pvx::CellFormat {

namespace {

// Null or an object of another type gives empty text, so callers can hand over a looked-up value
// untested.
std::string Utf8(CFStringRef string)
{
    if (string == nullptr || CFGetTypeID(string) != CFStringGetTypeID())
        return "";
    // The maximum size leaves out the terminating zero, hence the extra byte.
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return "";
    return std::string(buffer.data());
}

// The copied property is owned here and must be released, while its elements belong to the array,
// so they are turned into strings first. An element that is not a string becomes an empty name,
// which keeps the later ones at their month or weekday index.
std::vector<std::string> Symbols(CFDateFormatterRef formatter, CFStringRef key)
{
    std::vector<std::string> names;
    CFTypeRef property = CFDateFormatterCopyProperty(formatter, key);
    if (property == nullptr)
        return names;
    if (CFGetTypeID(property) == CFArrayGetTypeID()) {
        const auto array = static_cast<CFArrayRef>(property);
        const CFIndex count = CFArrayGetCount(array);
        for (CFIndex i = 0; i < count; ++i)
            names.push_back(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
    }
    CFRelease(property);
    return names;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Maps a run of one pattern letter to an Excel code: MMM gives mmm, MMMM or longer gives mmmm, and
// y gives yyyy, as only yy means two digits. A letter without a case here yields nothing and drops
// out of the code.
std::string CodeForRun(char letter, size_t run)
{
    switch (letter) {
    case 'E':
    case 'c':
        return run >= 4 ? "dddd" : "ddd";
    case 'M':
    case 'L':
        return run >= 4 ? "mmmm" : std::string(run, 'm');
    case 'y':
    case 'Y':
    case 'u':
        return run == 2 ? "yy" : "yyyy";
    case 'd':
        return run >= 4 ? "dddd" : std::string(run, 'd');
    default:
        return "";
    }
}

}  // namespace

// Goes through the pattern by quoted text, letter runs and single other characters. For example,
// "d. MMM y" becomes "d. mmm yyyy", and 'de' becomes "de" in double quotes, the way Excel marks
// literal text.
std::string DateCodeFromPattern(const std::string& pattern)
{
    std::string code;
    size_t i = 0;
    const size_t n = pattern.size();
    while (i < n) {
        const char c = pattern[i];
        if (c == '\'') {
            // Two apostrophes in a row stand for one literal apostrophe, outside quoted text as
            // well as inside it.
            if (i + 1 < n && pattern[i + 1] == '\'') {
                code += "\"'\"";
                i += 2;
                continue;
            }
            std::string quoted;
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (pattern[j] == '\'') {
                    if (j + 1 < n && pattern[j + 1] == '\'') {
                        quoted += '\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                quoted += pattern[j++];
            }
            if (!quoted.empty())
                code += "\"" + quoted + "\"";
            // Quoted text that is never closed runs to the end of the pattern.
            i = closed ? j + 1 : n;
        } else if (IsAsciiLetter(c)) {
            size_t end = i;
            while (end < n && pattern[end] == c)
                ++end;
            code += CodeForRun(c, end - i);
            i = end;
        } else {
            // A character of several bytes goes into one pair of quotes as a whole, since quoting
            // its bytes singly would break it.
            const size_t len = CodePointLength(pattern, i);
            if (c == ' ' || c == ',' || c == '.' || c == '/' || c == '-' || c == ':')
                code += c;
            else
                code.append(1, '"').append(pattern, i, len).append(1, '"');
            i += len;
        }
    }
    return code;
}

// Where the system gives no usable value, Locale's own default stands.
Locale SystemLocale()
{
    Locale result;
    CFLocaleRef locale = CFLocaleCopyCurrent();
    if (locale == nullptr)
        return result;
    const std::string decimal = Utf8(static_cast<CFStringRef>(CFLocaleGetValue(locale, kCFLocaleDecimalSeparator)));
    if (!decimal.empty())
        result.decimalSeparator = decimal;
    // Taken even when empty, unlike the decimal separator. Values from CFLocaleGetValue belong to
    // the locale and are not released here.
    result.groupingSeparator = Utf8(static_cast<CFStringRef>(CFLocaleGetValue(locale, kCFLocaleGroupingSeparator)));

    CFDateFormatterRef formatter =
        CFDateFormatterCreate(nullptr, locale, kCFDateFormatterShortStyle, kCFDateFormatterNoStyle);
    if (formatter != nullptr) {
        const std::string shortDate = DateCodeFromPattern(Utf8(CFDateFormatterGetFormat(formatter)));
        if (!shortDate.empty())
            result.shortDate = shortDate;
        result.monthNames = Symbols(formatter, kCFDateFormatterMonthSymbols);
        result.shortMonthNames = Symbols(formatter, kCFDateFormatterShortMonthSymbols);
        result.weekdayNames = Symbols(formatter, kCFDateFormatterWeekdaySymbols);
        result.shortWeekdayNames = Symbols(formatter, kCFDateFormatterShortWeekdaySymbols);
        CFRelease(formatter);
    }
    CFRelease(locale);
    return result;
}

}  // namespace Pvx::CellFormat
