// DXF text form: pairs of lines, a group code and a value. Group 0 starts a
// record (SECTION, an entity name, ENDSEC, EOF); group 2 after SECTION names
// the section; inside ENTITIES the codes 8 (layer), 10/20/30 (first point),
// 11/21/31 (second point), 38 (elevation) and 70 (flags) are read.
#include "trv/DxfParser.h"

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
#include <sys/stat.h>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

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

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string_view TrimView(std::string_view text) {
    // Most lines have nothing to trim but a CR.
    if (!text.empty() && !IsBlank(text.front())) {
        if (!IsBlank(text.back())) return text;
        if (text.back() == '\r' && text.size() > 1 && !IsBlank(text[text.size() - 2]))
            return text.substr(0, text.size() - 1);
    }
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The C locale's white space, as strtol and strtod skip it.
bool IsLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipLeadingSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsLeadingSpace(text[i])) ++i;
    return text.substr(i);
}

int IntOf(std::string_view text) {
    text = SkipLeadingSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A keyword test the compiler turns into a few word compares.
template <std::size_t N>
bool Is(std::string_view value, const char (&word)[N]) {
    return value.size() == N - 1 && std::memcmp(value.data(), word, N - 1) == 0;
}

// A group code line as writers put it: spaces, a few digits, maybe a CR.
int CodeOf(std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && *p == ' ') ++p;
    if (p < end && IsDigit(*p)) {
        int code = 0;
        for (int n = 0; p < end && IsDigit(*p) && n < 9; ++n) code = code * 10 + (*p++ - '0');
        if (p == end || (*p == '\r' && p + 1 == end)) return code;
    }
    return IntOf(TrimView(line));
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number of eight decimal digits, one per byte as values 0 to 9 with the
// first digit in the lowest byte (leading zeros allowed).
std::uint64_t EightDigits(std::uint64_t values) {
    values = values * 10 + (values >> 8);
    return (((values & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((values >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// Most values in a survey are plain decimals of a few digits ("650123.456").
// When the digits form an integer below 2^53 and at most 22 of them follow the
// point, both that integer and the power of ten are exact doubles, so one
// division rounds exactly as a full conversion does (Clinger's fast path).
// Anything else (an exponent, more digits, other characters) answers false.
bool PlainDecimal(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // More than 19 digits may wrap around; the count then refuses them.
    std::uint64_t digits = 0;
    const char* first = p;
    if (end - p >= 8) {
        // Eight bytes at once: find the first that is not a digit, then
        // convert the digits before it.
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, 8);
        const std::uint64_t notDigit = ((chunk + 0x4646464646464646ull) | (chunk - 0x3030303030303030ull)) &
                                       0x8080808080808080ull;
        const int count = notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
        if (count > 0) {
            digits = EightDigits((chunk - 0x3030303030303030ull) << (8 * (8 - count)));
            p += count;
        }
    }
    while (p < end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        const char* point = ++p;
        while (p < end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = p - point;
        count += fraction;
    }
    if (p != end || count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || fraction > 22)
        return false;
    double magnitude = static_cast<double>(digits);
    if (fraction > 0) magnitude /= kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// A value whose millimetre rounding overflows counts as out of range, as one
// beyond a double does; otherwise it would place a point at infinity. Plain
// decimals never come near that.
double DoubleOf(std::string_view text) {
    double plain = 0.0;
    if (PlainDecimal(text, plain)) return plain;
    text = SkipLeadingSpace(text);
    double value = 0.0;
    std::size_t used = 0;
    return ReadDecimal(text, value, used) && std::isfinite(value * 1000.0) ? value : 0.0;
}

// Hands out the file's lines split at LF, without copying them; a line stays
// valid until the next call. A final line without LF still counts.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file), buffer_(new char[kReadChunk]),
                                           capacity_(kReadChunk) {}

    bool Next(std::string_view& line) {
        for (;;) {
            const char* start = buffer_.get() + begin_;
            const void* lf = std::memchr(start, '\n', end_ - begin_);
            if (lf) {
                std::size_t length = static_cast<const char*>(lf) - start;
                line = std::string_view(start, length);
                begin_ += length + 1;
                return true;
            }
            if (end_ - begin_ > kMaxLineBytes) {
                tooLong_ = true;
                return false;
            }
            if (done_) {
                if (begin_ == end_) return false;
                line = std::string_view(start, end_ - begin_);
                begin_ = end_;
                return true;
            }
            Refill();
        }
    }

    // A group code line as writers put it (spaces, up to nine digits, maybe a
    // CR) read straight from the buffer; any other line as Next and CodeOf read
    // it. False at the end, as Next.
    bool NextCode(int& code) {
        const char* p = buffer_.get() + begin_;
        const char* end = buffer_.get() + end_;
        while (p < end && *p == ' ') ++p;
        if (p < end && IsDigit(*p)) {
            int value = 0;
            for (int n = 0; p < end && IsDigit(*p) && n < 9; ++n) value = value * 10 + (*p++ - '0');
            if (p < end && *p == '\r') ++p;
            if (p < end && *p == '\n') {
                begin_ = static_cast<std::size_t>(p + 1 - buffer_.get());
                code = value;
                return true;
            }
        }
        std::string_view line;
        if (!Next(line)) return false;
        code = CodeOf(line);
        return true;
    }

private:
    void Refill() {
        std::size_t kept = end_ - begin_;
        if (begin_ > 0 && kept > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        if (capacity_ - end_ < kReadChunk / 2) {
            // A line longer than the buffer: grow it.
            std::size_t grown = capacity_ * 2;
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), buffer_.get(), end_);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        }
        std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
        end_ += got;
        // A read error ends reading as the end of the file does.
        if (got == 0) done_ = true;
    }

    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;
    bool tooLong_ = false;

public:
    bool TooLong() const { return tooLong_; }
};

enum class Section { None, Header, Tables, Blocks, Entities, Objects };
enum class State { None, Point, Line, LwPolyline, PolylineHeader, Vertex, Skipped };

using NameEntry = DxfParser::NameStore::Entry;

class Reader {
public:
    Reader(DxfParser& out, DxfParser::NameStore& names) : out_(out), names_(names) {}

    void Run(std::FILE* file) {
        LineReader lines(file);
        std::string_view valueLine;
        int code = 0;
        for (;;) {
            if (!lines.NextCode(code)) break;
            if (!lines.Next(valueLine)) valueLine = std::string_view();
            std::string_view value = TrimView(valueLine);
            if (code != 0 && value.empty()) continue;
            if (code == 0) {
                if (!GroupZero(value)) return;  // EOF already finished everything
            } else {
                Data(code, value);
            }
        }
        if (lines.TooLong()) {
            damaged_ = true;
            return;
        }
        FinishEntity();
        FinishPolyline();
    }

    bool Damaged() const { return damaged_; }

private:
    // Answers false when the reading stops here.
    bool GroupZero(std::string_view value) {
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
            } else {
                state_ = State::Skipped;
            }
        }
        return true;
    }

    void Data(int code, std::string_view value) {
        if (section_ == Section::None) {
            if (code == 2) {
                if (Is(value, "HEADER")) section_ = Section::Header;
                else if (Is(value, "TABLES")) section_ = Section::Tables;
                else if (Is(value, "BLOCKS")) section_ = Section::Blocks;
                else if (Is(value, "ENTITIES")) section_ = Section::Entities;
                else if (Is(value, "OBJECTS")) section_ = Section::Objects;
            }
            return;
        }
        if (section_ == Section::Tables) {
            if (!layerOpen_) return;
            if (code == 2) layerName_.assign(value);
            else if (code == 62) layerColour_ = IntOf(value);
            return;
        }
        if (section_ != Section::Entities) return;

        switch (state_) {
            case State::Point:
                switch (code) {
                    case 8: layer_ = Intern(value); break;
                    case 10: x_ = DoubleOf(value); hasX_ = true; break;
                    case 20: y_ = DoubleOf(value); hasY_ = true; break;
                    case 30: z_ = DoubleOf(value); break;
                    default: break;
                }
                break;
            case State::Vertex:
                switch (code) {
                    case 8: layer_ = polyLayer_ = Intern(value); break;
                    case 10: x_ = DoubleOf(value); hasX_ = true; break;
                    case 20: y_ = DoubleOf(value); hasY_ = true; break;
                    case 30: z_ = DoubleOf(value); break;
                    case 70: vertexFlags_ = IntOf(value); break;
                    default: break;
                }
                break;
            case State::Line:
                switch (code) {
                    case 8: lineLayer_ = Intern(value); break;
                    case 10: x1_ = DoubleOf(value); break;
                    case 20: y1_ = DoubleOf(value); hasY1_ = true; break;
                    case 30: z1_ = DoubleOf(value); break;
                    case 11: x2_ = DoubleOf(value); break;
                    case 21: y2_ = DoubleOf(value); hasY2_ = true; break;
                    case 31: z2_ = DoubleOf(value); break;
                    default: break;
                }
                break;
            case State::LwPolyline:
                switch (code) {
                    case 8: lwLayer_ = Intern(value); break;
                    case 10: pendingX_ = DoubleOf(value); hasPendingX_ = true; break;
                    case 20:
                        if (hasPendingX_) {
                            out_.allPoints.push_back(
                                DxfPoint{pendingX_, DoubleOf(value), lwElevation_, Name(lwLayer_)});
                            hasPendingX_ = false;
                            pendingX_ = 0.0;
                        }
                        break;
                    case 38: lwElevation_ = DoubleOf(value); break;
                    case 70: lwClosed_ = (IntOf(value) & 1) != 0; break;
                    default: break;
                }
                break;
            case State::PolylineHeader:
                switch (code) {
                    case 8: polyLayer_ = Intern(value); break;
                    case 30: polyElevation_ = DoubleOf(value); break;
                    case 70: {
                        int f = IntOf(value);
                        polyClosed_ = (f & 0x51) == 1;
                        poly2D_ = (f & 0x58) == 0;
                        break;
                    }
                    default: break;
                }
                break;
            case State::None:
            case State::Skipped:
                break;
        }
    }

    void ResetEntityValues() {
        x_ = y_ = z_ = 0.0;
        hasX_ = hasY_ = false;
        layer_ = nullptr;
        vertexFlags_ = 0;
        x1_ = y1_ = z1_ = x2_ = y2_ = z2_ = 0.0;
        hasY1_ = hasY2_ = false;
        lineLayer_ = nullptr;
        pendingX_ = 0.0;
        hasPendingX_ = false;
        lwElevation_ = 0.0;
        lwClosed_ = false;
        lwLayer_ = nullptr;
    }

    void FinishEntity() {
        switch (state_) {
            case State::Point:
                if (hasX_ && hasY_) {
                    out_.allPoints.push_back(DxfPoint{x_, y_, z_, Name(layer_)});
                    Store(isInsert_ ? DxfEntityType::Insert : DxfEntityType::Point, layer_);
                }
                break;
            case State::Line:
                if (hasY1_ && hasY2_) {
                    out_.allPoints.push_back(DxfPoint{x1_, y1_, z1_, Name(lineLayer_)});
                    out_.allPoints.push_back(DxfPoint{x2_, y2_, z2_, Name(lineLayer_)});
                    Store(DxfEntityType::Line, lineLayer_);
                }
                break;
            case State::LwPolyline:
                CloseIfAsked(lwClosed_);
                if (PendingCount() >= 2) Store(DxfEntityType::Polyline, lwLayer_);
                EmptyPending();
                break;
            case State::Vertex:
                if (hasX_ && hasY_ && (vertexFlags_ & 0xC0) != 0x80 && (vertexFlags_ & 0x10) == 0) {
                    double z = (poly2D_ && z_ == 0.0) ? polyElevation_ : z_;
                    out_.allPoints.push_back(DxfPoint{x_, y_, z, Name(layer_ ? layer_ : polyLayer_)});
                }
                break;
            case State::None:
            case State::PolylineHeader:
            case State::Skipped:
                break;
        }
    }

    void FinishPolyline() {
        CloseIfAsked(polyClosed_);
        if (PendingCount() >= 2) Store(DxfEntityType::Polyline, polyLayer_);
        EmptyPending();
        polyLayer_ = nullptr;
        polyClosed_ = false;
        poly2D_ = true;
        polyElevation_ = 0.0;
    }

    // The open polyline's points are the last ones of allPoints, from
    // pendingStart_ on; every stored entity's points come before them.
    std::size_t PendingCount() const { return out_.allPoints.size() - pendingStart_; }

    void CloseIfAsked(bool closed) {
        if (!closed || PendingCount() < 3) return;
        const DxfPoint first = out_.allPoints[pendingStart_];
        const DxfPoint& last = out_.allPoints.back();
        if (first.x != last.x || first.y != last.y) out_.allPoints.push_back(first);
    }

    void EmptyPending() { out_.allPoints.resize_down(pendingStart_); }

    // Stores an entity whose points are the last ones appended since the
    // previous entity; its points are pointed at once the array is complete.
    void Store(DxfEntityType type, NameEntry* layer) {
        const std::size_t count = PendingCount();
        DxfEntity& entity = out_.entities.emplace_back();
        entity.type = type;
        entity.layer = Name(layer);
        entity.layerIndex = LayerIndexOf(layer);
        entity.points = DxfPoints::View(nullptr, count);
        pendingStart_ = out_.allPoints.size();
    }

    static DxfName Name(const NameEntry* entry) {
        return DxfName::Of(entry ? &entry->name : nullptr);
    }

    int LayerIndexOf(NameEntry* entry) {
        if (!entry) return -1;
        if (entry->layerIndex < 0) {
            out_.layers.push_back(entry->name);
            entry->layerIndex = static_cast<int>(out_.layers.size() - 1);
        }
        return entry->layerIndex;
    }

    // The one kept copy of a (non-empty) name. Entities usually repeat the
    // last name or one of a few dozen; a small table by hash answers those
    // with one comparison, the map the rest.
    NameEntry* Intern(std::string_view name) {
        if (last_ && last_->name == name) return last_;
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        NameEntry*& cached = recent_[hash % kRecentNames];
        if (cached && cached->name == name) return last_ = cached;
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
    bool damaged_ = false;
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
};

// Points every entity's view at its run of the finished array.
void PointEntitiesAtTheirPoints(DxfParser& parser) {
    const DxfPoint* next = parser.allPoints.data();
    for (DxfEntity& entity : parser.entities) {
        const std::size_t count = entity.points.size();
        entity.points = DxfPoints::View(next, count);
        next += count;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool DxfParser::Parse(const std::string& path) {
    Clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    struct stat info {};
    const bool known = fstat(fileno(file.get()), &info) == 0;
    if (known && S_ISDIR(info.st_mode)) return false;
    try {
        auto names = std::make_shared<NameStore>();
        Reader reader(*this, *names);
        reader.Run(file.get());
        if (reader.Damaged()) {
            Clear();
            return false;
        }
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

void DxfParser::Clear() {
    entities.clear();
    allPoints.clear();
    layers.clear();
    layerColors.clear();
    names_.reset();
}

int DxfParser::AddLayer(const std::string& name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    layers.push_back(name);
    return static_cast<int>(layers.size() - 1);
}

int DxfParser::LayerColor(const std::string& name) const {
    for (const auto& entry : layerColors)
        if (entry.first == name) return entry.second;
    return 7;
}

std::array<int, 4> DxfParser::CountEntities(const std::string& name) const {
    std::array<int, 4> counts{0, 0, 0, 0};
    for (const auto& entity : entities)
        if (entity.layer == name) ++counts[static_cast<int>(entity.type)];
    return counts;
}

std::string Trim(const std::string& text) { return std::string(TrimView(text)); }

int ToInt(const std::string& text) { return IntOf(text); }

double ToDouble(const std::string& text) { return DoubleOf(text); }

}  // namespace Trv
