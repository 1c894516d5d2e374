// The base colour comes from the index; it is then moved step by step towards
// black (light theme) or white (dark theme) until it stands out against the
// canvas.
#include "trv/ui/LayerColor.h"

#include <algorithm>
#include <cmath>

namespace Trv::DialogArt {

namespace {

// Channels from 0 to 255, kept as double so the mixing below needs no casts.
struct Rgb {
    double r, g, b;
};

// Indexed by colour number. Entry 0 only fills the place, since AciToRgb starts at 1.
constexpr Rgb kBasic[10] = {{255, 255, 255}, {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                            {0, 0, 255},     {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
constexpr double kGreys[6] = {51, 80, 105, 130, 190, 255};
// Indexed by half the last digit, so 0 and 1 share the first value, 2 and 3 the second.
constexpr double kValues[5] = {1.0, 0.8, 0.6, 0.5, 0.3};

double Round(double v) { return std::round(v); }  // halves away from zero

// Converts hue, saturation and value to RGB for 10 to 249. For 30: hue (3 - 1) * 15 = 30, v = 1, s
// = 1, so c = 1, h = 0.5, x = 0.5, m = 0 and the result is 255, 128, 0. Odd numbers have half the
// saturation.
inline Rgb AciToRgb(int aci)
{
    if (aci >= 1 && aci <= 9)
        return kBasic[aci];
    if (aci >= 250 && aci <= 255)
        return {kGreys[aci - 250], kGreys[aci - 250], kGreys[aci - 250]};
    // Numbers outside the index come out white, which LayerColor then adapts to the canvas.
    if (aci < 10 || aci > 255)
        return {255, 255, 255};
    // 10 to 249: hue in steps of 15 degrees by the tens, value and saturation by the units.
    const double hue = (aci / 10 - 1) * 15.0;
    const double v = kValues[(aci % 10) / 2];
    const double s = aci % 2 == 0 ? 1.0 : 0.5;
    const double c = v * s;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs((h - 2.0 * std::trunc(h / 2.0)) - 1.0));
    const double m = v - c;
    Rgb rgb;
    if (h < 1)
        rgb = {c, x, 0};
    else if (h < 2)
        rgb = {x, c, 0};
    else if (h < 3)
        rgb = {0, c, x};
    else if (h < 4)
        rgb = {0, x, c};
    else if (h < 5)
        rgb = {x, 0, c};
    else
        rgb = {c, 0, x};
    auto channel = [m](double value) { return Round(std::clamp(m + value, 0.0, 1.0) * 255.0); };
    return {channel(rgb.r), channel(rgb.g), channel(rgb.b)};
}

// Undoes the sRGB curve; luminance has to be summed from linear values.
double Linear(double channel)
{
    const double s = channel / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double Luminance(const Rgb& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

}  // namespace

Gfx::Color LayerColor(int aci, const Theme& theme)
{
    // The ink belongs to the theme already and skips the contrast loop.
    if (aci == 7)
        return theme.ink;
    Rgb colour = AciToRgb(aci);
    const Rgb canvas{static_cast<double>(theme.canvas.GetRed()), static_cast<double>(theme.canvas.GetGreen()),
                     static_cast<double>(theme.canvas.GetBlue())};
    const double lb = Luminance(canvas);
    const double target = theme.dark ? 255.0 : 0.0;
    // Each step goes 18 percent of the way to the target, until the contrast ratio reaches 3 or
    // eight steps are done. Yellow on the light canvas 250, 250, 250 starts near 1.03 and passes
    // 209 and 171 to stop at 140, 140, 0 with about 3.4. The added 0.05 keeps the ratio finite for
    // black.
    for (int step = 0; step < 8; ++step) {
        const double l = Luminance(colour);
        if ((std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05) >= 3.0)
            break;
        colour = {Round(colour.r + (target - colour.r) * 0.18), Round(colour.g + (target - colour.g) * 0.18),
                  Round(colour.b + (target - colour.b) * 0.18)};
    }
    return Gfx::Color(static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                      static_cast<std::uint8_t>(colour.b), 255);
}

}  // namespace Trv::DialogArt
