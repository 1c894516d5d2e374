#include "trv/NumberText.h"

#include <charconv>
#include <system_error>

namespace Trv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal order of magnitude of an out-of-range text: negative means it
// underflowed, positive that it overflowed.
long OrderOf(std::string_view digits)
{
    long order = 0;
    long pointAt = -1;
    long firstNonZero = -1;
    long index = 0;
    std::size_t i = 0;
    for (; i < digits.size(); ++i) {
        char c = digits[i];
        if (c == '.') {
            pointAt = index;
        } else if (IsDigit(c)) {
            if (c != '0' && firstNonZero < 0)
                firstNonZero = index;
            ++index;
        } else {
            break;
        }
    }
    if (pointAt < 0)
        pointAt = index;
    if (firstNonZero < 0)
        return -1;
    order = pointAt - firstNonZero;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
        std::size_t j = i + 1;
        bool minus = false;
        if (j < digits.size() && (digits[j] == '+' || digits[j] == '-'))
            minus = digits[j++] == '-';
        long exponent = 0;
        for (; j < digits.size() && IsDigit(digits[j]); ++j)
            if (exponent < 100000000)
                exponent = exponent * 10 + (digits[j] - '0');
        order += minus ? -exponent : exponent;
    }
    return order;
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
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double magnitude = 0.0;
    auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        std::string_view rest(first, static_cast<std::size_t>(result.ptr - first));
        if (OrderOf(rest) > 0)
            return false;
        magnitude = 0.0;
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    used = static_cast<std::size_t>(result.ptr - text.data());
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
