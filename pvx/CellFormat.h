#pragma once
// Excel number-format rendering: a cell's value and its format code become
// the text Excel shows. UTF-8 throughout; no host calls; thread-safe.
#include <cstddef>
#include <string>
#include <vector>

namespace Pvx::CellFormat {

// The system's number and date conventions. Missing names fall back to
// English at rendering time.
struct Locale {
    std::string decimalSeparator = ".";
    std::string groupingSeparator = ",";  // may be empty
    std::string shortDate = "m/d/yyyy";   // an Excel format code
    std::vector<std::string> monthNames;  // January first
    std::vector<std::string> shortMonthNames;
    std::vector<std::string> weekdayNames;  // Sunday first
    std::vector<std::string> shortWeekdayNames;
};

// --- Rendering: pvx/NumberFormat.cpp

// Excel takes a custom code of at most 255 characters, at most 765 bytes in
// UTF-8. A longer code comes from no spreadsheet program, and splitting and
// parsing it would cost its length many times over in memory.
constexpr std::size_t kMaxCodeBytes = 1024;

// The shown text of `value` under `code`. Never fails: NaN and infinities give
// "", codes this renderer does not interpret and codes longer than
// kMaxCodeBytes give the General text.
std::string Format(double value, const std::string& code, const Locale& locale, bool date1904);

// Excel's General rendering: up to ten significant digits, no grouping.
std::string General(double value, const Locale& locale);

struct DecimalDigits {
    std::string integerDigits;   // no leading zeros; empty below 1
    std::string fractionDigits;  // exactly the requested count
};

// `value` (not negative) rounded to `decimals` places on its 15-digit decimal
// form, so 2.675 gives 2.68.
DecimalDigits Decimal(double value, int decimals);

// --- Built-in formats and dates: pvx/DateFormat.cpp

// The code of a built-in number format id (0 to 163); unknown ids give
// "General". Ids 14 and 22 follow the locale's short date.
std::string BuiltInCode(int id, const Locale& locale);

// --- The system's conventions: pvx/SystemLocale.cpp

// The current user's conventions, read anew on every call.
Locale SystemLocale();

// A Unicode date pattern ("dd.MM.y") as an Excel format code ("dd.mm.yyyy");
// empty for an empty pattern.
std::string DateCodeFromPattern(const std::string& pattern);

}  // namespace Pvx::CellFormat
