/*
 * Text widths and capital heights come from Cairo's toy font interface or, while gFixedMetrics is
 * set, from plain arithmetic on size and code point count. Real measurements share one lazily
 * built Measurer, whose destructor also releases the font caches. Text passes through ValidUtf8
 * before Cairo sees it.
 */
#include "gfx/TextEngine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>

#include "app/Restart.h"

namespace TE {

TextEngine textEngine;

namespace {

// Set by tests through TestHooks::SetFixedMetrics.
bool gFixedMetrics = false;
// The initializer hands AtRestart a function that switches back to the real font.
const bool gRestartable = HostApp::AtRestart([] { gFixedMetrics = false; });

struct Measurer {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Measurer()
    {
        // Nothing is drawn here; the single pixel exists because a Cairo context needs a target.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr = cairo_create(surface);
    }
    ~Measurer()
    {
        // The order matters: Cairo's static data may be reset only once its objects are gone, and
        // fontconfig is shut down after Cairo has let go of its fonts.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // Runs at exit, after every canvas is gone: lets Cairo drop its font
        // caches so that leak checks see only our own memory.
        cairo_debug_reset_static_data();
        FcFini();
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    cairo_text_extents_t Extents(std::string_view utf8, const std::string& family, double size, bool bold)
    {
        cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        std::string text = ValidUtf8(utf8);
        cairo_text_extents_t extents{};
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents;
    }
};

Measurer& TheMeasurer()
{
    static Measurer measurer;
    return measurer;
}

}  // namespace

std::string ValidUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length, 0 for a byte that cannot start one. A zero byte
        // is rejected below, as it would cut the text short in c_str().
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= utf8.size() && c != 0;
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (ok && len == 3) {
            // UTF-16 surrogates encoded in UTF-8 are not valid text.
            const auto c1 = static_cast<unsigned char>(utf8[i + 1]);
            ok = !(c == 0xED && c1 >= 0xA0);
        }
        if (ok) {
            out.append(utf8.substr(i, len));
            i += len;
        } else {
            // Skips a single byte, so valid text after a broken sequence survives: E2 82 41 gives
            // two replacement characters and then A.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::size_t CountCodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes are not counted, so the two bytes C3 A9 make one code point.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

double FontFamily::GetCapISize(double size) const
{
    if (gFixedMetrics)
        return kFixedCap * size;
    // Cairo's y axis points down, so the top of the letter has a negative bearing; the sign is
    // turned to give a height. The regular weight is used here.
    return -TheMeasurer().Extents("I", name_, size, false).y_bearing;
}

double TextEngine::GetTextWidthUtf8(std::string_view utf8, const Font& font) const
{
    if (gFixedMetrics)
        return static_cast<double>(CountCodePoints(utf8)) * font.GetSize() *
               (font.IsBold() ? kFixedBoldAdvance : kFixedAdvance);
    if (utf8.empty())
        return 0.0;
    // The advance includes leading and trailing spaces, which the inked width would leave out.
    return TheMeasurer().Extents(utf8, font.GetFamilyName(), font.GetSize(), font.IsBold()).x_advance;
}

namespace Internal {
void KeepFontCachesTidy() { TheMeasurer(); }
}  // namespace Internal

namespace TestHooks {
void SetFixedMetrics(bool on) { gFixedMetrics = on; }
bool FixedMetrics() { return gFixedMetrics; }
}  // namespace TestHooks

}  // namespace TE
