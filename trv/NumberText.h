#pragma once
// Locale-free reading of decimal numbers shared by the DXF and JSON readers.
#include <cstddef>
#include <string_view>

namespace Trv {

// Reads a decimal number at the start of text: an optional sign, digits with
// an optional point, an optional exponent. No white space, no "inf", "nan" or
// hexadecimal forms. A value too small for a double reads as zero; one too
// large fails. On success used is the count of characters read.
bool ReadDecimal(std::string_view text, double& value, std::size_t& used);

}  // namespace Trv
