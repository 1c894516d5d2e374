#pragma once
// What a user reads off the drawn items of the Pavox page and dialogs: the
// texts as drawn (after shortening and wrapping) and the message's severity
// as its background and icon show it.
#include <string>
#include <vector>

#include "dg/DG.h"
#include "gfx/Raster.h"
#include "pvx/ui/PaletteArt.h"

namespace kxvtest {

// The texts a user item draws, in drawing order.
std::vector<std::string> DrawnTexts(DG::Panel& panel, short item);
// Those texts joined by single blanks: a wrapped message reads as one line.
std::string Drawn(DG::Panel& panel, short item);
// The severity a drawn message line shows.
Pvx::PaletteArt::Severity DrawnSeverity(DG::Panel& panel, short item);

// The ink of one colour in a box of a picture: the pixels nearer to it than
// to the background, their count and bounds (in whole pixels), and how near
// the nearest pixel comes (the sum of its channels' differences).
struct Ink {
    int count = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom past the last pixel
    int nearest = 3 * 255;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
Ink InkIn(const Gfx::Canvas& picture, const Gfx::Box& box, const Gfx::Color& ink, const Gfx::Color& back);

}  // namespace kxvtest
