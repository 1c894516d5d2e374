#pragma once
// Internal to the number-format renderer: one parsed section of a format code
// and the date renderer that shares it.
#include <string>
#include <vector>

#include "pvx/CellFormat.h"

namespace Pvx::CellFormat {

struct Piece {
    enum Kind : int {
        Literal = 0,
        Digit = 1,  // "0", "#" or "?"
        DecimalPoint = 2,
        Comma = 3,
        Percent = 4,
        Exponent = 5,  // text is the sign, "+" or "-"
        DateTime = 6,  // lower-cased token: "yyyy", "mm", "am/pm", "[h]"
        GeneralToken = 7,
        TextToken = 8,
    };
    Kind kind;
    std::string text;
};

struct Section {
    std::vector<Piece> pieces;
    bool hasDateTime = false;
    bool twelveHour = false;
    bool useGeneral = false;  // holds something not interpreted here
};

// Bytes of the UTF-8 character starting at `pos` (1 when it would overrun).
size_t CodePointLength(const std::string& text, size_t pos);

// Copy with only A-Z lowered.
std::string LowerString(const std::string& text);

// Digits of |value| with leading zeros up to `width`; never cut.
std::string Padded(long long value, int width);

// Renders a section with `hasDateTime`; `value` is not negative. A value past
// 9999-12-31 gives the General text.
std::string RenderDate(const Section& section, double value, const Locale& locale, bool date1904);

}  // namespace Pvx::CellFormat
