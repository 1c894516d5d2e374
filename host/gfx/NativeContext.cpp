/*
 * Drawing calls are packed as records into tape_, a flat run of doubles, with text bytes in chars_
 * and fonts in fonts_. A recording method reserves its words with Append and fills them in; Decode
 * is the reverse and must agree with it word for word. ForEachRecord walks the tape through Decode
 * without copying, and Polygons builds on that. Records and OpsOf work on owned copies instead,
 * made when first asked for.
 */
#include "gfx/NativeContext.h"

#include <algorithm>

namespace NewDisplay {

namespace {

// Beyond this many fonts a reset forgets them, so a long-lived context that
// met many sizes does not search a long list for every text.
constexpr std::size_t kKeptFonts = 64;

}  // namespace

// Only the counters go back to zero; tape_ keeps its size and chars_ is merely cleared. copies_
// and copied_ must be reset together, or Records would resume in the middle of the new drawing.
void NativeContext::Reset(Point origin)
{
    origin_ = origin;
    foreColor_ = Gfx::Color();
    inPolygon_ = false;
    used_ = 0;
    count_ = 0;
    chars_.clear();
    // Text records hold indices into fonts_, so the list may be emptied only here, where no record
    // is left. 64 fonts are kept, 65 are dropped.
    if (fonts_.size() > kKeptFonts)
        fonts_.clear();
    copies_.clear();
    copied_ = 0;
}

void NativeContext::Grow(std::size_t words)
{
    // Doubling keeps the cost of growth low over many calls, and used_ + words covers one record
    // larger than that. An empty tape asked for 5 words gets 1024; with 1020 of 1024 used, a
    // request for 7 gives 2048. The resize may move the storage, so pointers from an earlier
    // Append go stale.
    tape_.resize(std::max({tape_.size() * 2, used_ + words, std::size_t{1024}}));
}

std::uint64_t NativeContext::Intern(const TE::Font& font)
{
    // Searches from the newest font back, which ends quickly when consecutive texts share a font.
    // An index is returned because a pointer would not survive growth of the vector.
    for (std::size_t i = fonts_.size(); i-- > 0;) {
        if (fonts_[i] == font)
            return i;
    }
    fonts_.push_back(font);
    return fonts_.size() - 1;
}

void NativeContext::SetLineWidth(float width)
{
    double* at = Append(2);
    at[0] = Header(OpKind::LineWidth, {});
    at[1] = width;
}

void NativeContext::SetLineCap(int cap)
{
    double* at = Append(2);
    at[0] = Header(OpKind::LineCap, {});
    at[1] = static_cast<double>(cap);
}

void NativeContext::SetLineDashPattern(const std::vector<float>& pattern)
{
    double* at = Append(2 + pattern.size());
    at[0] = Header(OpKind::DashPattern, {});
    // The length is stored as integer bits, which Decode reads back with Int; the pattern itself
    // is stored as real doubles.
    at[1] = Word(pattern.size());
    std::copy(pattern.begin(), pattern.end(), at + 2);
}

void NativeContext::FillRect(double left, double top, double right, double bottom, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char a)
{
    double* at = Append(5);
    at[0] = Header(OpKind::FillRect, Gfx::Color(r, g, b, a));
    at[1] = left;
    at[2] = top;
    at[3] = right;
    at[4] = bottom;
}

void NativeContext::FrameRect(double left, double top, double right, double bottom)
{
    double* at = Append(5);
    at[0] = Header(OpKind::FrameRect, {});
    at[1] = left;
    at[2] = top;
    at[3] = right;
    at[4] = bottom;
}

void NativeContext::DrawPlainTextUtf8(std::string_view utf8, const TE::Font& font, double x, double baseline,
                                      double angle)
{
    const std::uint64_t fontIndex = Intern(font);
    double* at = Append(7);
    at[0] = Header(OpKind::Text, foreColor_);
    at[1] = x;
    at[2] = baseline;
    at[3] = angle;
    at[4] = Word(fontIndex);
    // The offset has to be taken before the text is appended, as it marks where these bytes will
    // start.
    at[5] = Word(chars_.size());
    at[6] = Word(utf8.size());
    chars_.append(utf8);
}

void NativeContext::RecordIcon(int iconId, const std::string& file, double left, double top, double right,
                               double bottom, bool disabled)
{
    double* at = Append(9);
    at[0] = Header(OpKind::Icon, {});
    at[1] = left;
    at[2] = top;
    at[3] = right;
    at[4] = bottom;
    at[5] = disabled ? 1.0 : 0.0;
    // Widening through a signed 64-bit type keeps a negative id intact: -1 becomes all ones and
    // Decode narrows it back to -1.
    at[6] = Word(static_cast<std::uint64_t>(static_cast<std::int64_t>(iconId)));
    at[7] = Word(chars_.size());
    at[8] = Word(file.size());
    chars_.append(file);
}

// Reads the record at word at and moves at to the next one. Words that are not part of v are added
// within the case, then the header and count at the end: a text adds 3, then 1 + 3, which makes
// the 7 words it was written with. A new kind needs the same sum to match its Append, or all later
// records are misread.
OpRef NativeContext::Decode(std::size_t& at) const
{
    const double* w = tape_.data() + at;
    const std::uint64_t head = Int(w[0]);
    OpRef r;
    r.kind = static_cast<OpKind>(head & 0xFF);
    const auto colour = std::bit_cast<Gfx::Color>(static_cast<std::uint32_t>(head >> 32));
    r.v = w + 1;
    switch (r.kind) {
    case OpKind::ForeColor:
        r.color = colour;
        break;
    case OpKind::LineWidth:
    case OpKind::LineCap:
        r.count = 1;
        break;
    case OpKind::DashPattern:
        r.v = w + 2;
        r.count = Int(w[1]);
        at += 1;
        break;
    case OpKind::MoveTo:
    case OpKind::LineTo:
        r.count = 2;
        break;
    case OpKind::BeginPolygon: {
        const std::uint64_t colours = Int(w[5]);
        r.fill = LinearGradientFillEffect(std::bit_cast<Gfx::Color>(static_cast<std::uint32_t>(colours)),
                                          std::bit_cast<Gfx::Color>(static_cast<std::uint32_t>(colours >> 32)),
                                          Point{w[1], w[2]}, Point{w[3], w[4]});
        r.v = nullptr;
        at += 5;
        break;
    }
    case OpKind::EndPolygon:
        break;
    case OpKind::FillRect:
        r.color = colour;
        r.count = 4;
        break;
    case OpKind::FrameRect:
        r.count = 4;
        break;
    case OpKind::Text:
        r.count = 3;
        r.color = colour;
        r.font = &fonts_[Int(w[4])];
        r.text = std::string_view(chars_).substr(Int(w[5]), Int(w[6]));
        at += 3;
        break;
    case OpKind::Icon:
        r.count = 5;
        r.iconId = static_cast<int>(static_cast<std::int64_t>(Int(w[6])));
        r.text = std::string_view(chars_).substr(Int(w[7]), Int(w[8]));
        at += 3;
        break;
    }
    at += 1 + r.count;
    // Kinds without numbers, and an empty dash pattern, give a null v with count 0, which still
    // forms a valid empty range.
    if (r.count == 0)
        r.v = nullptr;
    return r;
}

const std::vector<Op>& NativeContext::Records() const
{
    // Continues where the last call stopped, so repeated calls copy just the new records. Adding
    // to copies_ can move it, which ends the validity of pointers OpsOf returned earlier.
    while (copied_ < used_) {
        const OpRef r = Decode(copied_);
        Op op;
        op.kind = r.kind;
        op.v.assign(r.v, r.v + r.count);
        op.color = r.color;
        op.fill = r.fill;
        op.text = std::string(r.text);
        if (r.font != nullptr)
            op.font = *r.font;
        op.iconId = r.iconId;
        copies_.push_back(std::move(op));
    }
    return copies_;
}

std::vector<RecordedPolygon> NativeContext::Polygons() const
{
    std::vector<RecordedPolygon> result;
    bool open = false;
    ForEachRecord([&](const OpRef& op) {
        if (op.kind == OpKind::BeginPolygon) {
            // A polygon is listed as soon as it begins, even if no EndPolygon follows.
            result.push_back(RecordedPolygon{op.fill, {}});
            open = true;
        } else if (op.kind == OpKind::EndPolygon) {
            open = false;
        } else if (open && (op.kind == OpKind::MoveTo || op.kind == OpKind::LineTo)) {
            result.back().points.push_back(Point{op.v[0], op.v[1]});
        }
    });
    return result;
}

std::vector<const Op*> NativeContext::OpsOf(OpKind kind) const
{
    std::vector<const Op*> result;
    for (const Op& op : Records()) {
        if (op.kind == kind)
            result.push_back(&op);
    }
    return result;
}

}  // namespace NewDisplay
