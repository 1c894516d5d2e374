/*
 * Tests use this code to see what a panel's user item paints: the host draws the item into a
 * recorded context, and the helpers then search its operations or polygons. The joined text is
 * built from the list of single texts, while the severity is worked out from the colours of the
 * current theme. The ink search needs no panel and scans the pixels of a finished picture.
 */
#include "Drawn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dg/DGHost.h"

namespace kxvtest {

std::vector<std::string> DrawnTexts(DG::Panel& panel, short item)
{
    std::vector<std::string> texts;
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(panel, item);
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
        texts.push_back(op->text);
    return texts;
}

std::string Drawn(DG::Panel& panel, short item)
{
    std::string joined;
    for (const std::string& text : DrawnTexts(panel, item))
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

Pvx::PaletteArt::Severity DrawnSeverity(DG::Panel& panel, short item)
{
    const Pvx::PaletteArt::Theme theme = Pvx::PaletteArt::CurrentTheme(panel);
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(panel, item);
    const std::vector<NewDisplay::RecordedPolygon> polygons = ctx.Polygons();
    if (polygons.empty())
        throw std::runtime_error("no message drawn");
    // The first recorded polygon counts as the message's background, so anything filled before it
    // would change the severity found.
    const Gfx::Color back = polygons.front().fill.GetStartColor();
    if (back == theme.warningBack)
        return Pvx::PaletteArt::Warning;
    if (back == theme.errorBack)
        return Pvx::PaletteArt::Error;
    // Info and Success share the background; the icon's colour tells them apart.
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::ForeColor))
        if (op->color == theme.success)
            return Pvx::PaletteArt::Success;
    return Pvx::PaletteArt::Info;
}

Ink InkIn(const Gfx::Canvas& picture, const Gfx::Box& box, const Gfx::Color& ink, const Gfx::Color& back)
{
    const auto distance = [](const Gfx::Color& a, const Gfx::Color& b) {
        return std::abs(a.GetRed() - b.GetRed()) + std::abs(a.GetGreen() - b.GetGreen()) +
               std::abs(a.GetBlue() - b.GetBlue());
    };
    Ink found;
    for (int y = static_cast<int>(std::floor(box.top)); y < static_cast<int>(std::ceil(box.bottom)); ++y) {
        for (int x = static_cast<int>(std::floor(box.left)); x < static_cast<int>(std::ceil(box.right)); ++x) {
            const Gfx::Color pixel = picture.Pixel(x, y);
            // This runs before the skip below, so the nearest distance is known even when no pixel
            // counts as ink.
            found.nearest = std::min(found.nearest, distance(pixel, ink));
            // A tie goes to the background. With black ink on white, a grey of 127 counts (381
            // against 384) and one of 128 does not (384 against 381).
            if (distance(pixel, ink) >= distance(pixel, back))
                continue;
            if (found.count++ == 0) {
                found.left = x;
                found.top = y;
                found.right = x + 1;
                found.bottom = y + 1;
            }
            found.left = std::min(found.left, x);
            found.top = std::min(found.top, y);
            found.right = std::max(found.right, x + 1);
            found.bottom = std::max(found.bottom, y + 1);
        }
    }
    return found;
}

}  // namespace kxvtest
