// Excel number-format rendering and the locale's date patterns. The first
// eight bytes are the value, the ninth chooses the 1904 date system and a
// built-in format, the rest is the format code (or the pattern). A code longer
// than any spreadsheet writes must show General.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pvx/CellFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string code(reinterpret_cast<const char*>(data) + 9, size - 9);
    Pvx::CellFormat::Locale locale;
    locale.monthNames = {"January", "February"};  // short lists fall back to English
    const bool date1904 = (data[8] & 1) != 0;
    const std::string text = Pvx::CellFormat::Format(value, code, locale, date1904);
    if (code.size() > Pvx::CellFormat::kMaxCodeBytes && text != Pvx::CellFormat::General(value, locale))
        __builtin_trap();
    locale.shortDate = Pvx::CellFormat::DateCodeFromPattern(code);
    (void)Pvx::CellFormat::Format(value, Pvx::CellFormat::BuiltInCode(data[8] % 170, locale), locale, date1904);
    return 0;
}
