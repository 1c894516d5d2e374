#pragma once
// NewDisplay::NativeContext: the drawing context a user item's update event
// hands out. It records every operation in order, with its arguments, so that
// tests can assert geometry exactly; the same records are rasterised through
// Cairo for pictures (gfx/Raster.h).
//
// Outside polygon mode every LineTo is stroked with the current colour, width,
// cap and dash pattern; between BeginPolygon and EndPolygon the MoveTo/LineTo
// calls form the outline that EndPolygon fills with the polygon's fill effect.
#include "gfx/GfxColor.h"
#include "gfx/TextEngine.h"
#include "gs/Array.h"
#include "gs/UniString.h"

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

class NativeContext {
public:
    // origin: where the drawing's (0, 0) lies in the picture it ends up in.
    explicit NativeContext(Point origin = {}) : origin_(origin) { }

    void SetForeColor(const Gfx::Color& color);
    void SetLineWidth(float width);
    void SetLineCap(int cap);
    void SetLineDashPattern(const std::vector<float>& pattern);
    void SetLineDashPattern(const GS::Array<float>& pattern)
    {
        SetLineDashPattern(std::vector<float>(pattern.begin(), pattern.end()));
    }
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void BeginPolygon(const LinearGradientFillEffect& fill);
    void EndPolygon();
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

    const std::vector<Op>& Records() const { return ops_; }
    Point Origin() const { return origin_; }
    bool InPolygon() const { return inPolygon_; }

    // Test helpers over the records.
    std::vector<RecordedPolygon> Polygons() const;
    std::vector<const Op*> OpsOf(OpKind kind) const;

private:
    Point origin_;
    Gfx::Color foreColor_;
    bool inPolygon_ = false;
    std::vector<Op> ops_;
};

}  // namespace NewDisplay
