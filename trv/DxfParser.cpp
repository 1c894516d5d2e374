// DXF text form: pairs of lines, a group code and a value. Group 0 starts a
// record (SECTION, an entity name, ENDSEC, EOF); group 2 after SECTION names
// the section; inside ENTITIES the codes 8 (layer), 10/20/30 (first point),
// 11/21/31 (second point), 38 (elevation) and 70 (flags) are read.
#include "trv/DxfParser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "core/RegularFile.h"
#include "trv/NumberText.h"

namespace Trv {

struct DxfParser::NameStore {
    struct Entry {
        std::string name;
        int layerIndex = -1;  // in layers, -1 until an entity is stored on it
    };
    std::deque<Entry> entries;  // a deque keeps each name where it is
};

namespace {

constexpr std::size_t kReadChunk = 1 << 20;
// Far longer than any line a DXF needs: a longer one means a damaged file,
// and the buffer never grows much past it.
constexpr std::size_t kMaxLineBytes = 1 << 20;
constexpr std::size_t kRecentNames = 64;
// Bytes read before the room for entities and points is set from what they
// took so far, and the least bytes of a file an entity and a point take.
constexpr std::size_t kEstimateAfter = 1 << 20;
constexpr std::size_t kMinEntityBytes = 16;
constexpr std::size_t kMinPointBytes = 8;

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string_view TrimView(std::string_view text)
{
    // Most lines have nothing to trim but a CR.
    if (!text.empty() && !IsBlank(text.front())) {
        if (!IsBlank(text.back()))
            return text;
        if (text.back() == '\r' && text.size() > 1 && !IsBlank(text[text.size() - 2]))
            return text.substr(0, text.size() - 1);
    }
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The C locale's white space, as strtol and strtod skip it.
bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SkipLeadingSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsLeadingSpace(text[i]))
        ++i;
    return text.substr(i);
}

int IntOf(std::string_view text)
{
    text = SkipLeadingSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return 0;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A keyword test the compiler turns into a few word compares.
template <std::size_t N> bool Is(std::string_view value, const char (&word)[N])
{
    return value.size() == N - 1 && std::memcmp(value.data(), word, N - 1) == 0;
}

// A group code line as writers put it: spaces, a few digits, maybe a CR.
int CodeOf(std::string_view line)
{
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && *p == ' ')
        ++p;
    if (p < end && IsDigit(*p)) {
        int code = 0;
        for (int n = 0; p < end && IsDigit(*p) && n < 9; ++n)
            code = code * 10 + (*p++ - '0');
        if (p == end || (*p == '\r' && p + 1 == end))
            return code;
    }
    return IntOf(TrimView(line));
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number of eight decimal digits, one per byte as values 0 to 9 with the
// first digit in the lowest byte (leading zeros allowed).
std::uint64_t EightDigits(std::uint64_t values)
{
    values = values * 10 + (values >> 8);
    return (((values & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((values >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

constexpr std::uint64_t kIntPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Appends the digits that start at p, up to eight of them, to digits, taking
// eight bytes at once when eight are there; answers where the digits stop.
inline const char* EightAtOnce(const char* p, const char* end, std::uint64_t& digits)
{
    if (end - p < 8)
        return p;
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, 8);
    const std::uint64_t notDigit =
        ((chunk + 0x4646464646464646ull) | (chunk - 0x3030303030303030ull)) & 0x8080808080808080ull;
    const int count = notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
    if (count == 0)
        return p;
    digits = digits * kIntPowersOfTen[count] + EightDigits((chunk - 0x3030303030303030ull) << (8 * (8 - count)));
    return p + count;
}

// Most values in a survey are plain decimals of a few digits ("650123.456").
// When the digits form an integer below 2^53 and at most 22 of them follow the
// point, both that integer and the power of ten are exact doubles, so one
// division rounds exactly as a full conversion does (Clinger's fast path).
// Reads such a decimal from p on (never at or past end) and answers where it
// stops, the first byte that is not part of it; null when what stands there
// is not such a decimal (no digits, more than 19, an integer past 2^53, more
// than 22 after the point).
const char* ScanPlainDecimal(const char* p, const char* end, double& value)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // More than 19 digits may wrap around; the count then refuses them.
    std::uint64_t digits = 0;
    const char* first = p;
    p = EightAtOnce(p, end, digits);
    while (p < end && IsDigit(*p))
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        const char* point = ++p;
        p = EightAtOnce(p, end, digits);
        while (p < end && IsDigit(*p))
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = p - point;
        count += fraction;
    }
    if (count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || fraction > 22)
        return nullptr;
    double magnitude = static_cast<double>(digits);
    if (fraction > 0)
        magnitude /= kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return p;
}

// The count of leading digits in eight bytes (first byte lowest).
inline int LeadingDigits(std::uint64_t chunk)
{
    const std::uint64_t notDigit =
        ((chunk + 0x4646464646464646ull) | (chunk - 0x3030303030303030ull)) & 0x8080808080808080ull;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of the first count (below 8) digits of eight bytes.
inline std::uint64_t DigitsValue(std::uint64_t chunk, int count)
{
    if (count == 0)
        return 0;
    return EightDigits((chunk - 0x3030303030303030ull) << (8 * (8 - count)));
}

// ScanPlainDecimal for a decimal in a buffer that can be read 17 bytes past
// p and holds a non-digit after it: with fewer than eight digits on each side
// of the point, the same value and stop; otherwise null, and the scan decides.
inline const char* ShortPlainDecimal(const char* p, double& value)
{
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, 8);
    const int whole = LeadingDigits(chunk);
    if (whole == 8)
        return nullptr;
    std::uint64_t digits = DigitsValue(chunk, whole);
    p += whole;
    int fraction = 0;
    if (*p == '.') {
        std::memcpy(&chunk, ++p, 8);
        fraction = LeadingDigits(chunk);
        if (fraction == 8)
            return nullptr;
        digits = digits * kIntPowersOfTen[fraction] + DigitsValue(chunk, fraction);
        p += fraction;
    }
    // At most 14 digits: always below 2^53.
    if (whole + fraction == 0)
        return nullptr;
    double magnitude = static_cast<double>(digits);
    if (fraction > 0)
        magnitude /= kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return p;
}

// A whole text that is a plain decimal; anything else (an exponent, more
// digits, other characters) answers false.
bool PlainDecimal(std::string_view text, double& value)
{
    const char* end = text.data() + text.size();
    double read = 0.0;
    if (ScanPlainDecimal(text.data(), end, read) != end)
        return false;
    value = read;
    return true;
}

// A value whose millimetre rounding overflows counts as out of range, as one
// beyond a double does; otherwise it would place a point at infinity. Plain
// decimals never come near that.
double DoubleOf(std::string_view text)
{
    double plain = 0.0;
    if (PlainDecimal(text, plain))
        return plain;
    text = SkipLeadingSpace(text);
    double value = 0.0;
    std::size_t used = 0;
    return ReadDecimal(text, value, used) && std::isfinite(value * 1000.0) ? value : 0.0;
}

// A coordinate or height, read as DoubleOf reads it but whole: past the blanks
// DoubleOf skips, at either end, the text must be one decimal. "nan", a
// decimal comma ("2600020,5") or trailing junk would place the point where the
// file did not put it; false for those, for an empty text and out of range.
bool CoordinateOf(std::string_view text, double& value)
{
    if (PlainDecimal(text, value))
        return true;
    text = SkipLeadingSpace(text);
    while (!text.empty() && IsLeadingSpace(text.back()))
        text.remove_suffix(1);
    double read = 0.0;
    std::size_t used = 0;
    if (!ReadDecimal(text, read, used) || used != text.size() || !std::isfinite(read * 1000.0))
        return false;
    value = read;
    return true;
}

// The first LF at or after p, which must come before end; a short line is
// searched a word at a time (buffers end with room for the words that hold
// their last bytes).
inline const char* FindLf(const char* p, const char* end)
{
    for (int words = 0; words < 4; ++words, p += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;
        const std::uint64_t lf = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (lf != 0)
            return p + std::countr_zero(lf) / 8;
    }
    return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

constexpr std::size_t kWordRoom = 32;

// Hands out the file's lines split at LF, without copying them; a line stays
// valid until the next call. A final line without LF is not handed out as a
// line: the file may have been cut inside it, and TakeCut gives it. Lines
// that lie whole in the buffer can also be read or skipped straight from it.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file), buffer_(NewBuffer(kReadChunk)), capacity_(kReadChunk) { }

    bool Next(std::string_view& line)
    {
        for (;;) {
            const char* start = buffer_.get() + begin_;
            const char* lf = begin_ < whole_ ? FindLf(start, buffer_.get() + end_)
                                             : static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            if (lf) {
                std::size_t length = static_cast<std::size_t>(lf - start);
                line = std::string_view(start, length);
                begin_ += length + 1;
                return true;
            }
            if (end_ - begin_ > kMaxLineBytes) {
                tooLong_ = true;
                return false;
            }
            if (done_)
                return false;
            Refill();
        }
    }

    // A group code line as writers put it (spaces, up to nine digits, maybe a
    // CR) read straight from the buffer; any other line as Next and CodeOf read
    // it. False at the end, as Next.
    bool NextCode(int& code)
    {
        const char* p = buffer_.get() + begin_;
        const char* end = buffer_.get() + end_;
        while (p < end && *p == ' ')
            ++p;
        if (p < end && IsDigit(*p)) {
            int value = 0;
            for (int n = 0; p < end && IsDigit(*p) && n < 9; ++n)
                value = value * 10 + (*p++ - '0');
            if (p < end && *p == '\r')
                ++p;
            if (p < end && *p == '\n') {
                begin_ = static_cast<std::size_t>(p + 1 - buffer_.get());
                code = value;
                return true;
            }
        }
        std::string_view line;
        if (!Next(line))
            return false;
        code = CodeOf(line);
        return true;
    }

    // True when the next line ends in the buffer, so it can be skipped or
    // read in place.
    bool WholeLineAhead() const { return begin_ < whole_; }

    // Passes over the next line (which must be whole in the buffer).
    void SkipLine()
    {
        const char* lf = FindLf(buffer_.get() + begin_, buffer_.get() + end_);
        begin_ = static_cast<std::size_t>(lf + 1 - buffer_.get());
    }

    // The next line (which must be whole in the buffer) when it holds just a
    // plain decimal, ended by LF or CR LF: takes it and answers true, with the
    // value Next, TrimView and DoubleOf would give. Otherwise takes nothing.
    bool PlainNumber(double& value)
    {
        const char* stop = ShortPlainDecimal(buffer_.get() + begin_, value);
        if (stop == nullptr) {
            // Eight digits or more on a side of the point.
            stop = ScanPlainDecimal(buffer_.get() + begin_, buffer_.get() + end_, value);
            if (!stop)
                return false;
        }
        // Either scan stops at the line's LF at the latest.
        if (*stop == '\r')
            ++stop;
        if (*stop != '\n')
            return false;
        begin_ = static_cast<std::size_t>(stop + 1 - buffer_.get());
        return true;
    }

private:
    static std::unique_ptr<char[]> NewBuffer(std::size_t size)
    {
        return std::unique_ptr<char[]>(new char[size + kWordRoom]());
    }

    void Refill()
    {
        std::size_t kept = end_ - begin_;
        if (begin_ > 0 && kept > 0)
            std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        if (capacity_ - end_ < kReadChunk / 2) {
            // A line longer than the buffer: grow it.
            std::size_t grown = capacity_ * 2;
            std::unique_ptr<char[]> bigger = NewBuffer(grown);
            std::memcpy(bigger.get(), buffer_.get(), end_);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        }
        std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
        end_ += got;
        read_ += got;
        // A read error ends reading as the end of the file does.
        if (got == 0)
            done_ = true;
        whole_ = end_;
        while (whole_ > 0 && buffer_[whole_ - 1] != '\n')
            --whole_;
    }

    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t whole_ = 0;  // just past the buffer's last LF
    std::size_t read_ = 0;   // bytes of the file read into the buffer so far
    bool done_ = false;
    bool tooLong_ = false;

public:
    bool TooLong() const { return tooLong_; }
    // Next answered false before a last line without LF.
    bool CutPending() const { return done_ && begin_ < end_; }
    std::string_view TakeCut()
    {
        const std::string_view line(buffer_.get() + begin_, end_ - begin_);
        begin_ = end_;
        return line;
    }
    // Bytes of the file handed out or skipped so far.
    std::size_t Consumed() const { return read_ - (end_ - begin_); }
};

enum class Section { None, Header, Tables, Blocks, Entities, Objects };
enum class State { None, Point, Line, LwPolyline, PolylineHeader, Vertex, Skipped };

using NameEntry = DxfParser::NameStore::Entry;

class Reader {
public:
    // fileBytes: the file's size, 0 when unknown.
    Reader(DxfParser& out, DxfParser::NameStore& names, std::size_t fileBytes)
        : out_(out),
          names_(names),
          fileBytes_(fileBytes)
    {
    }

    void Run(std::FILE* file)
    {
        LineReader lines(file);
        lines_ = &lines;
        std::string_view valueLine;
        int code = 0;
        double number = 0.0;
        for (;;) {
            if (!lines.NextCode(code) && !(lines.CutPending() && CutInCode(lines.TakeCut(), code)))
                break;
            if (code != 0 && lines.WholeLineAhead()) {
                // Values nobody reads are skipped and plain numbers read in
                // place, without finding the line's end first.
                const Use use = UseOf(code);
                if (use == Use::Nothing) {
                    lines.SkipLine();
                    continue;
                }
                if (use == Use::Number && lines.PlainNumber(number)) {
                    Number(code, number, 0);
                    continue;
                }
            }
            const std::size_t valueAt = lines.Consumed();
            if (!lines.Next(valueLine)) {
                valueLine = lines.CutPending() ? lines.TakeCut() : std::string_view();
                if (CutInValue(code, TrimView(valueLine)))
                    break;
            }
            std::string_view value = TrimView(valueLine);
            if (code == 0) {
                if (!GroupZero(value))
                    return;  // EOF already finished everything
            } else {
                Data(code, value, valueAt);
            }
        }
        if (lines.TooLong()) {
            damaged_ = true;
            return;
        }
        // Without its ENDSEC or an EOF the section was cut, wherever its last
        // byte lies: even at a line end the record there may lack its height.
        if (section_ == Section::Entities && !cutShort_)
            LeaveOutCutRecord();
        cutBeforeEntities_ = sawSection_ && !sawEntities_;
        FinishEntity();
        FinishPolyline();
    }

    bool Damaged() const { return damaged_; }
    // One past where the first value that left a point out starts; 0 for none.
    std::size_t FirstLeftOutAt() const { return firstLeftOutAt_; }
    bool CutShort() const { return cutShort_; }
    bool CutBeforeEntities() const { return cutBeforeEntities_; }

private:
    // The file ends inside the value line of this pair, or just before it:
    // true when reading stops here. In ENTITIES a value cut short (274 of
    // 2748.799) is never taken, nor the record it belongs to; a record whose
    // end was read whole is kept, and a whole end of the section or the file
    // is no cut.
    [[gnu::cold, gnu::noinline]] bool CutInValue(int code, std::string_view value)
    {
        if (section_ != Section::Entities ||
            (code == 0 && (Is(value, "ENDSEC") || Is(value, "EOF") || Is(value, "ENDDXF"))))
            return false;
        if (code == 0)
            cutShort_ = true;
        else
            LeaveOutCutRecord();
        return true;
    }

    // The file ends inside the code line of a pair, which has no value then:
    // true when the pair is still read (outside ENTITIES), with its code.
    [[gnu::cold, gnu::noinline]] bool CutInCode(std::string_view line, int& code)
    {
        if (section_ == Section::Entities) {
            LeaveOutCutRecord();
            return false;
        }
        code = CodeOf(line);
        return true;
    }

    // The file ends inside the current record: its values may not all be
    // there (a point would land at a height of 0), so it is not stored.
    // The vertices an open polyline already holds are whole records.
    void LeaveOutCutRecord()
    {
        cutShort_ = true;
        if (state_ == State::LwPolyline)
            EmptyPending();
        state_ = State::None;
    }

    // Answers false when the reading stops here.
    bool GroupZero(std::string_view value)
    {
        FinishEntity();
        ResetEntityValues();
        if (layerOpen_ && !layerName_.empty()) {
            // A negative colour marks a layer switched off; only its size counts.
            const int n = layerColour_ < 0 ? (layerColour_ < -255 ? 0 : -layerColour_) : layerColour_;
            out_.layerColors.emplace_back(layerName_, (n >= 1 && n <= 255) ? n : 7);
        }
        layerName_.clear();

        if (section_ == Section::Tables && Is(value, "LAYER")) {
            layerOpen_ = true;
            layerColour_ = 7;
            return true;
        }
        layerOpen_ = false;
        layerColour_ = 7;

        if (Is(value, "SECTION") || Is(value, "ENDSEC")) {
            sawSection_ = sawSection_ || Is(value, "SECTION");
            state_ = State::None;
            FinishPolyline();
            section_ = Section::None;
        } else if (Is(value, "EOF") || Is(value, "ENDDXF")) {
            FinishPolyline();
            return false;
        } else if (section_ != Section::Entities) {
            state_ = State::None;
        } else if (Is(value, "VERTEX")) {
            state_ = State::Vertex;
            layer_ = polyLayer_;
        } else if (Is(value, "SEQEND")) {
            FinishPolyline();
            state_ = State::None;
        } else {
            FinishPolyline();
            if (Is(value, "POINT") || Is(value, "INSERT")) {
                state_ = State::Point;
                isInsert_ = Is(value, "INSERT");
            } else if (Is(value, "LINE")) {
                state_ = State::Line;
            } else if (Is(value, "LWPOLYLINE")) {
                state_ = State::LwPolyline;
                EmptyPending();
            } else if (Is(value, "POLYLINE")) {
                state_ = State::PolylineHeader;
                EmptyPending();
                polyLayer_ = nullptr;
                polyClosed_ = false;
                poly2D_ = true;
                polyElevation_ = 0.0;
                badPolyElevation_ = 0;
            } else {
                state_ = State::Skipped;
            }
        }
        return true;
    }

    // What a pair's value is for, known from its code (never 0) alone.
    enum class Use { Nothing, Number, Other };

    Use UseOf(int code) const
    {
        if (section_ == Section::None)
            return code == 2 ? Use::Other : Use::Nothing;
        if (section_ == Section::Tables)
            return layerOpen_ && (code == 2 || code == 62) ? Use::Other : Use::Nothing;
        if (section_ != Section::Entities)
            return Use::Nothing;
        switch (state_) {
        case State::Point:
            if (code == 8)
                return Use::Other;
            return code == 10 || code == 20 || code == 30 ? Use::Number : Use::Nothing;
        case State::Vertex:
            if (code == 8 || code == 70)
                return Use::Other;
            return code == 10 || code == 20 || code == 30 ? Use::Number : Use::Nothing;
        case State::Line:
            if (code == 8)
                return Use::Other;
            return code == 10 || code == 20 || code == 30 || code == 11 || code == 21 || code == 31 ? Use::Number
                                                                                                    : Use::Nothing;
        case State::LwPolyline:
            if (code == 8 || code == 70)
                return Use::Other;
            return code == 10 || code == 20 || code == 38 ? Use::Number : Use::Nothing;
        case State::PolylineHeader:
            if (code == 8 || code == 70)
                return Use::Other;
            return code == 30 ? Use::Number : Use::Nothing;
        case State::None:
        case State::Skipped:
            break;
        }
        return Use::Nothing;
    }

    // valueAt: where the value's line starts in the file. A pair with an
    // empty value is ignored, except where a coordinate or height is due: an
    // empty one is no number either.
    void Data(int code, std::string_view value, std::size_t valueAt)
    {
        switch (UseOf(code)) {
        case Use::Nothing:
            break;
        case Use::Number: {
            double number = 0.0;
            if (CoordinateOf(value, number))
                Number(code, number, 0);
            else
                Number(code, 0.0, valueAt + 1);
            break;
        }
        case Use::Other:
            if (!value.empty())
                Other(code, value);
            break;
        }
    }

    // badAt: 0 for a number, otherwise one past where the value that is no
    // number starts in the file. Such a value reads as 0 and counts as given,
    // as the reader always took it, but the point it belongs to is left out.
    void Number(int code, double value, std::size_t badAt)
    {
        if (badAt != 0)
            MarkBad(code, badAt);
        switch (state_) {
        case State::Point:
        case State::Vertex:
            if (code == 10) {
                x_ = value;
                hasX_ = true;
            } else if (code == 20) {
                y_ = value;
                hasY_ = true;
            } else {
                z_ = value;
            }
            break;
        case State::Line:
            switch (code) {
            case 10:
                x1_ = value;
                break;
            case 20:
                y1_ = value;
                hasY1_ = true;
                break;
            case 30:
                z1_ = value;
                break;
            case 11:
                x2_ = value;
                break;
            case 21:
                y2_ = value;
                hasY2_ = true;
                break;
            default:
                z2_ = value;
                break;
            }
            break;
        case State::LwPolyline:
            if (code == 10) {
                pendingX_ = value;
                hasPendingX_ = true;
            } else if (code == 20) {
                if (hasPendingX_) {
                    // A vertex takes the elevation as known now.
                    if (badVertex_ != 0 || badLwElevation_ != 0)
                        LeaveOutLwVertex();
                    else
                        AddPoint(DxfPoint{pendingX_, value, lwElevation_, Name(lwLayer_)});
                    hasPendingX_ = false;
                    pendingX_ = 0.0;
                }
            } else {
                lwElevation_ = value;
            }
            break;
        case State::PolylineHeader:
            polyElevation_ = value;
            break;
        case State::None:
        case State::Skipped:
            break;
        }
    }

    void Other(int code, std::string_view value)
    {
        if (section_ == Section::None) {
            if (Is(value, "HEADER"))
                section_ = Section::Header;
            else if (Is(value, "TABLES"))
                section_ = Section::Tables;
            else if (Is(value, "BLOCKS"))
                section_ = Section::Blocks;
            else if (Is(value, "ENTITIES"))
                section_ = Section::Entities;
            else if (Is(value, "OBJECTS"))
                section_ = Section::Objects;
            sawEntities_ = sawEntities_ || section_ == Section::Entities;
            return;
        }
        if (section_ == Section::Tables) {
            if (code == 2)
                layerName_.assign(value);
            else
                layerColour_ = IntOf(value);
            return;
        }
        if (code == 70) {
            const int flags = IntOf(value);
            if (state_ == State::Vertex) {
                vertexFlags_ = flags;
            } else if (state_ == State::LwPolyline) {
                lwClosed_ = (flags & 1) != 0;
            } else {
                polyClosed_ = (flags & 0x51) == 1;
                poly2D_ = (flags & 0x58) == 0;
            }
            return;
        }
        NameEntry* layer = Intern(value);
        switch (state_) {
        case State::Point:
            layer_ = layer;
            break;
        case State::Vertex:
            layer_ = polyLayer_ = layer;
            break;
        case State::Line:
            lineLayer_ = layer;
            break;
        case State::LwPolyline:
            lwLayer_ = layer;
            break;
        default:
            polyLayer_ = layer;
            break;
        }
    }

    void ResetEntityValues()
    {
        x_ = y_ = z_ = 0.0;
        hasX_ = hasY_ = false;
        layer_ = nullptr;
        vertexFlags_ = 0;
        x1_ = y1_ = z1_ = x2_ = y2_ = z2_ = 0.0;
        hasY1_ = hasY2_ = false;
        lineLayer_ = nullptr;
        pendingX_ = 0.0;
        hasPendingX_ = false;
        badRecord_ = badVertex_ = badLwElevation_ = 0;
        lwElevation_ = 0.0;
        lwClosed_ = false;
        lwLayer_ = nullptr;
    }

    void FinishEntity()
    {
        switch (state_) {
        case State::Point:
            if (hasX_ && hasY_) {
                if (badRecord_ != 0) {
                    LeaveOut(1, badRecord_);
                    break;
                }
                AddPoint(DxfPoint{x_, y_, z_, Name(layer_)});
                Store(isInsert_ ? DxfEntityType::Insert : DxfEntityType::Point, layer_);
            }
            break;
        case State::Line:
            if (hasY1_ && hasY2_) {
                // One end alone is no line: both go.
                if (badRecord_ != 0) {
                    LeaveOut(2, badRecord_);
                    break;
                }
                AddPoint(DxfPoint{x1_, y1_, z1_, Name(lineLayer_)});
                AddPoint(DxfPoint{x2_, y2_, z2_, Name(lineLayer_)});
                Store(DxfEntityType::Line, lineLayer_);
            }
            break;
        case State::LwPolyline:
            CloseIfAsked(lwClosed_);
            if (PendingCount() >= 2)
                Store(DxfEntityType::Polyline, lwLayer_);
            EmptyPending();
            break;
        case State::Vertex:
            if (hasX_ && hasY_ && (vertexFlags_ & 0xC0) != 0x80 && (vertexFlags_ & 0x10) == 0) {
                const bool takesElevation = poly2D_ && z_ == 0.0;
                // The polyline keeps its other vertices.
                if (const std::size_t bad = Earlier(badRecord_, takesElevation ? badPolyElevation_ : 0)) {
                    LeaveOut(1, bad);
                    break;
                }
                double z = takesElevation ? polyElevation_ : z_;
                AddPoint(DxfPoint{x_, y_, z, Name(layer_ ? layer_ : polyLayer_)});
            }
            break;
        case State::None:
        case State::PolylineHeader:
        case State::Skipped:
            break;
        }
    }

    void FinishPolyline()
    {
        CloseIfAsked(polyClosed_);
        if (PendingCount() >= 2)
            Store(DxfEntityType::Polyline, polyLayer_);
        EmptyPending();
        polyLayer_ = nullptr;
        polyClosed_ = false;
        poly2D_ = true;
        polyElevation_ = 0.0;
        badPolyElevation_ = 0;
    }

    // Notes where a value that is no number stands, for the point it belongs
    // to: the record's first, a polyline's elevation, or (LWPOLYLINE) the
    // vertex being read.
    void MarkBad(int code, std::size_t badAt)
    {
        switch (state_) {
        case State::LwPolyline:
            if (code == 38)
                badLwElevation_ = badAt;
            else if ((code == 10 || hasPendingX_) && badVertex_ == 0)
                badVertex_ = badAt;
            break;
        case State::PolylineHeader:
            badPolyElevation_ = badAt;
            break;
        default:
            if (badRecord_ == 0)
                badRecord_ = badAt;
            break;
        }
    }

    void LeaveOutLwVertex()
    {
        LeaveOut(1, Earlier(badVertex_, badLwElevation_));
        badVertex_ = 0;
    }

    // The earlier of two places of values that are no number (0: none).
    static std::size_t Earlier(std::size_t a, std::size_t b) { return a == 0 || (b != 0 && b < a) ? b : a; }

    void LeaveOut(std::size_t points, std::size_t badAt)
    {
        out_.leftOutPoints += points;
        firstLeftOutAt_ = Earlier(firstLeftOutAt_, badAt);
    }

    // The open polyline's points are the last ones of allPoints, from
    // pendingStart_ on; every stored entity's points come before them.
    std::size_t PendingCount() const { return out_.allPoints.size() - pendingStart_; }

    void CloseIfAsked(bool closed)
    {
        if (!closed || PendingCount() < 3)
            return;
        const DxfPoint first = out_.allPoints[pendingStart_];
        const DxfPoint& last = out_.allPoints.back();
        if (first.x != last.x || first.y != last.y)
            AddPoint(first);
    }

    void EmptyPending() { out_.allPoints.resize_down(pendingStart_); }

    // Stores an entity whose points are the last ones appended since the
    // previous entity; its points are pointed at once the array is complete.
    void Store(DxfEntityType type, NameEntry* layer)
    {
        const std::size_t count = PendingCount();
        if (out_.entities.size() == out_.entities.capacity())
            MakeRoomForEntities();
        DxfEntity& entity = out_.entities.emplace_back();
        entity.type = type;
        entity.layer = Name(layer);
        entity.layerIndex = LayerIndexOf(layer);
        entity.points = DxfPoints::View(nullptr, count);
        pendingStart_ = out_.allPoints.size();
    }

    void AddPoint(const DxfPoint& point)
    {
        if (out_.allPoints.size() == out_.allPoints.capacity()) {
            const std::size_t room = RoomFor(out_.allPoints.size(), kMinPointBytes);
            try {
                if (room > 0)
                    out_.allPoints.reserve(room);
            } catch (const std::bad_alloc&) {
                // Growing step by step may still fit.
            }
        }
        out_.allPoints.push_back(point);
    }

    void MakeRoomForEntities()
    {
        const std::size_t room = RoomFor(out_.entities.size(), kMinEntityBytes);
        try {
            if (room > 0)
                out_.entities.reserve(room);
        } catch (const std::bad_alloc&) {
            // As for the points.
        }
    }

    // Growing by doubling writes most items twice, each move into a larger
    // block touching fresh memory. Once a good part of the file is read, the
    // room for items is set for the rest of the file at the density seen so
    // far (bounded by the least bytes an item takes); room never written stays
    // address space, never resident memory. 0 when doubling is as good.
    std::size_t RoomFor(std::size_t size, std::size_t minBytes) const
    {
        const std::size_t consumed = lines_->Consumed();
        if (size == 0 || fileBytes_ <= consumed || consumed < kEstimateAfter)
            return 0;
        const double estimate = static_cast<double>(size) * static_cast<double>(fileBytes_) /
                                static_cast<double>(consumed) * (1.0 + 1.0 / 16);
        const double room = std::min(estimate, static_cast<double>(size + fileBytes_ / minBytes));
        return room > 2.0 * static_cast<double>(size) ? static_cast<std::size_t>(room) : 0;
    }

    static DxfName Name(const NameEntry* entry) { return DxfName::Of(entry ? &entry->name : nullptr); }

    int LayerIndexOf(NameEntry* entry)
    {
        if (!entry)
            return -1;
        if (entry->layerIndex < 0) {
            out_.layers.push_back(entry->name);
            entry->layerIndex = static_cast<int>(out_.layers.size() - 1);
        }
        return entry->layerIndex;
    }

    // The one kept copy of a (non-empty) name. Entities usually repeat the
    // last name or one of a few dozen; a small table by hash answers those
    // with one comparison, the map the rest.
    NameEntry* Intern(std::string_view name)
    {
        if (last_ && last_->name == name)
            return last_;
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        NameEntry*& cached = recent_[hash % kRecentNames];
        if (cached && cached->name == name)
            return last_ = cached;
        NameEntry* found = nullptr;
        auto it = byName_.find(name);
        if (it != byName_.end()) {
            found = it->second;
        } else {
            found = &names_.entries.emplace_back();
            found->name.assign(name);
            byName_.emplace(found->name, found);
        }
        cached = found;
        return last_ = found;
    }

    DxfParser& out_;
    DxfParser::NameStore& names_;
    const std::size_t fileBytes_;
    const LineReader* lines_ = nullptr;
    bool damaged_ = false;
    bool cutShort_ = false;
    bool sawSection_ = false;
    bool sawEntities_ = false;
    bool cutBeforeEntities_ = false;
    std::unordered_map<std::string_view, NameEntry*> byName_;
    NameEntry* last_ = nullptr;
    NameEntry* recent_[kRecentNames] = {};
    std::size_t pendingStart_ = 0;
    Section section_ = Section::None;
    bool layerOpen_ = false;
    std::string layerName_;
    int layerColour_ = 7;
    State state_ = State::None;
    bool isInsert_ = false;

    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
    bool hasX_ = false, hasY_ = false;
    NameEntry* layer_ = nullptr;
    int vertexFlags_ = 0;
    double x1_ = 0.0, y1_ = 0.0, z1_ = 0.0, x2_ = 0.0, y2_ = 0.0, z2_ = 0.0;
    bool hasY1_ = false, hasY2_ = false;
    NameEntry* lineLayer_ = nullptr;
    double pendingX_ = 0.0;
    bool hasPendingX_ = false;
    double lwElevation_ = 0.0;
    bool lwClosed_ = false;
    NameEntry* lwLayer_ = nullptr;

    NameEntry* polyLayer_ = nullptr;
    bool polyClosed_ = false;
    bool poly2D_ = true;
    double polyElevation_ = 0.0;

    // Where a value that is no number starts in the file, plus one; 0 while
    // there is none: in the record (POINT, INSERT, LINE, VERTEX), in the
    // LWPOLYLINE vertex being read, in the elevations (see MarkBad).
    std::size_t badRecord_ = 0;
    std::size_t badVertex_ = 0;
    std::size_t badLwElevation_ = 0;
    std::size_t badPolyElevation_ = 0;
    std::size_t firstLeftOutAt_ = 0;
};

// Points every entity's view at its run of the finished array.
void PointEntitiesAtTheirPoints(DxfParser& parser)
{
    const DxfPoint* next = parser.allPoints.data();
    for (DxfEntity& entity : parser.entities) {
        const std::size_t count = entity.points.size();
        entity.points = DxfPoints::View(next, count);
        next += count;
    }
}

// The line (from 1) that holds the byte at offset, counted on a second read
// of the file: only a file with a value that is no number pays for it.
std::size_t LineAt(std::FILE* file, std::size_t offset)
{
    std::size_t line = 1;
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return line;
    std::unique_ptr<char[]> chunk(new char[kReadChunk]);
    while (offset > 0) {
        const std::size_t got = std::fread(chunk.get(), 1, std::min(offset, kReadChunk), file);
        if (got == 0)
            break;
        line += static_cast<std::size_t>(std::count(chunk.get(), chunk.get() + got, '\n'));
        offset -= got;
    }
    return line;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool DxfParser::Parse(const std::string& path)
{
    Clear();
    // A FIFO or device under the name cannot be opened as a survey.
    struct stat info { };
    const int fd = Core::OpenRegularFile(path.c_str(), &info);
    if (fd < 0)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
        return false;
    }
    try {
        auto names = std::make_shared<NameStore>();
        Reader reader(*this, *names, info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
        reader.Run(file.get());
        if (reader.Damaged()) {
            Clear();
            return false;
        }
        cutShort = reader.CutShort();
        cutBeforeEntities = reader.CutBeforeEntities();
        if (reader.FirstLeftOutAt() != 0)
            firstLeftOutLine = LineAt(file.get(), reader.FirstLeftOutAt() - 1);
        allPoints.shrink_to_fit();
        PointEntitiesAtTheirPoints(*this);
        names_ = std::move(names);
    } catch (const std::bad_alloc&) {
        // A file too large for memory cannot be opened; nothing half-read stays.
        Clear();
        entities.shrink_to_fit();
        return false;
    }
    return true;
}

void DxfParser::Clear()
{
    entities.clear();
    allPoints.clear();
    layers.clear();
    layerColors.clear();
    cutShort = false;
    cutBeforeEntities = false;
    leftOutPoints = 0;
    firstLeftOutLine = 0;
    names_.reset();
}

int DxfParser::AddLayer(const std::string& name)
{
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name)
            return static_cast<int>(i);
    layers.push_back(name);
    return static_cast<int>(layers.size() - 1);
}

int DxfParser::LayerColor(const std::string& name) const
{
    for (const auto& entry : layerColors)
        if (entry.first == name)
            return entry.second;
    return 7;
}

std::array<int, 4> DxfParser::CountEntities(const std::string& name) const
{
    std::array<int, 4> counts{0, 0, 0, 0};
    for (const auto& entity : entities)
        if (entity.layer == name)
            ++counts[static_cast<int>(entity.type)];
    return counts;
}

std::string Trim(const std::string& text) { return std::string(TrimView(text)); }

int ToInt(const std::string& text) { return IntOf(text); }

double ToDouble(const std::string& text) { return DoubleOf(text); }

}  // namespace Trv
