// Layout of "settings.json" (two-space indentation, LF line ends, fixed key
// order):
// {
//   "format": "KESTRIX Vantor Terrivo settings",
//   "version": 1,
//   "options": { 17 members },
//   "recent": [ { "path": …, "opened": … }, … ],
//   "lastResult": { 6 members } or null
// }
#include "trv/Store.h"

#include <algorithm>
#include <cmath>

#include "trv/Json.h"

namespace Trv {
namespace {

// Turns a Store into JSON text and back, and keeps its list of recent files. Writing appends line
// by line to one string, so key order and layout are set by the sequence of calls. Reading starts
// from a default Store and overwrites a field only when the parsed value has the right kind and
// range, so one bad value costs that field and not the rest. Both directions share the limits
// below. The recent list holds each path at most once as long as it is changed through reading,
// AddRecent and RemoveRecent.
constexpr const char* kFormat = "KESTRIX Vantor Terrivo settings";
constexpr std::size_t kMaxRecent = 5;
constexpr double kMaxEdgeLimit = 1000000.0;
constexpr int kMaxMinAngle = 30;
// Well below 2^53, so a double holds every whole second under it exactly and the cast to int64_t
// loses nothing.
constexpr double kTimeLimit = 1e13;  // seconds; anything at or beyond is refused

std::string Bool(bool value) { return value ? "true" : "false"; }

// Collects the output text. Values arrive as finished JSON, so strings must go through Json::Quote
// before they are passed in.
class Lines {
public:
    // JSON allows no comma after an object's last member, so the call that closes an object passes
    // comma = false.
    void Member(int indent, const char* key, const std::string& value, bool comma = true)
    {
        text_.append(static_cast<std::size_t>(indent), ' ');
        text_ += Json::Quote(key);
        text_ += ": ";
        text_ += value;
        if (comma)
            text_ += ',';
        text_ += '\n';
    }
    // Adds only the line end; the caller puts any comma or indentation into the line itself.
    void Raw(const std::string& line)
    {
        text_ += line;
        text_ += '\n';
    }
    // Moves the text out, so it is called once, after the last line.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

const Json::Value* Member(const Json::Value& object, const char* key) { return object.Find(key); }

void ReadBool(const Json::Value& object, const char* key, bool& field)
{
    const Json::Value* v = Member(object, key);
    if (v && v->kind == Json::kBool)
        field = v->boolean;
}

// A null pointer, another kind, a fraction or a NaN all give false. Both bounds are inclusive.
bool WholeIn(const Json::Value* v, double low, double high)
{
    return v && v->kind == Json::kNumber && v->number == std::floor(v->number) && v->number >= low && v->number <= high;
}

// Accepts 0 to limit inclusive and otherwise leaves the field as it was: with limit 2, the values
// 3, -1 and 1.5 all keep the default.
void ReadWhole(const Json::Value& object, const char* key, int limit, int& field)
{
    const Json::Value* v = Member(object, key);
    if (WholeIn(v, 0, limit))
        field = static_cast<int>(v->number);
}

void ReadTime(const Json::Value* v, int64_t& field)
{
    // WholeIn lets the upper bound itself through, so the second test is what refuses exactly
    // kTimeLimit.
    if (WholeIn(v, 0, kTimeLimit) && v->number < kTimeLimit)
        field = static_cast<int64_t>(v->number);
}

void ReadString(const Json::Value& object, const char* key, std::string& field)
{
    const Json::Value* v = Member(object, key);
    if (v && v->kind == Json::kString)
        field = v->text;
}

// 12.3456 becomes 12346 / 1000 = 12.346; anything below 0.0005 becomes 0, which means automatic
// for the trim edge.
double RoundToMillis(double value) { return std::round(value * 1000.0) / 1000.0; }

void ReadOptions(const Json::Value& options, Store& store)
{
    ReadBool(options, "showPoints", store.showPoints);
    ReadBool(options, "showLines", store.showLines);
    ReadBool(options, "showPolylines", store.showPolylines);
    ReadBool(options, "showSymbols", store.showSymbols);
    ReadBool(options, "swapXY", store.swapXY);
    ReadBool(options, "ignoreZeroZ", store.ignoreZeroZ);
    ReadBool(options, "ignoreFarZ", store.ignoreFarZ);
    ReadWhole(options, "placement", 2, store.placement);
    ReadString(options, "offsetX", store.offsetX);
    ReadString(options, "offsetY", store.offsetY);
    ReadString(options, "offsetZ", store.offsetZ);
    ReadWhole(options, "sort", 5, store.sort);
    ReadBool(options, "sortReversed", store.sortReversed);
    ReadBool(options, "trimBays", store.trimBays);
    const Json::Value* edge = Member(options, "trimMaxEdge");
    // Unlike the whole-number options, too large an edge is lowered to the limit and not dropped:
    // 5000000 gives 1000000. A negative one keeps the default.
    if (edge && edge->kind == Json::kNumber && edge->number >= 0.0)
        store.trimMaxEdge = RoundToMillis(std::min(edge->number, kMaxEdgeLimit));
    ReadWhole(options, "trimMinAngle", kMaxMinAngle, store.trimMinAngle);
    ReadString(options, "trimEdgeFile", store.trimEdgeFile);
    // Sort 0 has no reversed form here. This must follow both reads above, since it corrects their
    // combination.
    if (store.sort == 0)
        store.sortReversed = false;
}

void ReadRecent(const Json::Value& recent, Store& store)
{
    for (const auto& element : recent.items) {
        // Counts the entries kept, not those read, so dropped elements take no place from later
        // good ones.
        if (store.recent.size() >= kMaxRecent)
            break;
        RecentFile entry;
        if (const Json::Value* path = element.Find("path"); path && path->kind == Json::kString)
            entry.path = path->text;
        ReadTime(element.Find("opened"), entry.opened);
        // Also catches a path that is absent or not a string, as entry.path is then still empty.
        if (entry.path.empty())
            continue;
        bool seen = std::any_of(store.recent.begin(), store.recent.end(),
                                [&](const RecentFile& r) { return r.path == entry.path; });
        // The first of two equal paths wins; in a list ordered newest first, that is the newer
        // one.
        if (!seen)
            store.recent.push_back(std::move(entry));
    }
}

// Fields are read one by one into the default result, then all are discarded together if no file
// name came with them.
void ReadLastResult(const Json::Value& last, Store& store)
{
    LastResult& result = store.lastResult;
    ReadTime(last.Find("made"), result.made);
    ReadString(last, "file", result.file);
    ReadString(last, "layer", result.layer);
    const Json::Value* points = last.Find("points");
    // The bound lies below the largest 32-bit int, 2147483647, so the cast cannot overflow.
    if (WholeIn(points, 0, 2000000000.0))
        result.points = static_cast<int>(points->number);
    ReadWhole(last, "placement", 2, result.placement);
    ReadBool(last, "surveyPointSet", result.surveyPointSet);
    if (result.file.empty())
        result = LastResult();
}

}  // namespace

// A refused time leaves made at 0, so a result with a file name but no usable time counts as
// absent and is written as null.
bool HasLastResult(const Store& store) { return store.lastResult.made >= 1 && !store.lastResult.file.empty(); }

std::string StoreToJson(const Store& store)
{
    Lines out;
    out.Raw("{");
    out.Member(2, "format", Json::Quote(kFormat));
    out.Member(2, "version", "1");
    out.Raw("  \"options\": {");
    out.Member(4, "showPoints", Bool(store.showPoints));
    out.Member(4, "showLines", Bool(store.showLines));
    out.Member(4, "showPolylines", Bool(store.showPolylines));
    out.Member(4, "showSymbols", Bool(store.showSymbols));
    out.Member(4, "swapXY", Bool(store.swapXY));
    out.Member(4, "ignoreZeroZ", Bool(store.ignoreZeroZ));
    out.Member(4, "ignoreFarZ", Bool(store.ignoreFarZ));
    out.Member(4, "placement", Json::Number(store.placement, 3));
    out.Member(4, "offsetX", Json::Quote(store.offsetX));
    out.Member(4, "offsetY", Json::Quote(store.offsetY));
    out.Member(4, "offsetZ", Json::Quote(store.offsetZ));
    out.Member(4, "sort", Json::Number(store.sort, 3));
    out.Member(4, "sortReversed", Bool(store.sortReversed));
    out.Member(4, "trimBays", Bool(store.trimBays));
    // A NaN edge fails both comparisons and is written as 0 by Number.
    double edge = store.trimMaxEdge > 0.0 ? std::min(store.trimMaxEdge, kMaxEdgeLimit) : 0.0;
    out.Member(4, "trimMaxEdge", Json::Number(edge, 3));
    // Reading refuses an angle above the limit and falls back to the default, so it is clamped
    // here: 45 is written as 30 and survives the round trip.
    out.Member(4, "trimMinAngle", Json::Number(std::clamp(store.trimMinAngle, 0, kMaxMinAngle), 3));
    out.Member(4, "trimEdgeFile", Json::Quote(store.trimEdgeFile), false);
    out.Raw("  },");
    if (store.recent.empty()) {
        out.Member(2, "recent", "[]");
    } else {
        out.Raw("  \"recent\": [");
        std::size_t count = std::min(store.recent.size(), kMaxRecent);
        for (std::size_t i = 0; i < count; ++i) {
            const RecentFile& r = store.recent[i];
            std::string line =
                "    { \"path\": " + Json::Quote(r.path) + ", \"opened\": " + std::to_string(r.opened) + " }";
            // With three entries, the first two get a comma and the last none.
            if (i + 1 < count)
                line += ',';
            out.Raw(line);
        }
        out.Raw("  ],");
    }
    if (HasLastResult(store)) {
        const LastResult& last = store.lastResult;
        out.Raw("  \"lastResult\": {");
        out.Member(4, "made", std::to_string(last.made));
        out.Member(4, "file", Json::Quote(last.file));
        out.Member(4, "layer", Json::Quote(last.layer));
        out.Member(4, "points", std::to_string(last.points));
        out.Member(4, "placement", std::to_string(last.placement));
        out.Member(4, "surveyPointSet", Bool(last.surveyPointSet), false);
        out.Raw("  }");
    } else {
        out.Member(2, "lastResult", "null", false);
    }
    out.Raw("}");
    return out.Take();
}

bool StoreFromJson(const std::string& text, Store& store)
{
    // Reset before any test, so each early return leaves the defaults and nothing of the store's
    // earlier content.
    store = Store();
    Json::Value top;
    if (!Json::Parse(text, top) || top.kind != Json::kObject)
        return false;
    const Json::Value* format = top.Find("format");
    if (!format || format->kind != Json::kString || format->text != kFormat)
        return false;
    // Each section is optional: one that is missing or of another kind keeps its defaults while
    // the others are still read. A null lastResult takes this path too.
    if (const Json::Value* options = top.Find("options"); options && options->kind == Json::kObject)
        ReadOptions(*options, store);
    if (const Json::Value* recent = top.Find("recent"); recent && recent->kind == Json::kArray)
        ReadRecent(*recent, store);
    if (const Json::Value* last = top.Find("lastResult"); last && last->kind == Json::kObject)
        ReadLastResult(*last, store);
    return true;
}

void AddRecent(Store& store, const std::string& path, int64_t openedAt)
{
    if (path.empty())
        return;
    // Removing first makes a reopened file move to the front with its new time. With five other
    // files stored, the insert makes six and the resize drops the last, the oldest.
    RemoveRecent(store, path);
    store.recent.insert(store.recent.begin(), RecentFile{path, openedAt});
    if (store.recent.size() > kMaxRecent)
        store.recent.resize(kMaxRecent);
}

// Paths are compared byte for byte, so two spellings of one file are separate entries. A path not
// in the list changes nothing.
void RemoveRecent(Store& store, const std::string& path)
{
    store.recent.erase(std::remove_if(store.recent.begin(), store.recent.end(),
                                      [&](const RecentFile& r) { return r.path == path; }),
                       store.recent.end());
}

}  // namespace Trv
