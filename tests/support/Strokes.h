#pragma once
// The stroked segments of a recorded drawing, as the eye sees them: each
// LineTo outside a polygon, with the colour and width in force.
#include <ostream>
#include <vector>

#include "gfx/NativeContext.h"

namespace kxvtest {

struct Stroke {
    Gfx::Color colour;
    double width = 1;
    NewDisplay::Point from, to;
    bool operator==(const Stroke&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stroke& s);

std::vector<Stroke> Strokes(const NewDisplay::NativeContext& ctx);

}  // namespace kxvtest
