/*
 * Holds an RGBA colour as an immutable-by-interface value that compares by its four channels; a
 * default one is opaque black.
 */
#pragma once
// Gfx::Color: four bytes, red, green, blue and alpha.
#include <cstdint>

namespace Gfx {

class Color {
public:
    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : red_(r),
          green_(g),
          blue_(b),
          alpha_(a)
    {
    }

    constexpr std::uint8_t GetRed() const { return red_; }
    constexpr std::uint8_t GetGreen() const { return green_; }
    constexpr std::uint8_t GetBlue() const { return blue_; }
    constexpr std::uint8_t GetAlpha() const { return alpha_; }

    constexpr bool operator==(const Color&) const = default;

private:
    // Four single-byte members leave no padding, so NativeContext can bit_cast a colour to 32 bits
    // and back.
    std::uint8_t red_ = 0;
    std::uint8_t green_ = 0;
    std::uint8_t blue_ = 0;
    std::uint8_t alpha_ = 255;
};

}  // namespace Gfx
