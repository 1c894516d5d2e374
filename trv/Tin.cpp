/*
 * Converts metres to grid millimetres, testing the range while still in double because casting an
 * out-of-range value is undefined.
 */
#include "trv/Tin.h"

#include <cmath>

namespace Trv::Terrain {

bool Tin::ToGrid(double metres, int64_t& mm)
{
    const double v = std::round(metres * 1000.0);  // halves away from zero
    if (!(v >= -static_cast<double>(kGridLimit) && v <= static_cast<double>(kGridLimit)))
        return false;
    mm = static_cast<int64_t>(v);
    return true;
}

}  // namespace Trv::Terrain
