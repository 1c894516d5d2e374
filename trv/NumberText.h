#pragma once
// Locale-free reading and writing of decimal numbers, shared by the DXF and
// JSON readers and the engine's texts.
#include <cstddef>
#include <string>
#include <string_view>

namespace Trv {

// Reads a decimal number at the start of text: an optional sign, digits with
// an optional point, an optional exponent. No white space, no "inf", "nan" or
// hexadecimal forms. A value too small for a double reads as zero; one too
// large fails. On success used is the count of characters read.
bool ReadDecimal(std::string_view text, double& value, std::size_t& used);

// Fixed-point text with the point as separator and no grouping; "0" when the
// value does not fit the buffer.
std::string Fixed(double value, int decimals);

}  // namespace Trv
