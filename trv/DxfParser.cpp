// DXF text form: pairs of lines, a group code and a value. Group 0 starts a
// record (SECTION, an entity name, ENDSEC, EOF); group 2 after SECTION names
// the section; inside ENTITIES the codes 8 (layer), 10/20/30 (first point),
// 11/21/31 (second point), 38 (elevation) and 70 (flags) are read.
#include "trv/DxfParser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "trv/NumberText.h"

namespace Trv {
namespace {

constexpr std::size_t kReadChunk = 1 << 20;
// Far longer than any line a DXF needs: a longer one means a damaged file,
// and the buffer never grows much past it.
constexpr std::size_t kMaxLineBytes = 1 << 20;
constexpr std::size_t kScannedLayers = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimView(std::string_view text) {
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

double DoubleOf(std::string_view text) {
    text = SkipLeadingSpace(text);
    double value = 0.0;
    std::size_t used = 0;
    return ReadDecimal(text, value, used) ? value : 0.0;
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

class Reader {
public:
    explicit Reader(DxfParser& out) : out_(out) {}

    void Run(std::FILE* file) {
        LineReader lines(file);
        std::string_view codeLine;
        std::string_view valueLine;
        for (;;) {
            if (!lines.Next(codeLine)) break;
            int code = IntOf(TrimView(codeLine));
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

        if (value == "LAYER" && section_ == Section::Tables) {
            layerOpen_ = true;
            layerColour_ = 7;
            return true;
        }
        layerOpen_ = false;
        layerColour_ = 7;

        if (value == "SECTION" || value == "ENDSEC") {
            state_ = State::None;
            FinishPolyline();
            section_ = Section::None;
        } else if (value == "EOF" || value == "ENDDXF") {
            FinishPolyline();
            return false;
        } else if (section_ != Section::Entities) {
            state_ = State::None;
        } else if (value == "VERTEX") {
            state_ = State::Vertex;
            layer_ = polyLayer_;
        } else if (value == "SEQEND") {
            FinishPolyline();
            state_ = State::None;
        } else {
            FinishPolyline();
            if (value == "POINT" || value == "INSERT") {
                state_ = State::Point;
                isInsert_ = value == "INSERT";
            } else if (value == "LINE") {
                state_ = State::Line;
            } else if (value == "LWPOLYLINE") {
                state_ = State::LwPolyline;
                EmptyPending();
            } else if (value == "POLYLINE") {
                state_ = State::PolylineHeader;
                EmptyPending();
                polyLayer_.clear();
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
                if (value == "HEADER") section_ = Section::Header;
                else if (value == "TABLES") section_ = Section::Tables;
                else if (value == "BLOCKS") section_ = Section::Blocks;
                else if (value == "ENTITIES") section_ = Section::Entities;
                else if (value == "OBJECTS") section_ = Section::Objects;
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
                    case 8: layer_.assign(value); break;
                    case 10: x_ = DoubleOf(value); hasX_ = true; break;
                    case 20: y_ = DoubleOf(value); hasY_ = true; break;
                    case 30: z_ = DoubleOf(value); break;
                    default: break;
                }
                break;
            case State::Vertex:
                switch (code) {
                    case 8: layer_.assign(value); polyLayer_.assign(value); break;
                    case 10: x_ = DoubleOf(value); hasX_ = true; break;
                    case 20: y_ = DoubleOf(value); hasY_ = true; break;
                    case 30: z_ = DoubleOf(value); break;
                    case 70: vertexFlags_ = IntOf(value); break;
                    default: break;
                }
                break;
            case State::Line:
                switch (code) {
                    case 8: lineLayer_.assign(value); break;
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
                    case 8: lwLayer_.assign(value); break;
                    case 10: pendingX_ = DoubleOf(value); hasPendingX_ = true; break;
                    case 20:
                        if (hasPendingX_) {
                            pending_.points.push_back(
                                DxfPoint{pendingX_, DoubleOf(value), lwElevation_, lwLayer_});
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
                    case 8: polyLayer_.assign(value); break;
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
        layer_.clear();
        vertexFlags_ = 0;
        x1_ = y1_ = z1_ = x2_ = y2_ = z2_ = 0.0;
        hasY1_ = hasY2_ = false;
        lineLayer_.clear();
        pendingX_ = 0.0;
        hasPendingX_ = false;
        lwElevation_ = 0.0;
        lwClosed_ = false;
        lwLayer_.clear();
    }

    void FinishEntity() {
        switch (state_) {
            case State::Point:
                if (hasX_ && hasY_)
                    StoreInPlace(isInsert_ ? DxfEntityType::Insert : DxfEntityType::Point, layer_,
                                 {DxfPoint{x_, y_, z_, {}}});
                break;
            case State::Line:
                if (hasY1_ && hasY2_)
                    StoreInPlace(DxfEntityType::Line, lineLayer_,
                                 {DxfPoint{x1_, y1_, z1_, {}}, DxfPoint{x2_, y2_, z2_, {}}});
                break;
            case State::LwPolyline:
                CloseIfAsked(pending_, lwClosed_);
                if (pending_.points.size() >= 2) {
                    pending_.type = DxfEntityType::Polyline;
                    pending_.layer = lwLayer_;
                    Store(std::move(pending_));
                }
                EmptyPending();
                break;
            case State::Vertex:
                if (hasX_ && hasY_ && (vertexFlags_ & 0xC0) != 0x80 && (vertexFlags_ & 0x10) == 0) {
                    double z = (poly2D_ && z_ == 0.0) ? polyElevation_ : z_;
                    pending_.points.push_back(
                        DxfPoint{x_, y_, z, layer_.empty() ? polyLayer_ : layer_});
                }
                break;
            case State::None:
            case State::PolylineHeader:
            case State::Skipped:
                break;
        }
    }

    void FinishPolyline() {
        CloseIfAsked(pending_, polyClosed_);
        if (pending_.points.size() >= 2) {
            pending_.type = DxfEntityType::Polyline;
            pending_.layer = polyLayer_;
            Store(std::move(pending_));
        }
        EmptyPending();
        polyLayer_.clear();
        polyClosed_ = false;
        poly2D_ = true;
        polyElevation_ = 0.0;
    }

    static void CloseIfAsked(DxfEntity& entity, bool closed) {
        auto& points = entity.points;
        if (closed && points.size() >= 3 &&
            (points.front().x != points.back().x || points.front().y != points.back().y)) {
            DxfPoint first = points.front();
            points.push_back(std::move(first));
        }
    }

    void EmptyPending() {
        pending_ = DxfEntity();
    }

    // Builds a point or line entity straight in the parser's vectors; the
    // points' layers are filled here.
    void StoreInPlace(DxfEntityType type, const std::string& layer, std::initializer_list<DxfPoint> points) {
        int index = LayerIndexOf(layer);
        DxfEntity& entity = out_.entities.emplace_back();
        entity.type = type;
        entity.layer = layer;
        entity.layerIndex = index;
        entity.points.reserve(points.size());
        for (const DxfPoint& point : points) {
            DxfPoint& stored = entity.points.emplace_back();
            stored.x = point.x;
            stored.y = point.y;
            stored.z = point.z;
            stored.layer = layer;
            out_.allPoints.push_back(stored);
        }
    }

    void Store(DxfEntity&& entity) {
        if (entity.points.empty()) return;
        entity.layerIndex = LayerIndexOf(entity.layer);
        out_.allPoints.insert(out_.allPoints.end(), entity.points.begin(), entity.points.end());
        out_.entities.push_back(std::move(entity));
    }

    // Surveys carry a few dozen layers at most, and a short scan of the names
    // beats hashing them; the map keeps files with many layers linear.
    int LayerIndexOf(const std::string& name) {
        if (name.empty()) return -1;
        if (lastIndex_ >= 0 && name == out_.layers[static_cast<std::size_t>(lastIndex_)])
            return lastIndex_;
        int index = -1;
        if (out_.layers.size() <= kScannedLayers) {
            for (std::size_t i = 0; i < out_.layers.size(); ++i)
                if (out_.layers[i] == name) {
                    index = static_cast<int>(i);
                    break;
                }
        } else {
            if (indexOf_.empty())
                for (std::size_t i = 0; i < out_.layers.size(); ++i)
                    indexOf_.emplace(out_.layers[i], static_cast<int>(i));
            auto found = indexOf_.find(name);
            if (found != indexOf_.end()) index = found->second;
        }
        if (index < 0) {
            // Not listed yet (just searched), so it goes to the end.
            out_.layers.push_back(name);
            index = static_cast<int>(out_.layers.size() - 1);
            if (!indexOf_.empty()) indexOf_.emplace(name, index);
        }
        lastIndex_ = index;
        return index;
    }

    DxfParser& out_;
    bool damaged_ = false;
    std::unordered_map<std::string, int> indexOf_;
    int lastIndex_ = -1;
    Section section_ = Section::None;
    bool layerOpen_ = false;
    std::string layerName_;
    int layerColour_ = 7;
    State state_ = State::None;
    bool isInsert_ = false;

    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
    bool hasX_ = false, hasY_ = false;
    std::string layer_;
    int vertexFlags_ = 0;
    double x1_ = 0.0, y1_ = 0.0, z1_ = 0.0, x2_ = 0.0, y2_ = 0.0, z2_ = 0.0;
    bool hasY1_ = false, hasY2_ = false;
    std::string lineLayer_;
    double pendingX_ = 0.0;
    bool hasPendingX_ = false;
    double lwElevation_ = 0.0;
    bool lwClosed_ = false;
    std::string lwLayer_;

    DxfEntity pending_;
    std::string polyLayer_;
    bool polyClosed_ = false;
    bool poly2D_ = true;
    double polyElevation_ = 0.0;
};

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
        Reader reader(*this);
        reader.Run(file.get());
        if (reader.Damaged()) {
            Clear();
            return false;
        }
    } catch (const std::bad_alloc&) {
        // A file too large for memory cannot be opened; nothing half-read stays.
        Clear();
        entities.shrink_to_fit();
        allPoints.shrink_to_fit();
        return false;
    }
    return true;
}

void DxfParser::Clear() {
    entities.clear();
    allPoints.clear();
    layers.clear();
    layerColors.clear();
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
