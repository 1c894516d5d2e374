/*
 * Replays the recorded operations in order, keeping the colour, line width and position in force,
 * as each operation changes only its own part of that state. The segments come out in drawing
 * order.
 */
#include "support/Strokes.h"

namespace kxvtest {

std::ostream& operator<<(std::ostream& out, const Stroke& s)
{
    return out << "(" << s.from.x << ", " << s.from.y << ")-(" << s.to.x << ", " << s.to.y << ") w " << s.width;
}

std::vector<Stroke> Strokes(const NewDisplay::NativeContext& ctx)
{
    std::vector<Stroke> strokes;
    Gfx::Color colour;
    double width = 1;
    bool inPolygon = false;
    NewDisplay::Point at;
    for (const NewDisplay::Op& op : ctx.Records()) {
        switch (op.kind) {
        case NewDisplay::OpKind::ForeColor:
            colour = op.color;
            break;
        case NewDisplay::OpKind::LineWidth:
            width = op.v[0];
            break;
        case NewDisplay::OpKind::BeginPolygon:
            inPolygon = true;
            break;
        case NewDisplay::OpKind::EndPolygon:
            inPolygon = false;
            break;
        case NewDisplay::OpKind::MoveTo:
            at = {op.v[0], op.v[1]};
            break;
        case NewDisplay::OpKind::LineTo:
            // Inside a polygon a LineTo still moves the position but yields no stroke.
            if (!inPolygon)
                strokes.push_back({colour, width, at, {op.v[0], op.v[1]}});
            // The end becomes the next start: MoveTo (0, 0), LineTo (5, 0), LineTo (5, 3) gives
            // (0, 0)-(5, 0) and (5, 0)-(5, 3).
            at = {op.v[0], op.v[1]};
            break;
        default:
            break;
        }
    }
    return strokes;
}

}  // namespace kxvtest
