#include "trv/NumberText.h"

// strtod_l and newlocale: macOS declares them in <xlocale.h>, glibc in
// <stdlib.h> and <locale.h>.
#if defined(__APPLE__)
#include <xlocale.h>
#else
#include <locale.h>
#endif
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

namespace Trv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, made once, so that the process locale never changes what a
// decimal point is.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The digits, point and exponent of a decimal (no sign) as a double,
// correctly rounded; one too small for a double is zero, one too large
// fails.
bool Magnitude(std::string_view digits, double& magnitude)
{
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0))
        return false;
    // strtod_l wants a terminated text, and must see only the decimal: after
    // "0" it would read "x1p3" as hexadecimal.
    char small[128];
    std::string large;
    const char* text = small;
    if (digits.size() < sizeof small) {
        std::memcpy(small, digits.data(), digits.size());
        small[digits.size()] = '\0';
    } else {
        large.assign(digits);
        text = large.c_str();
    }
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, locale);
    // Past the largest double strtod_l answers infinity; below the least, 0.
    if (stop != text + digits.size() || std::isinf(value))
        return false;
    magnitude = value;
    return true;
}

}  // namespace

bool ReadDecimal(std::string_view text, double& value, std::size_t& used)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    if (!IsDigit(text[i]) && !(text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])))
        return false;
    const std::size_t first = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]);)
            ++i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent counts only with digits.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double magnitude = 0.0;
    if (!Magnitude(text.substr(first, i - first), magnitude))
        return false;
    value = negative ? -magnitude : magnitude;
    used = i;
    return true;
}

std::string Fixed(double value, int decimals)
{
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace Trv
