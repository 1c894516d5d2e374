// Dates and times of Excel serial numbers, and the built-in format codes.
//
// Serial dates: the integer part counts days, the fraction is the time of day.
// 1900 system: serial 1 is 1900-01-01, 60 the fictitious 1900-02-29 Excel
// keeps, 25569 is 1970-01-01. 1904 system: serial 0 is 1904-01-01.
#include <cmath>

#include "pvx/CellFormat.h"
#include "pvx/FormatSection.h"

namespace Pvx::CellFormat {

namespace {

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

constexpr long long kDaysBefore1970 = 25569;      // serial of 1970-01-01, 1900 system
constexpr long long kDays1904Before1970 = 24107;  // 1904-01-01 to 1970-01-01
constexpr long long kLastSerial1900 = 2958465;    // 9999-12-31
// The two systems lie 1462 days apart, the difference of the two constants above: 25569 - 24107.
constexpr long long kLastSerial1904 = kLastSerial1900 - 1462;
constexpr long long kMsPerDay = 86400000;

// A locale list may be too short or hold empty names; in both cases the fallback name steps in.
// The fallback array is read without a bounds check, so index must lie within it.
std::string Name(const std::vector<std::string>& names, const char* const* fallback, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < names.size() && !names[index].empty())
        return names[index];
    return fallback[index];
}

struct CivilDate {
    long long year;
    int month;  // 1-12
    int day;
    int weekday;  // 0 Sunday
};

// Proleptic Gregorian date of a day count from 1970-01-01.
CivilDate FromDays(long long z)
{
    CivilDate date;
    // In C++ the remainder of a negative number is negative or zero, so 7 is added before the
    // final modulo. Day -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    date.weekday = static_cast<int>(((z % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    // The shift makes day 0 the first of March of year 0. With years that start in March the leap
    // day comes last, so the month arithmetic needs no leap-year case.
    z += 719468;
    // An era is 400 years, or 146097 days. Integer division truncates toward zero, so negative
    // counts are lowered by 146096 first, which rounds down and keeps doe between 0 and 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 31 of such a year gives (155 + 2) / 153 = 1, April, and
    // the day below becomes 31 - 31 + 1 = 1.
    const long long mp = (5 * doy + 2) / 153;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so the calendar year is one higher for
    // them.
    date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

CivilDate FromSerial(long long n, bool date1904)
{
    if (date1904)
        return FromDays(n - kDays1904Before1970);
    // Serial 60 has no real date and must be caught before the conversion. Serials below it need
    // one day more than the 1970 offset gives: serial 1 becomes 1 - 25569 + 1 = -25567, which is
    // 1900-01-01.
    if (n == 60)
        return CivilDate{1900, 2, 29, 3};
    return FromDays(n - kDaysBefore1970 + (n < 60 ? 1 : 0));
}

bool IsHourToken(const std::string& token) { return token[0] == 'h' || token == "[h]"; }

bool IsSecondToken(const std::string& token) { return token[0] == 's' || token == "[s]"; }

// "m" and "mm" are minutes next to hours or seconds, months otherwise.
bool MeansMinutes(const std::vector<Piece>& pieces, size_t at)
{
    // The nearest date or time piece on the left decides first; separators and literals in between
    // are passed over. If it is not an hour, the search stops there and the right side is asked.
    for (size_t i = at; i-- > 0;) {
        if (pieces[i].kind == Piece::DateTime) {
            if (IsHourToken(pieces[i].text))
                return true;
            break;
        }
    }
    // On the right only seconds count. In "m/d/yyyy h:mm" the first m is followed by d and stays a
    // month, while the last follows h and means minutes.
    for (size_t i = at + 1; i < pieces.size(); ++i) {
        if (pieces[i].kind == Piece::DateTime)
            return IsSecondToken(pieces[i].text);
    }
    return false;
}

bool WantsFractionalSeconds(const std::vector<Piece>& pieces)
{
    // The three pieces must be direct neighbours, as in "ss.0". Writing the bound as i + 2 avoids
    // an unsigned underflow when there are fewer than two pieces.
    for (size_t i = 0; i + 2 < pieces.size(); ++i) {
        if (pieces[i].kind == Piece::DateTime && IsSecondToken(pieces[i].text) &&
            pieces[i + 1].kind == Piece::DecimalPoint && pieces[i + 2].kind == Piece::Digit)
            return true;
    }
    return false;
}

int RunWidth(const std::string& token) { return token.size() >= 2 ? 2 : 1; }

}  // namespace

// The sign is dropped and a number wider than the width is kept whole: at width 2, 7 gives "07"
// and 123 gives "123".
std::string Padded(long long value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

// Splits the serial into whole days n and milliseconds t, settles all rounding on those two, and
// only then derives the fields and walks the pieces once. Rounding a field later could show 60
// seconds or leave the date behind the time.
std::string RenderDate(const Section& section, double x, const Locale& locale, bool date1904)
{
    const long long lastSerial = date1904 ? kLastSerial1904 : kLastSerial1900;
    // Past the last day the spreadsheet can show: General, and no integer
    // overflow on the day count below.
    if (!(x < static_cast<double>(lastSerial + 1)))
        return General(x, locale);
    const auto& pieces = section.pieces;
    const bool fractional = WantsFractionalSeconds(pieces);

    const double wholeDays = std::floor(x);
    long long n = static_cast<long long>(wholeDays);
    long long t = std::llround((x - wholeDays) * static_cast<double>(kMsPerDay));
    // Without a fraction in the code the time goes to the nearest second, so 12:30:59.6 shows as
    // 12:31:00.
    if (!fractional)
        t = ((t + 500) / 1000) * 1000;
    // Rounding can reach midnight. A fraction of 0.999999 is 86399914 ms, rounds to 86400000, and
    // becomes time 0 of the next day.
    if (t > kMsPerDay - 1) {
        t -= kMsPerDay;
        ++n;
    }
    // The carry above can step past the last day even though x passed the first check, as with
    // 2958465.999999 in the 1900 system.
    if (n > lastSerial)
        return General(x, locale);

    const CivilDate date = FromSerial(n, date1904);
    const long long hour = t / 3600000;
    const long long hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const long long minute = (t / 60000) % 60;
    const long long second = (t / 1000) % 60;
    const long long millis = t % 1000;
    const bool morning = t < 43200000;
    // Elapsed tokens count the days as well: serial 1.5 gives 36 for [h], 2160 for [m] and 129600
    // for [s].
    const long long elapsedMinutes = 60 * hour + 1440 * n + minute;

    std::string out;
    bool afterSeconds = false;  // the previous piece was a seconds token
    bool inMillis = false;      // Digit pieces now show milliseconds
    int millisDigit = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const std::string& tok = piece.text;
        if (piece.kind != Piece::Digit)
            inMillis = false;
        switch (piece.kind) {
        case Piece::DateTime:
            if (tok == "[h]") {
                out += std::to_string(hour + 24 * n);
            } else if (tok == "[m]") {
                out += std::to_string(elapsedMinutes);
            } else if (tok == "[s]") {
                out += std::to_string(60 * elapsedMinutes + second);
            } else if (tok[0] == 'y') {
                // One or two y's give the last two digits of the year, three or more give at least
                // four digits.
                out += tok.size() <= 2 ? Padded(date.year % 100, 2) : Padded(date.year, 4);
            } else if (tok[0] == 'm' && tok.size() <= 2) {
                out += Padded(MeansMinutes(pieces, i) ? minute : date.month, RunWidth(tok));
            } else if (tok == "mmm") {
                out += Name(locale.shortMonthNames, kShortMonths, date.month - 1);
            } else if (tok == "mmmm") {
                out += Name(locale.monthNames, kMonths, date.month - 1);
            } else if (tok[0] == 'm') {
                // Five or more m's show just the first character of the name, measured by code
                // point so that a multi-byte UTF-8 letter is not cut.
                const std::string name = Name(locale.monthNames, kMonths, date.month - 1);
                out += name.substr(0, CodePointLength(name, 0));
            } else if (tok[0] == 'd' && tok.size() <= 2) {
                out += Padded(date.day, RunWidth(tok));
            } else if (tok == "ddd") {
                out += Name(locale.shortWeekdayNames, kShortWeekdays, date.weekday);
            } else if (tok[0] == 'd') {
                out += Name(locale.weekdayNames, kWeekdays, date.weekday);
            } else if (tok[0] == 'h') {
                out += Padded(section.twelveHour ? hour12 : hour, RunWidth(tok));
            } else if (tok[0] == 's') {
                out += Padded(second, RunWidth(tok));
            } else if (tok == "am/pm") {
                out += morning ? "AM" : "PM";
            } else if (tok == "a/p") {
                out += morning ? "A" : "P";
            }
            break;
        case Piece::DecimalPoint:
            // Only the point that starts a seconds fraction follows the locale. Elsewhere, as in
            // "dd.mm.yyyy", it is a plain separator and stays a dot.
            if (afterSeconds && fractional) {
                out += locale.decimalSeparator;
                inMillis = true;
                millisDigit = 0;
            } else {
                out += ".";
            }
            break;
        case Piece::Digit:
            if (inMillis) {
                // Digits come from the left of the three-digit milliseconds, so 45 ms under ".00"
                // shows "04". Places past the third are filled with 0.
                out += millisDigit < 3 ? Padded(millis, 3).substr(millisDigit, 1) : "0";
                ++millisDigit;
            } else {
                out += tok;
            }
            break;
        case Piece::Exponent:
        case Piece::GeneralToken:
        case Piece::TextToken:
            break;
        default:
            out += tok;
            break;
        }
        // Set after the switch, because the DecimalPoint case needs to know about the piece before
        // it.
        afterSeconds = piece.kind == Piece::DateTime && IsSecondToken(tok);
    }
    return out;
}

std::string BuiltInCode(int id, const Locale& locale)
{
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 5:
    case 6:
        return "#,##0;-#,##0";
    case 7:
    case 8:
        return "#,##0.00;-#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 12:
        return "# ?/?";
    case 13:
        return "# ?\?/?\?";
    case 14:
        return locale.shortDate;
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return locale.shortDate + " h:mm";
    case 37:
    case 38:
        return "#,##0 ;(#,##0)";
    case 39:
    case 40:
        return "#,##0.00;(#,##0.00)";
    case 41:
    case 42:
        // The third section applies to zero, which shows as a dash.
        return "#,##0 ;(#,##0);\"-\"";
    case 43:
    case 44:
        return "#,##0.00 ;(#,##0.00);\"-\"";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mm:ss.0";
    case 48:
        return "##0.0E+0";
    case 49:
        return "@";
    default:
        return "General";
    }
}

}  // namespace Pvx::CellFormat
