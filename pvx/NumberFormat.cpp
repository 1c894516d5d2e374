// Number-format codes: sections split at ";", each section parsed into pieces
// and rendered in fixed or scientific notation. Conditions, fractions and
// unclosed brackets are not interpreted: such a section shows General.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Ascii.h"
#include "pvx/CellFormat.h"
#include "pvx/FormatSection.h"

namespace Pvx::CellFormat {

namespace {

// Neighbouring literals are merged, which HasFraction depends on: in "0 / 0" the blank, slash and
// blank arrive one by one but must stand as a single piece between the two digits.
void Append(Section& section, Piece::Kind kind, std::string text)
{
    if (kind == Piece::Literal && !section.pieces.empty() && section.pieces.back().kind == Piece::Literal) {
        section.pieces.back().text += text;
        return;
    }
    section.pieces.push_back(Piece{kind, std::move(text)});
}

// `word` has to be given in lower case, since only the letters of `text` are lowered before
// comparing. Text that ends before the word does is no match.
bool StartsWithNoCase(const std::string& text, size_t pos, const char* word)
{
    for (size_t i = 0; word[i] != '\0'; ++i) {
        if (pos + i >= text.size())
            return false;
        char c = text[pos + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Splits only at semicolons outside quotes and brackets. Quotes, brackets and backslashes stay in
// the sections because ParseSection still needs them: 0" ; ";0 gives two sections, the first with
// its quoted semicolon intact. The result holds at least one section, so an empty code gives one
// empty string.
std::vector<std::string> SplitSections(const std::string& code)
{
    std::vector<std::string> sections(1);
    bool inQuotes = false;
    bool inBrackets = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // The escaped byte is copied together with its backslash, so that an escaped semicolon
        // doesn't split and an escaped quote doesn't open a quotation. Inside quotes a backslash
        // is an ordinary character.
        if (!inQuotes && !inBrackets && c == '\\') {
            sections.back() += c;
            if (i + 1 < code.size())
                sections.back() += code[++i];
            continue;
        }
        if (c == '"' && !inBrackets)
            inQuotes = !inQuotes;
        else if (c == '[' && !inQuotes)
            inBrackets = true;
        else if (c == ']')
            inBrackets = false;
        else if (c == ';' && !inQuotes && !inBrackets) {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// The text between "[" and "]": currency, elapsed time, condition or colour.
void ParseBracket(Section& section, const std::string& inner)
{
    if (!inner.empty() && inner[0] == '$') {
        // What follows the dash is dropped: "[$EUR-407]" shows "EUR", and "[$-409]" adds an empty
        // literal.
        const size_t dash = inner.find('-', 1);
        Append(section, Piece::Literal, inner.substr(1, dash == std::string::npos ? std::string::npos : dash - 1));
        return;
    }
    const std::string lower = LowerString(inner);
    // Repeated letters are reduced to one, so "[hh]" and "[h]" give the same token "[h]".
    if (lower == "h" || lower == "hh" || lower == "m" || lower == "mm" || lower == "s" || lower == "ss") {
        Append(section, Piece::DateTime, std::string{'[', lower[0], ']'});
        section.hasDateTime = true;
        return;
    }
    // A comparison makes the section fall back to General. Other contents, such as a colour name,
    // add no piece and leave no trace in the output.
    if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '='))
        section.useGeneral = true;
}

// Reads the section from left to right, one piece per step. Each branch either moves `i` forward
// by at least one byte or leaves the loop, so malformed input can't stall it. The order of the
// tests matters where a word and a single character could both match; what no test recognises
// becomes a literal.
Section ParseSection(const std::string& text)
{
    Section section;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        const char lower = Core::LowerAscii(c);
        if (c == '"') {
            const size_t close = text.find('"', i + 1);
            // A quote that is never closed takes the rest of the section as its text.
            const size_t end = close == std::string::npos ? n : close;
            Append(section, Piece::Literal, text.substr(i + 1, end - i - 1));
            i = close == std::string::npos ? n : close + 1;
        } else if (c == '\\') {
            if (i + 1 < n) {
                const size_t len = CodePointLength(text, i + 1);
                Append(section, Piece::Literal, text.substr(i + 1, len));
                i += 1 + len;
            } else {
                i = n;
            }
        } else if (c == '_') {
            // The character after "_" only stands for a width, so it is skipped whole and one
            // blank is shown.
            Append(section, Piece::Literal, " ");
            i += 1 + (i + 1 < n ? CodePointLength(text, i + 1) : 0);
        } else if (c == '*') {
            // The fill character after "*" is dropped with it, as the text has no cell width to
            // fill.
            i += 1 + (i + 1 < n ? CodePointLength(text, i + 1) : 0);
        } else if (c == '@') {
            Append(section, Piece::TextToken, "");
            ++i;
        } else if (c == '[') {
            const size_t close = text.find(']', i + 1);
            if (close == std::string::npos) {
                section.useGeneral = true;
                break;
            }
            ParseBracket(section, text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (StartsWithNoCase(text, i, "general")) {
            Append(section, Piece::GeneralToken, "");
            i += 7;
        } else if (c == '0' || c == '#' || c == '?') {
            Append(section, Piece::Digit, std::string(1, c));
            ++i;
        } else if (c == '%') {
            Append(section, Piece::Percent, "%");
            ++i;
        } else if (c == ',') {
            Append(section, Piece::Comma, ",");
            ++i;
        } else if (c == '.') {
            Append(section, Piece::DecimalPoint, ".");
            ++i;
        } else if (lower == 'd' || lower == 'h' || lower == 'm' || lower == 's' || lower == 'y') {
            // A run of one letter in either case is one token, so "YYYY-mm" becomes "yyyy", a
            // literal "-" and "mm".
            size_t end = i;
            while (end < n && Core::LowerAscii(text[end]) == lower)
                ++end;
            Append(section, Piece::DateTime, std::string(end - i, lower));
            section.hasDateTime = true;
            i = end;
        } else if (StartsWithNoCase(text, i, "am/pm")) {
            Append(section, Piece::DateTime, "am/pm");
            section.hasDateTime = section.twelveHour = true;
            i += 5;
        } else if (StartsWithNoCase(text, i, "a/p")) {
            Append(section, Piece::DateTime, "a/p");
            section.hasDateTime = section.twelveHour = true;
            // An "e" counts as an exponent only with a sign right after it; otherwise it is shown
            // as a literal.
            i += 3;
        } else if (lower == 'e' && i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-')) {
            Append(section, Piece::Exponent, std::string(1, text[i + 1]));
            i += 2;
        } else {
            const size_t len = CodePointLength(text, i);
            Append(section, Piece::Literal, text.substr(i, len));
            i += len;
        }
    }
    return section;
}

// A slash in a literal with a digit place directly on both sides means a fraction, as in "# ?/?".
// The bound is written as i + 1 < size because size - 1 would wrap round for an empty section.
bool HasFraction(const Section& section)
{
    const auto& p = section.pieces;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        if (p[i].kind == Piece::Literal && p[i].text.find('/') != std::string::npos && p[i - 1].kind == Piece::Digit &&
            p[i + 1].kind == Piece::Digit)
            return true;
    }
    return false;
}

std::string StripTrailingZeros(std::string digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

std::string WithDecimalSeparator(std::string text, const Locale& locale)
{
    const size_t dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, locale.decimalSeparator);
    return text;
}

// For a section without digit places. `v` is the magnitude, so the sign is added here, and only if
// the value itself is shown: a section of plain text such as "n/a" gets no minus for a negative
// number.
std::string RenderWithoutDigits(const Section& section, double v, bool minus, const Locale& locale)
{
    std::string out;
    bool hasValue = false;
    for (const Piece& piece : section.pieces) {
        switch (piece.kind) {
        case Piece::GeneralToken:
        case Piece::TextToken:
            out += General(v, locale);
            hasValue = true;
            break;
        case Piece::Exponent:
            out += "E" + piece.text;
            break;
        default:
            out += piece.text;
            break;
        }
    }
    if (minus && hasValue && v != 0)
        out.insert(0, "-");
    return out;
}

// floor(log10 v) for v > 0, corrected where log10 rounds across a power of ten.
int DecimalExponent(double v)
{
    // The logarithm can come out just beside a whole number, so the result is checked against the
    // real powers of ten. The step up is not tried at 308, since 10^309 is beyond the range of a
    // double.
    int l = static_cast<int>(std::floor(std::log10(v)));
    if (std::pow(10.0, l) > v)
        --l;
    else if (l < 308 && std::pow(10.0, l + 1) <= v)
        ++l;
    return l;
}

// The digits of `v` in scientific notation for a section with `intPlaces`
// integer places, `decimals` fraction places and the exponent places
// `expPlaces`, and the exponent's text ("E+05", "E-3"). False when the
// mantissa is no number.
bool Scientific(double v, int intPlaces, bool intHash, int decimals, const std::string& expPlaces, bool plusSign,
                DecimalDigits& digits, std::string& exponentText)
{
    // Without integer places the mantissa may still have one integer digit before it counts as too
    // long.
    const size_t mantissaPlaces = static_cast<size_t>(intPlaces > 1 ? intPlaces : 1);
    int exponent = 0;
    if (v != 0) {
        const int magnitude = DecimalExponent(v);
        if (intPlaces == 0)
            exponent = magnitude;
        else if (intHash)
            exponent = intPlaces * static_cast<int>(std::floor(static_cast<double>(magnitude) / intPlaces));
        else
            exponent = magnitude - intPlaces + 1;
    }
    // 10^exponent underflows to 0 for the smallest subnormals: such a value
    // shows like a non-finite one.
    double mantissa = v / std::pow(10.0, exponent);
    if (!std::isfinite(mantissa))
        return false;
    digits = Decimal(mantissa, decimals);
    // Rounding can add a digit: 9.99 under "0.0E+0" first gives 10.0. The exponent then goes up
    // and the digits are made again from `v`, giving 1.0E+1. With "#" places it goes up by a whole
    // group, so it stays a multiple.
    if (digits.integerDigits.size() > mantissaPlaces) {
        exponent += intHash ? intPlaces : 1;
        mantissa = v / std::pow(10.0, exponent);
        if (!std::isfinite(mantissa))
            return false;
        digits = Decimal(mantissa, decimals);
    }
    size_t zeros = 0;
    for (char c : expPlaces)
        zeros += c == '0' ? 1 : 0;
    exponentText = "E";
    if (exponent < 0)
        exponentText += "-";
    else if (plusSign)
        exponentText += "+";
    // Padded works on the magnitude, which is why the sign was written before it.
    exponentText += Padded(exponent, static_cast<int>(zeros));
    return true;
}

// The integer digits shown by the integer Digit pieces (`intPieces`, not
// empty), into `shown` by piece index. Grouped, they all go to the first
// piece, padded with zeros to the count of "0" places.
// Otherwise each piece from the right shows one digit, or when the digits
// have run out "0" for "0", a space for "?" and nothing for "#"; the first
// piece also shows the digits left over.
void ShowIntegerDigits(const std::vector<Piece>& pieces, const std::vector<size_t>& intPieces,
                       const std::string& intDigits, bool grouping, const Locale& locale,
                       std::vector<std::string>& shown)
{
    if (grouping) {
        size_t zeroPlaces = 0;
        for (size_t i : intPieces)
            zeroPlaces += pieces[i].text == "0" ? 1 : 0;
        std::string padded = intDigits;
        if (padded.size() < zeroPlaces)
            padded.insert(0, zeroPlaces - padded.size(), '0');
        std::string grouped;
        // A separator goes before a digit when the number of digits from there to the end is a
        // multiple of three, except at the front. Under "0,000" the value 12 is padded to 0012 and
        // shown as 0,012.
        for (size_t i = 0; i < padded.size(); ++i) {
            const size_t after = padded.size() - i;
            if (i > 0 && after % 3 == 0)
                grouped += locale.groupingSeparator;
            grouped += padded[i];
        }
        shown[intPieces.front()] = grouped;
        return;
    }
    // Filling from the right lets literals stand between digits: 5551234 under "000-0000" gives
    // 555-1234. Zero has no integer digits at all, so it shows only what the places themselves
    // supply.
    size_t remaining = intDigits.size();
    for (size_t j = intPieces.size(); j-- > 0;) {
        const size_t idx = intPieces[j];
        if (remaining > 0) {
            shown[idx] = std::string(1, intDigits[--remaining]);
        } else {
            const std::string& place = pieces[idx].text;
            shown[idx] = place == "0" ? "0" : place == "?" ? " " : "";
        }
    }
    // No digit is lost when there are too few places: 123 under "0-0" gives 12-3.
    if (remaining > 0)
        shown[intPieces.front()].insert(0, intDigits.substr(0, remaining));
}

// The fraction digits (one for each of `fracPieces`) shown by those pieces,
// into `shown` by piece index: past the last significant digit a "0" place
// shows its zero, a "?" place a space and a "#" place nothing.
void ShowFractionDigits(const std::vector<Piece>& pieces, const std::vector<size_t>& fracPieces,
                        const std::string& fracDigits, std::vector<std::string>& shown)
{
    // For 1.5 under "0.0##" the digits are "500" with one significant, so the "#" places stay
    // empty and 1.5 is shown. The decimal point is not handled here and remains even when no digit
    // follows: 3 under "0.##" gives "3.".
    size_t significant = fracDigits.size();
    while (significant > 0 && fracDigits[significant - 1] == '0')
        --significant;
    for (size_t i = 0; i < fracPieces.size(); ++i) {
        const std::string& place = pieces[fracPieces[i]].text;
        if (i < significant || place == "0")
            shown[fracPieces[i]] = std::string(1, fracDigits[i]);
        else
            shown[fracPieces[i]] = std::string(place == "?" ? 1 : 0, ' ');
    }
}

// Expects `v` as a finite magnitude with percent scaling already applied; `minus` asks for a sign
// in front. The pieces are first sorted into integer, fraction and exponent places, then the
// digits are computed for that many places, and at last the pieces are walked in order to put
// digits and literals together.
std::string RenderNumber(const Section& section, double v, bool minus, const Locale& locale)
{
    const auto& pieces = section.pieces;
    const size_t end = pieces.size();  // also the index of a piece not found
    size_t exponentAt = end;
    for (size_t i = 0; i < end && exponentAt == end; ++i) {
        if (pieces[i].kind == Piece::Exponent)
            exponentAt = i;
    }
    size_t pointAt = end, firstDigit = end, lastDigit = end;
    bool anyDigit = false;
    for (size_t i = 0; i < end; ++i) {
        if (pieces[i].kind == Piece::Digit)
            anyDigit = true;
    }
    if (!anyDigit)
        return RenderWithoutDigits(section, v, minus, locale);
    // Only pieces before the exponent are looked at, and only the first point splits integer from
    // fraction places.
    for (size_t i = 0; i < exponentAt; ++i) {
        if (pieces[i].kind == Piece::DecimalPoint && pointAt == end)
            pointAt = i;
        if (pieces[i].kind == Piece::Digit) {
            if (firstDigit == end)
                firstDigit = i;
            lastDigit = i;
        }
    }
    size_t lastInt = end;  // the last Digit before the point
    for (size_t i = 0; i < exponentAt && i < pointAt; ++i) {
        if (pieces[i].kind == Piece::Digit)
            lastInt = i;
    }

    bool grouping = false;
    // A comma between integer places turns on grouping, while each comma after the last digit
    // place divides by 1000: 12345678 under "0.0,," becomes 12.345678 and shows 12.3. This has to
    // happen before the digits are computed. Commas elsewhere have no effect, and none is printed.
    for (size_t i = 0; i < exponentAt; ++i) {
        if (pieces[i].kind != Piece::Comma)
            continue;
        if (lastInt != end && firstDigit < i && i < lastInt)
            grouping = true;
        else if (lastDigit != end && i > lastDigit)
            v /= 1000.0;
    }

    std::vector<size_t> intPieces, fracPieces;
    std::string expPlaces;
    for (size_t i = 0; i < end; ++i) {
        if (pieces[i].kind != Piece::Digit)
            continue;
        // Places after the exponent are collected as text only. Their entries in `shown` stay
        // empty, because `exponentText` already holds those digits and they would otherwise appear
        // twice.
        if (i > exponentAt)
            expPlaces += pieces[i].text;
        else if (pointAt != end && i > pointAt)
            fracPieces.push_back(i);
        else
            intPieces.push_back(i);
    }
    const int intPlaces = static_cast<int>(intPieces.size());
    const int decimals = static_cast<int>(fracPieces.size());
    bool intHash = false;
    for (size_t i : intPieces)
        intHash = intHash || pieces[i].text == "#";

    DecimalDigits digits;
    std::string exponentText;
    if (exponentAt == end) {
        digits = Decimal(v, decimals);
    } else if (!Scientific(v, intPlaces, intHash, decimals, expPlaces, pieces[exponentAt].text == "+", digits,
                           exponentText)) {
        return "";
    }

    // Text shown by each integer and fraction Digit piece, by piece index.
    std::vector<std::string> shown(end);
    const std::string& intDigits = digits.integerDigits;
    const std::string& fracDigits = digits.fractionDigits;
    // ShowIntegerDigits takes the first of the integer places, so it must not be called with none.
    if (!intPieces.empty())
        ShowIntegerDigits(pieces, intPieces, intDigits, grouping, locale, shown);
    ShowFractionDigits(pieces, fracPieces, fracDigits, shown);

    std::string out;
    for (size_t i = 0; i < end; ++i) {
        const Piece& piece = pieces[i];
        switch (piece.kind) {
        case Piece::Digit:
            out += shown[i];
            break;
        case Piece::DecimalPoint:
            // Further points in the section are plain text and don't follow the locale.
            out += i == pointAt ? locale.decimalSeparator : std::string(".");
            break;
        case Piece::Exponent:
            out += exponentText;
            break;
        case Piece::Comma:
        case Piece::GeneralToken:
        case Piece::TextToken:
            break;
        default:
            out += piece.text;
            break;
        }
    }
    // A negative value that rounds to zero loses its sign: -0.004 under "0.00" shows 0.00.
    const bool showsZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    // The sign goes before leading literals too, so -5 under "$0" gives -$5.
    if (minus && !showsZero)
        out.insert(0, "-");
    return out;
}

}  // namespace

// A byte that can't start a character counts as one, so callers stepping by this length move
// forward even in malformed text.
size_t CodePointLength(const std::string& text, size_t pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t len = 1;
    if ((lead & 0xE0) == 0xC0)
        len = 2;
    else if ((lead & 0xF0) == 0xE0)
        len = 3;
    else if ((lead & 0xF8) == 0xF0)
        len = 4;
    return pos + len > text.size() ? 1 : len;
}

std::string LowerString(const std::string& text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = Core::LowerAscii(c);
    return lowered;
}

// Rounds a finite `x` to `d` decimals, halves upwards, working on decimal text of 15 significant
// digits. That hides binary noise: 1.005 with two decimals gives 1.01, although the stored double
// is slightly smaller. The integer digits carry no leading zeros and are empty below 1; the
// fraction has exactly `d` digits, which ShowFractionDigits relies on. Callers must keep infinity
// out, as its text has no digits to cut up.
DecimalDigits Decimal(double x, int d)
{
    if (d < 0)
        d = 0;
    DecimalDigits result;
    // Written as a negation so that a NaN ends here too, along with zero and negative numbers.
    if (!(x > 0)) {
        result.fractionDigits.assign(static_cast<size_t>(d), '0');
        return result;
    }
    char buf[64];
    // The text has a fixed layout: one digit, the point, 14 digits at index 2, "e" at 16 and the
    // signed exponent from 17.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int p = std::atoi(buf + 17);

    long long intCount;
    long long wanted;
    if (p >= -1) {
        intCount = p + 1;
        wanted = p + 1 + static_cast<long long>(d);
    } else {
        // Zeros in front bring the first digit to its place after the point: 0.00123 has p = -3,
        // so two zeros give "00123".
        digits.insert(0, static_cast<size_t>(-p - 1), '0');
        intCount = 0;
        wanted = d;
    }
    if (static_cast<long long>(digits.size()) < wanted) {
        // Past the 15 digits the number is filled up with zeros, not with further digits of the
        // binary value.
        digits.append(static_cast<size_t>(wanted - static_cast<long long>(digits.size())), '0');
    } else if (static_cast<long long>(digits.size()) > wanted) {
        // The first digit cut off decides alone, and it must be read before the resize removes it.
        const bool roundUp = digits[static_cast<size_t>(wanted)] >= '5';
        digits.resize(static_cast<size_t>(wanted));
        if (roundUp) {
            size_t i = digits.size();
            bool carry = true;
            while (carry && i > 0) {
                --i;
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    carry = false;
                }
            }
            if (carry) {
                // Also covers "no digit remains": 0.6 with no decimals is 1.
                digits.insert(digits.begin(), '1');
                ++intCount;
            }
        }
    }
    const size_t split = static_cast<size_t>(intCount);
    result.integerDigits = digits.substr(0, split);
    result.fractionDigits = digits.substr(split);
    const size_t firstNonZero = result.integerDigits.find_first_not_of('0');
    result.integerDigits.erase(0, firstNonZero == std::string::npos ? result.integerDigits.size() : firstNonZero);
    return result;
}

// Gives up to ten significant digits from 1 up to 1e9, whole numbers from there to 1e11, and nine
// decimals below 1. Outside 1e-9 to 1e11 it switches to scientific form: 123456789012 shows
// 1.23457E+11. Unlike RenderNumber it takes the signed value and writes the minus itself.
std::string General(double x, const Locale& locale)
{
    // As Format: a value that is no number shows nothing.
    if (!std::isfinite(x))
        return "";
    // Must come before the range test, where zero would count as too small and get an exponent.
    if (x == 0)
        return "0";
    const double c = std::fabs(x);
    std::string text;
    if (c >= 1e11 || c < 1e-9) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.5E", c);
        std::string s(buf);
        const size_t ePos = s.find('E');
        // 1.5e11 is printed as 1.50000E+11 and becomes 1.5E+11; for 1e11 only "1." is left, so the
        // point goes as well.
        std::string mantissa = StripTrailingZeros(s.substr(0, ePos));
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
        text = mantissa + s.substr(ePos);
    } else {
        int d;
        if (c < 1) {
            d = 9;
        } else {
            const int l = DecimalExponent(c);
            // Decimals shrink as integer digits grow: 1234.5678 has l = 3, so six decimals are
            // computed and the trailing zeros then dropped.
            d = l <= 8 ? 9 - l : 0;
        }
        const DecimalDigits digits = Decimal(c, d);
        const std::string fraction = StripTrailingZeros(digits.fractionDigits);
        text = digits.integerDigits.empty() ? "0" : digits.integerDigits;
        if (!fraction.empty())
            text += "." + fraction;
    }
    text = WithDecimalSeparator(text, locale);
    if (x < 0)
        text.insert(text.begin(), '-');
    return text;
}

// Picks the section for the sign of the value, parses it and hands it to the date or the number
// renderer. Whatever can't be interpreted goes to General with the original signed value, not with
// the magnitude.
std::string Format(double value, const std::string& code, const Locale& locale, bool date1904)
{
    if (!std::isfinite(value))
        return "";
    if (code.size() > kMaxCodeBytes)
        return General(value, locale);
    if (code.empty() || LowerString(code) == "general")
        return General(value, locale);
    const std::vector<std::string> sections = SplitSections(code);

    // A section meant for negatives supplies its own sign: -2.5 under "0.0;(0.0)" gives (2.5),
    // while under "0.0" alone the minus is added later. Zero uses the third section if there is
    // one. Sections after the third are not used for numbers.
    const std::string* chosen = &sections[0];
    bool minus = false;
    if (value < 0 && sections.size() >= 2) {
        chosen = &sections[1];
    } else if (value == 0 && sections.size() >= 3) {
        chosen = &sections[2];
    } else {
        minus = value < 0;
    }
    // An empty section hides the value, so "0;;" shows neither negatives nor zero.
    if (chosen->empty())
        return "";

    Section section = ParseSection(*chosen);
    if (section.hasDateTime) {
        if (value < 0 || section.useGeneral)
            return General(value, locale);
        return RenderDate(section, value, locale, date1904);
    }
    if (HasFraction(section))
        section.useGeneral = true;
    if (section.useGeneral)
        return General(value, locale);
    // Reached when the section held only parts that leave no piece, such as a lone colour.
    if (section.pieces.empty())
        return "";

    // Each "%" multiplies by 100 before rounding, so 0.256 under "0.0%" gives 25.6%.
    double v = std::fabs(value);
    for (const Piece& piece : section.pieces) {
        if (piece.kind == Piece::Percent)
            v *= 100.0;
    }
    if (!std::isfinite(v))  // many "%" signs overflow like a non-finite cell
        return "";
    return RenderNumber(section, v, minus, locale);
}

}  // namespace Pvx::CellFormat
