#pragma once
// NewDisplay::NativeContext: the drawing context a user item's update event
// hands out. It records every operation in order, with its arguments, so that
// tests can assert geometry exactly; the same records are rasterised through
// Cairo for pictures (gfx/Raster.h). The records lie in one flat buffer that a
// Reset keeps for the next frame, so a drawing of a million calls makes no
// heap allocation per call.
//
// Outside polygon mode every LineTo is stroked with the current colour, width,
// cap and dash pattern; between BeginPolygon and EndPolygon the MoveTo/LineTo
// calls form the outline that EndPolygon fills with the polygon's fill effect.
#include "gfx/GfxColor.h"
#include "gfx/TextEngine.h"
#include "gs/Array.h"
#include "gs/UniString.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NewDisplay {

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// A two-colour gradient from start to end; both colours equal gives a solid fill.
class LinearGradientFillEffect {
public:
    LinearGradientFillEffect() = default;
    LinearGradientFillEffect(const Gfx::Color& c1, const Gfx::Color& c2, Point start, Point end)
        : c1_(c1),
          c2_(c2),
          start_(start),
          end_(end)
    {
    }
    const Gfx::Color& GetStartColor() const { return c1_; }
    const Gfx::Color& GetEndColor() const { return c2_; }
    Point GetStart() const { return start_; }
    Point GetEnd() const { return end_; }
    bool operator==(const LinearGradientFillEffect&) const = default;

private:
    Gfx::Color c1_;
    Gfx::Color c2_;
    Point start_;
    Point end_;
};

enum class OpKind {
    ForeColor,     // color
    LineWidth,     // v[0]
    LineCap,       // v[0]
    DashPattern,   // v = the pattern; empty clears it
    MoveTo,        // v[0], v[1]
    LineTo,        // v[0], v[1]
    BeginPolygon,  // fill
    EndPolygon,
    FillRect,   // v = left, top, right, bottom; color
    FrameRect,  // v = left, top, right, bottom
    Text,       // text, font, color (the current one), v = x, baseline, angle
    Icon,       // iconId, text = the icon's file, v = left, top, right, bottom, disabled
};

struct Op {
    OpKind kind = OpKind::MoveTo;
    std::vector<double> v;
    Gfx::Color color;
    LinearGradientFillEffect fill;
    std::string text;
    TE::Font font;
    int iconId = 0;
};

// One filled polygon as recorded: its fill and its outline's points.
struct RecordedPolygon {
    LinearGradientFillEffect fill;
    std::vector<Point> points;
};

// One record read in place from the context's storage; the same fields as Op
// without copies. Valid until the context records again or is reset.
struct OpRef {
    OpKind kind = OpKind::MoveTo;
    const double* v = nullptr;
    std::size_t count = 0;  // of v
    Gfx::Color color;
    LinearGradientFillEffect fill;
    std::string_view text;
    const TE::Font* font = nullptr;
    int iconId = 0;
};

class NativeContext {
public:
    // origin: where the drawing's (0, 0) lies in the picture it ends up in.
    explicit NativeContext(Point origin = {}) : origin_(origin) { }

    // A fresh drawing at origin that keeps the storage of the last one, so a
    // window redrawn again and again allocates nothing once it has grown.
    void Reset(Point origin = {});

    void SetForeColor(const Gfx::Color& color)
    {
        foreColor_ = color;
        Append(1)[0] = Header(OpKind::ForeColor, color);
    }
    void SetLineWidth(float width);
    void SetLineCap(int cap);
    void SetLineDashPattern(const std::vector<float>& pattern);
    void SetLineDashPattern(const GS::Array<float>& pattern)
    {
        SetLineDashPattern(std::vector<float>(pattern.begin(), pattern.end()));
    }
    void MoveTo(double x, double y) { Point2(OpKind::MoveTo, x, y); }
    void LineTo(double x, double y) { Point2(OpKind::LineTo, x, y); }
    void BeginPolygon(const LinearGradientFillEffect& fill)
    {
        double* at = Append(6);
        at[0] = Header(OpKind::BeginPolygon, {});
        at[1] = fill.GetStart().x;
        at[2] = fill.GetStart().y;
        at[3] = fill.GetEnd().x;
        at[4] = fill.GetEnd().y;
        at[5] = std::bit_cast<double>(static_cast<std::uint64_t>(Bits(fill.GetStartColor())) |
                                      static_cast<std::uint64_t>(Bits(fill.GetEndColor())) << 32);
        inPolygon_ = true;
    }
    void EndPolygon()
    {
        Append(1)[0] = Header(OpKind::EndPolygon, {});
        inPolygon_ = false;
    }
    void FillRect(double left, double top, double right, double bottom, unsigned char r, unsigned char g,
                  unsigned char b, unsigned char a);
    void FrameRect(double left, double top, double right, double bottom);
    void DrawPlainText(const GS::UniString& text, const TE::Font& font, double x, double baseline, double angle)
    {
        DrawPlainTextUtf8(text.ToUtf8(), font, x, baseline, angle);
    }
    void DrawPlainTextUtf8(std::string_view utf8, const TE::Font& font, double x, double baseline, double angle);
    // Used by DG::DrawIcon.
    void RecordIcon(int iconId, const std::string& file, double left, double top, double right, double bottom,
                    bool disabled);

    Point Origin() const { return origin_; }
    bool InPolygon() const { return inPolygon_; }

    // The records in order, read in place: f(const OpRef&) for each.
    template <typename F> void ForEachRecord(F&& f) const
    {
        for (std::size_t at = 0; at < used_;)
            f(Decode(at));
    }
    std::size_t RecordCount() const { return count_; }

    // Test helpers over the records; Records() copies them out once asked.
    const std::vector<Op>& Records() const;
    std::vector<RecordedPolygon> Polygons() const;
    std::vector<const Op*> OpsOf(OpKind kind) const;

private:
    // Records lie one after another in tape_: a header word (the kind in the
    // low byte, a colour in the high half) and the kind's arguments; words
    // that hold no double carry integer bits.
    static std::uint32_t Bits(const Gfx::Color& c) { return std::bit_cast<std::uint32_t>(c); }
    static double Header(OpKind kind, const Gfx::Color& c)
    {
        return std::bit_cast<double>(static_cast<std::uint64_t>(kind) | static_cast<std::uint64_t>(Bits(c)) << 32);
    }
    static double Word(std::uint64_t n) { return std::bit_cast<double>(n); }
    static std::uint64_t Int(double w) { return std::bit_cast<std::uint64_t>(w); }

    double* Append(std::size_t words)
    {
        if (tape_.size() - used_ < words)
            Grow(words);
        double* at = tape_.data() + used_;
        used_ += words;
        ++count_;
        return at;
    }
    void Point2(OpKind kind, double x, double y)
    {
        double* at = Append(3);
        at[0] = Header(kind, {});
        at[1] = x;
        at[2] = y;
    }
    void Grow(std::size_t words);
    std::uint64_t Intern(const TE::Font& font);
    OpRef Decode(std::size_t& at) const;

    Point origin_;
    Gfx::Color foreColor_;
    bool inPolygon_ = false;
    std::vector<double> tape_;  // its size is the capacity; used_ words hold records
    std::size_t used_ = 0;
    std::size_t count_ = 0;
    std::string chars_;            // texts and icon files
    std::vector<TE::Font> fonts_;  // every font a text used, kept across resets
    mutable std::vector<Op> copies_;
    mutable std::size_t copied_ = 0;  // tape words copied into copies_
};

}  // namespace NewDisplay
