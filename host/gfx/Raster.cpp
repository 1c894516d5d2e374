/*
 * Recorded drawings, simple shapes, text and PNG images are drawn onto one in-memory Cairo surface
 * through a context the canvas owns. Paint replays a NativeContext's records in order, tracking
 * pen, polygon mode and last point itself, and sends icons through Image, which takes its surfaces
 * from the cache behind Icon. Paint, Text and Image wrap their clips and transforms in cairo_save
 * and cairo_restore, so later calls start from picture coordinates again. Pixel, DistinctColours
 * and WritePng flush the surface before reading it.
 */
#include "gfx/Raster.h"

#include <cairo.h>

#include <cmath>
#include <set>

namespace Gfx {

namespace {

void SetColour(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, c.GetAlpha() / 255.0);
}

void BoxPath(cairo_t* cr, const Box& b, double r)
{
    if (r <= 0.0) {
        cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
        return;
    }
    // Starts without a current point, so that the first arc is not joined to an older path. Each
    // later arc is linked to the previous one by a straight line, which forms the sides; with y
    // pointing down the corners run clockwise from the top right.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.right - r, b.top + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.right - r, b.bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.left + r, b.bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.left + r, b.top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void SelectFont(cairo_t* cr, const TE::Font& font)
{
    cairo_select_font_face(cr, font.GetFamilyName().c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font.IsBold() ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.GetSize());
}

// The pen state a replay carries from one record to the next.
struct Pen {
    Color colour;
    double width = 1.0;
    int cap = 0;
    std::vector<double> dash;
};

// Run before each pen stroke because fills and texts replace the context's source colour. Caps
// other than 1 and 2 become butt, and a dash count of 0 gives a solid line.
void ApplyPen(cairo_t* cr, const Pen& pen)
{
    SetColour(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, pen.cap == 1   ? CAIRO_LINE_CAP_ROUND
                           : pen.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, pen.dash.empty() ? nullptr : pen.dash.data(), static_cast<int>(pen.dash.size()), 0);
}

}  // namespace

Canvas::Canvas(int width, int height, const Color& background)
    : width_(width < 1 ? 1 : width),
      height_(height < 1 ? 1 : height)
{
    // Constructs the shared measurer before this constructor finishes, so even a static canvas is
    // destroyed before the font caches are released at exit.
    TE::Internal::KeepFontCachesTidy();
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    SetColour(cr_, background);
    cairo_paint(cr_);
}

Canvas::~Canvas()
{
    for (auto& entry : icons_) {
        // Files that failed to load are cached as null and have nothing to release.
        if (entry.second != nullptr)
            cairo_surface_destroy(entry.second);
    }
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::Paint(const NewDisplay::NativeContext& ctx, const Box& clip)
{
    using NewDisplay::OpKind;
    cairo_save(cr_);
    // The clip is set before the translation because it is given in picture coordinates, while the
    // records are relative to the origin.
    cairo_rectangle(cr_, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr_);
    cairo_translate(cr_, ctx.Origin().x, ctx.Origin().y);
    Pen pen;
    bool inPolygon = false;
    bool havePoint = false;
    double curX = 0, curY = 0;
    NewDisplay::LinearGradientFillEffect fill;
    ctx.ForEachRecord([&](const NewDisplay::OpRef& op) {
        switch (op.kind) {
        case OpKind::ForeColor:
            pen.colour = op.color;
            break;
        case OpKind::LineWidth:
            pen.width = op.v[0];
            break;
        case OpKind::LineCap:
            pen.cap = static_cast<int>(op.v[0]);
            break;
        case OpKind::DashPattern:
            pen.dash.assign(op.v, op.v + op.count);
            break;
        case OpKind::MoveTo:
            // Outside a polygon a move is only remembered; the stroke in LineTo starts its own
            // path from curX, curY.
            if (inPolygon)
                cairo_move_to(cr_, op.v[0], op.v[1]);
            curX = op.v[0];
            curY = op.v[1];
            havePoint = true;
            break;
        case OpKind::LineTo:
            if (inPolygon) {
                // An outline that opens with LineTo has no point to draw from, so that call places
                // its first point.
                if (havePoint)
                    cairo_line_to(cr_, op.v[0], op.v[1]);
                else
                    cairo_move_to(cr_, op.v[0], op.v[1]);
            } else if (havePoint) {
                // Segments are stroked one by one: a move to (0, 0) and lines to (10, 0) and (10,
                // 5) make two strokes. The corner therefore gets caps, not a join, and the dash
                // pattern restarts there.
                ApplyPen(cr_, pen);
                cairo_move_to(cr_, curX, curY);
                cairo_line_to(cr_, op.v[0], op.v[1]);
                cairo_stroke(cr_);
            }
            curX = op.v[0];
            curY = op.v[1];
            havePoint = true;
            break;
        case OpKind::BeginPolygon:
            inPolygon = true;
            // Forgets the point before the polygon, which must not become part of the outline.
            // After EndPolygon the last outline point stays current for a following LineTo.
            havePoint = false;
            fill = op.fill;
            cairo_new_path(cr_);
            break;
        case OpKind::EndPolygon: {
            inPolygon = false;
            cairo_close_path(cr_);
            cairo_pattern_t* pattern =
                cairo_pattern_create_linear(fill.GetStart().x, fill.GetStart().y, fill.GetEnd().x, fill.GetEnd().y);
            const Color& a = fill.GetStartColor();
            const Color& b = fill.GetEndColor();
            cairo_pattern_add_color_stop_rgba(pattern, 0, a.GetRed() / 255.0, a.GetGreen() / 255.0, a.GetBlue() / 255.0,
                                              a.GetAlpha() / 255.0);
            cairo_pattern_add_color_stop_rgba(pattern, 1, b.GetRed() / 255.0, b.GetGreen() / 255.0, b.GetBlue() / 255.0,
                                              b.GetAlpha() / 255.0);
            // Beyond the start and end points the fill continues in the nearer end colour.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_set_source(cr_, pattern);
            cairo_fill(cr_);
            // The context holds its own reference to the pattern, so this gives up just the one
            // from its creation.
            cairo_pattern_destroy(pattern);
            break;
        }
        case OpKind::FillRect:
            SetColour(cr_, op.color);
            cairo_rectangle(cr_, op.v[0], op.v[1], op.v[2] - op.v[0], op.v[3] - op.v[1]);
            cairo_fill(cr_);
            break;
        case OpKind::FrameRect:
            ApplyPen(cr_, pen);
            // Insetting by half a unit keeps a line of width 1 inside the rectangle: for 0 to 10
            // the path runs from 0.5 to 9.5 and the line covers 0 to 1 and 9 to 10.
            cairo_rectangle(cr_, op.v[0] + 0.5, op.v[1] + 0.5, op.v[2] - op.v[0] - 1, op.v[3] - op.v[1] - 1);
            cairo_stroke(cr_);
            break;
        case OpKind::Text: {
            // The record's text is a view without a terminating zero, and Cairo needs a C string.
            // Malformed UTF-8 would also put the context into an error state in which later
            // drawing does nothing.
            const std::string text = TE::ValidUtf8(op.text);
            SelectFont(cr_, *op.font);
            SetColour(cr_, op.color);
            cairo_save(cr_);
            // The point is set before rotating, so the text turns about its baseline start.
            // Cairo's positive angles turn clockwise on screen; the minus sign makes positive ones
            // counterclockwise.
            cairo_move_to(cr_, op.v[0], op.v[1]);
            if (op.v[2] != 0.0)
                cairo_rotate(cr_, -op.v[2]);
            cairo_show_text(cr_, text.c_str());
            cairo_restore(cr_);
            // Showing text leaves a current point behind, and cairo_restore does not bring back
            // the path, so it is cleared here.
            cairo_new_path(cr_);
            break;
        }
        case OpKind::Icon:
            // Image() works in the current (translated, clipped) user space.
            Image(std::string(op.text), Box{op.v[0], op.v[1], op.v[2], op.v[3]}, op.v[4] != 0.0 ? 0.45 : 1.0);
            break;
        }
    });
    cairo_restore(cr_);
}

void Canvas::FillBox(const Box& box, const Color& color, double radius)
{
    SetColour(cr_, color);
    BoxPath(cr_, box, radius);
    cairo_fill(cr_);
}

void Canvas::StrokeBox(const Box& box, const Color& color, double width, double radius)
{
    SetColour(cr_, color);
    cairo_set_line_width(cr_, width);
    cairo_set_dash(cr_, nullptr, 0, 0);
    const double h = width / 2;
    // Cairo centres a stroke on its path, so the path moves in by half the width: at width 2, a
    // box from 0 to 10 gets a path from 1 to 9. The radius applies to that path.
    BoxPath(cr_, Box{box.left + h, box.top + h, box.right - h, box.bottom - h}, radius);
    cairo_stroke(cr_);
}

void Canvas::Line(double x1, double y1, double x2, double y2, const Color& color, double width)
{
    SetColour(cr_, color);
    cairo_set_line_width(cr_, width);
    cairo_set_dash(cr_, nullptr, 0, 0);
    // The stroke is centred on these coordinates; a horizontal line of width 1 at y = 4.5 fills
    // pixel row 4 exactly.
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
}

void Canvas::Text(const std::string& utf8, const TE::Font& font, double x, double baseline, const Color& color,
                  const Box& clip)
{
    const std::string text = TE::ValidUtf8(utf8);
    cairo_save(cr_);
    cairo_rectangle(cr_, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr_);
    SelectFont(cr_, font);
    SetColour(cr_, color);
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, text.c_str());
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

cairo_surface_t* Canvas::Icon(const std::string& file)
{
    auto found = icons_.find(file);
    if (found != icons_.end())
        return found->second;
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    // Cairo reports a failed load through an error surface, not a null pointer, and that surface
    // must be destroyed too. Caching null means a bad file is tried once per canvas.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        image = nullptr;
    }
    icons_[file] = image;
    return image;
}

bool Canvas::Image(const std::string& file, const Box& box, double alpha)
{
    cairo_surface_t* image = file.empty() ? nullptr : Icon(file);
    if (image == nullptr)
        return false;
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    // An empty box counts as success, as the file itself was readable. Leaving here also avoids a
    // zero scale, which Cairo treats as an invalid matrix.
    if (w <= 0 || h <= 0 || box.right <= box.left || box.bottom <= box.top)
        return true;
    cairo_save(cr_);
    cairo_translate(cr_, box.left, box.top);
    // One image pixel becomes one user unit before scaling, so a 32-pixel-wide image in a box 16
    // wide is scaled by 0.5. Width and height scale separately, without keeping the proportions.
    cairo_scale(cr_, (box.right - box.left) / w, (box.bottom - box.top) / h);
    cairo_set_source_surface(cr_, image, 0, 0);
    // The filter belongs to the source pattern, which the call above has just replaced, so it must
    // be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    return true;
}

bool Canvas::WritePng(const std::string& path, std::string& error) const
{
    cairo_surface_flush(surface_);
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "The picture could not be written to \xE2\x80\x9C" + path +
                "\xE2\x80\x9D: " + cairo_status_to_string(status) + ".";
        return false;
    }
    return true;
}

Color Canvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color(0, 0, 0, 0);
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // An ARGB32 pixel is one native-endian word with alpha in the top byte, so reading it whole
    // and shifting works for either byte order.
    const std::uint32_t p =
        *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x);
    const unsigned a = p >> 24;
    // Colour channels are stored multiplied by alpha; this divides it out with rounding. For alpha
    // 128 and a stored 64, (64 * 255 + 64) / 128 gives 128. Alpha 0 yields 0 and avoids the
    // division.
    auto channel = [a](unsigned v) { return static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a); };
    return Color(channel((p >> 16) & 0xFF), channel((p >> 8) & 0xFF), channel(p & 0xFF), static_cast<std::uint8_t>(a));
}

std::size_t Canvas::DistinctColours() const
{
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // Compares the stored premultiplied words, so a canvas holding just its background counts 1.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x)
            colours.insert(row[x]);
    }
    return colours.size();
}

}  // namespace Gfx
