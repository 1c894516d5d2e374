#include "gfx/NativeContext.h"

namespace NewDisplay {

namespace {
Op MakeOp(OpKind kind, std::vector<double> v = {})
{
    Op op;
    op.kind = kind;
    op.v = std::move(v);
    return op;
}
}  // namespace

void NativeContext::SetForeColor(const Gfx::Color& color)
{
    Op op = MakeOp(OpKind::ForeColor);
    op.color = color;
    foreColor_ = color;
    ops_.push_back(std::move(op));
}

void NativeContext::SetLineWidth(float width) { ops_.push_back(MakeOp(OpKind::LineWidth, {width})); }

void NativeContext::SetLineCap(int cap) { ops_.push_back(MakeOp(OpKind::LineCap, {static_cast<double>(cap)})); }

void NativeContext::SetLineDashPattern(const std::vector<float>& pattern)
{
    ops_.push_back(MakeOp(OpKind::DashPattern, std::vector<double>(pattern.begin(), pattern.end())));
}

void NativeContext::MoveTo(double x, double y) { ops_.push_back(MakeOp(OpKind::MoveTo, {x, y})); }

void NativeContext::LineTo(double x, double y) { ops_.push_back(MakeOp(OpKind::LineTo, {x, y})); }

void NativeContext::BeginPolygon(const LinearGradientFillEffect& fill)
{
    Op op = MakeOp(OpKind::BeginPolygon);
    op.fill = fill;
    ops_.push_back(std::move(op));
    inPolygon_ = true;
}

void NativeContext::EndPolygon()
{
    ops_.push_back(MakeOp(OpKind::EndPolygon));
    inPolygon_ = false;
}

void NativeContext::FillRect(double left, double top, double right, double bottom, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char a)
{
    Op op = MakeOp(OpKind::FillRect, {left, top, right, bottom});
    op.color = Gfx::Color(r, g, b, a);
    ops_.push_back(std::move(op));
}

void NativeContext::FrameRect(double left, double top, double right, double bottom)
{
    ops_.push_back(MakeOp(OpKind::FrameRect, {left, top, right, bottom}));
}

void NativeContext::DrawPlainTextUtf8(std::string_view utf8, const TE::Font& font, double x, double baseline,
                                      double angle)
{
    Op op = MakeOp(OpKind::Text, {x, baseline, angle});
    op.text = std::string(utf8);
    op.font = font;
    op.color = foreColor_;
    ops_.push_back(std::move(op));
}

void NativeContext::RecordIcon(int iconId, const std::string& file, double left, double top, double right,
                               double bottom, bool disabled)
{
    Op op = MakeOp(OpKind::Icon, {left, top, right, bottom, disabled ? 1.0 : 0.0});
    op.iconId = iconId;
    op.text = file;
    ops_.push_back(std::move(op));
}

std::vector<RecordedPolygon> NativeContext::Polygons() const
{
    std::vector<RecordedPolygon> result;
    bool open = false;
    for (const Op& op : ops_) {
        if (op.kind == OpKind::BeginPolygon) {
            result.push_back(RecordedPolygon{op.fill, {}});
            open = true;
        } else if (op.kind == OpKind::EndPolygon) {
            open = false;
        } else if (open && (op.kind == OpKind::MoveTo || op.kind == OpKind::LineTo)) {
            result.back().points.push_back(Point{op.v[0], op.v[1]});
        }
    }
    return result;
}

std::vector<const Op*> NativeContext::OpsOf(OpKind kind) const
{
    std::vector<const Op*> result;
    for (const Op& op : ops_) {
        if (op.kind == kind)
            result.push_back(&op);
    }
    return result;
}

}  // namespace NewDisplay
