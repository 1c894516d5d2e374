#pragma once
// Gfx::Canvas: a picture in memory (Cairo image surface) that recorded
// drawings and plainly drawn native items are painted into, then written as PNG.
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gfx/TextEngine.h"

#include <map>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Gfx {

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

class Canvas {
public:
    Canvas(int width, int height, const Color& background);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Replays a recorded drawing at its origin, clipped to clip (picture coordinates).
    void Paint(const NewDisplay::NativeContext& ctx, const Box& clip);

    // Plain shapes for the native items.
    void FillBox(const Box& box, const Color& color, double radius = 0.0);
    void StrokeBox(const Box& box, const Color& color, double width = 1.0, double radius = 0.0);
    void Line(double x1, double y1, double x2, double y2, const Color& color, double width = 1.0);
    void Text(const std::string& utf8, const TE::Font& font, double x, double baseline, const Color& color,
              const Box& clip);
    // Draws a PNG file scaled into box; false when the file cannot be read.
    bool Image(const std::string& file, const Box& box, double alpha = 1.0);

    // Writes the picture; false with a sentence in error when it cannot.
    bool WritePng(const std::string& path, std::string& error) const;
    // The pixel at (x, y), un-premultiplied; transparent black outside.
    Color Pixel(int x, int y) const;
    // Number of distinct pixel values, for telling a blank picture from a drawn one.
    std::size_t DistinctColours() const;

private:
    cairo_surface_t* Icon(const std::string& file);

    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::map<std::string, cairo_surface_t*> icons_;
};

}  // namespace Gfx
