/* Draws the Lumeno page's icons into resources/icons: the order, select,
 * stack-at-point and course buttons (30101-30109), the View State rows
 * (30110-30114), the 25 element-type glyphs of the stack list (30120-30144,
 * mid grey, readable on light and dark rows) and of the selection card
 * (30150-30174, white on the card's grey), and the card's several-elements
 * icon 30175. Button and row icons use the accent and mid greys, so they read
 * on the light and the dark theme alike.
 *
 *   cc scripts/make_lumeno_icons.c -o /tmp/make_lumeno_icons $(pkg-config --cflags --libs cairo) -lm
 *   /tmp/make_lumeno_icons resources/icons
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Colours are packed as 0xRRGGBB, the layout rgb() takes apart. */
static const unsigned kAccent = 0xE07B3C;
static const unsigned kGrey = 0x8A8A8A;
static const unsigned kWhite = 0xFFFFFF;

/* Shifts and masks out each 8-bit channel and scales it to cairo's 0 to 1 range: 0xE07B3C gives
   224, 123 and 60, so about 0.88, 0.48 and 0.24. The colour stays the context's source until the
   next call, so one call serves several shapes. */
static void rgb(cairo_t* c, unsigned hex, double alpha)
{
    cairo_set_source_rgba(c, ((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0, alpha);
}

/* cairo_stroke clears the path, so nothing carries over into the next shape. A path still pending
   on entry would be stroked along with the line. */
static void line(cairo_t* c, double x1, double y1, double x2, double y2)
{
    cairo_move_to(c, x1, y1);
    cairo_line_to(c, x2, y2);
    cairo_stroke(c);
}

/* A non-zero fill paints the interior. Otherwise the outline is centred on the edge, so half the
   line width falls outside the given rectangle. */
static void box(cairo_t* c, double x, double y, double w, double h, int fill)
{
    cairo_rectangle(c, x, y, w, h);
    if (fill)
        cairo_fill(c);
    else
        cairo_stroke(c);
}

/* A sheet of the draw order seen slanted, at height y. */
static void sheet(cairo_t* c, double y, int fill)
{
    /* The diamond is 24 wide and 10 high around x = 16, so y = 22 covers 17 to 27. Sheets whose y
       values differ by less than 10 overlap, and the one drawn later lies on top. */
    cairo_move_to(c, 16, y - 5);
    cairo_line_to(c, 28, y);
    cairo_line_to(c, 16, y + 5);
    cairo_line_to(c, 4, y);
    cairo_close_path(c);
    if (fill)
        cairo_fill(c);
    else
        cairo_stroke(c);
}

static void arrow(cairo_t* c, double x, double y1, double y2)
{
    line(c, x, y1, x, y2);
    /* y grows downwards, so y2 < y1 means the tip points up and the barbs belong below it. From 12
       to 3 they start at 6.5; from 20 to 29 d is negative and they start at 25.5. */
    const double d = y2 < y1 ? 3.5 : -3.5;
    cairo_move_to(c, x - 3.5, y2 + d);
    cairo_line_to(c, x, y2);
    cairo_line_to(c, x + 3.5, y2 + d);
    cairo_stroke(c);
}

/* ---- element-type glyphs on a 32 x 32 canvas, in the current colour ------------------- */

static void g_label(cairo_t* c)
{
    cairo_move_to(c, 5, 10);
    cairo_line_to(c, 20, 10);
    cairo_line_to(c, 27, 16);
    cairo_line_to(c, 20, 22);
    cairo_line_to(c, 5, 22);
    cairo_close_path(c);
    cairo_stroke(c);
    cairo_arc(c, 20, 16, 2, 0, 2 * M_PI);
    cairo_fill(c);
}
static void g_text(cairo_t* c)
{
    line(c, 7, 7, 25, 7);
    line(c, 16, 7, 16, 26);
    line(c, 12, 26, 20, 26);
}
static void g_dimension(cairo_t* c)
{
    line(c, 4, 18, 28, 18);
    line(c, 6, 12, 6, 24);
    line(c, 26, 12, 26, 24);
    line(c, 4, 20, 8, 16);
    line(c, 24, 20, 28, 16);
    line(c, 12, 12, 20, 12);
}
static void g_line(cairo_t* c)
{
    line(c, 5, 26, 27, 6);
    /* Angles grow clockwise on screen because y points down: this quarter circle runs from (6, 26)
       to (16, 16). */
    cairo_arc(c, 16, 26, 10, M_PI, 1.5 * M_PI);
    cairo_stroke(c);
}
static void g_fill(cairo_t* c)
{
    box(c, 6, 6, 20, 20, 0);
    /* The hatch lines run at 45 degrees and start or end outside the square, such as from (-14,
       26) for k = 0 or up to (41, 6) for k = 5. The clip trims them to the square, and the restore
       lifts it again. */
    cairo_save(c);
    cairo_rectangle(c, 6, 6, 20, 20);
    cairo_clip(c);
    for (int k = 0; k < 6; ++k)
        line(c, 6 + 7 * k - 20, 26, 6 + 7 * k, 6);
    cairo_restore(c);
}
static void g_wall(cairo_t* c)
{
    box(c, 4, 11, 24, 10, 0);
    for (int k = 0; k < 5; ++k)
        line(c, 6 + 5 * k, 21, 10 + 5 * k, 11);
}
static void g_column(cairo_t* c)
{
    box(c, 9, 9, 14, 14, 0);
    line(c, 9, 9, 23, 23);
    line(c, 23, 9, 9, 23);
}
static void g_beam(cairo_t* c)
{
    double dash[] = {3, 2};
    line(c, 3, 12, 29, 12);
    line(c, 3, 20, 29, 20);
    /* Only the middle line is dashed, 3 units on and 2 off. The dash is context state, so it is
       switched off afterwards to leave later strokes solid. */
    cairo_set_dash(c, dash, 2, 0);
    line(c, 3, 16, 29, 16);
    cairo_set_dash(c, NULL, 0, 0);
}
static void g_door(cairo_t* c)
{
    line(c, 4, 26, 28, 26);
    line(c, 8, 26, 8, 6);
    /* The swing starts at the top of the leaf, (8, 6), and ends on the threshold at (28, 26); its
       radius equals the leaf's length of 20. */
    cairo_arc(c, 8, 26, 20, -M_PI / 2, 0);
    cairo_stroke(c);
}
static void g_window(cairo_t* c)
{
    box(c, 4, 11, 24, 10, 0);
    line(c, 4, 16, 28, 16);
    line(c, 16, 11, 16, 21);
}
static void g_object(cairo_t* c)
{
    /* A chair seen from above. */
    box(c, 9, 12, 14, 13, 0);
    box(c, 8, 7, 16, 4, 1);
}
static void g_slab(cairo_t* c)
{
    cairo_move_to(c, 3, 20);
    cairo_line_to(c, 11, 10);
    cairo_line_to(c, 29, 10);
    cairo_line_to(c, 21, 20);
    cairo_close_path(c);
    cairo_stroke(c);
    /* The slab's thickness: the front and right edges of the top face repeated 4 units lower,
       joined by verticals at the three visible corners. */
    line(c, 3, 20, 3, 24);
    line(c, 21, 20, 21, 24);
    line(c, 3, 24, 21, 24);
    line(c, 29, 10, 29, 14);
    line(c, 21, 24, 29, 14);
}
static void g_zone(cairo_t* c)
{
    box(c, 5, 6, 22, 20, 0);
    cairo_arc(c, 16, 16, 5, 0, 2 * M_PI);
    cairo_stroke(c);
    line(c, 13, 16, 19, 16);
}
static void g_curtainwall(cairo_t* c)
{
    box(c, 5, 5, 22, 22, 0);
    line(c, 12, 5, 12, 27);
    line(c, 20, 5, 20, 27);
    line(c, 5, 16, 27, 16);
}
static void g_stair(cairo_t* c)
{
    /* The path is left open, so the stroke draws the steps without a line back from the last point
       to the first. */
    cairo_move_to(c, 4, 27);
    cairo_line_to(c, 4, 22);
    cairo_line_to(c, 10, 22);
    cairo_line_to(c, 10, 16);
    cairo_line_to(c, 16, 16);
    cairo_line_to(c, 16, 10);
    cairo_line_to(c, 22, 10);
    cairo_line_to(c, 22, 5);
    cairo_line_to(c, 28, 5);
    cairo_stroke(c);
}
static void g_railing(cairo_t* c)
{
    line(c, 3, 9, 29, 9);
    line(c, 3, 25, 29, 25);
    /* Five posts 5.5 apart, at x = 5, 10.5, 16, 21.5 and 27, between the two rails. */
    for (int k = 0; k < 5; ++k)
        line(c, 5 + 5.5 * k, 9, 5 + 5.5 * k, 25);
}
static void g_marker(cairo_t* c)
{
    cairo_arc(c, 12, 16, 7, 0, 2 * M_PI);
    cairo_stroke(c);
    /* The base of the filled triangle lies at x = 19, where the circle around 12 with radius 7
       ends, so the two shapes touch. */
    cairo_move_to(c, 19, 9);
    cairo_line_to(c, 28, 16);
    cairo_line_to(c, 19, 23);
    cairo_close_path(c);
    cairo_fill(c);
    line(c, 5, 16, 19, 16);
}
static void g_picture(cairo_t* c)
{
    box(c, 4, 6, 24, 20, 0);
    cairo_move_to(c, 6, 24);
    cairo_line_to(c, 13, 15);
    cairo_line_to(c, 18, 20);
    cairo_line_to(c, 21, 17);
    cairo_line_to(c, 26, 24);
    cairo_close_path(c);
    cairo_fill(c);
    cairo_arc(c, 21, 11, 2.2, 0, 2 * M_PI);
    cairo_fill(c);
}
static void g_hotspot(cairo_t* c)
{
    line(c, 16, 4, 16, 28);
    line(c, 4, 16, 28, 16);
    cairo_arc(c, 16, 16, 5, 0, 2 * M_PI);
    cairo_stroke(c);
}
static void g_element(cairo_t* c)
{
    /* A plain cube. */
    cairo_move_to(c, 16, 4);
    cairo_line_to(c, 27, 10);
    cairo_line_to(c, 27, 22);
    cairo_line_to(c, 16, 28);
    cairo_line_to(c, 5, 22);
    cairo_line_to(c, 5, 10);
    cairo_close_path(c);
    cairo_stroke(c);
    /* The hexagon is the outline; these edges and the vertical below them meet at its centre (16,
       16) and turn it into three visible faces. */
    cairo_move_to(c, 5, 10);
    cairo_line_to(c, 16, 16);
    cairo_line_to(c, 27, 10);
    cairo_stroke(c);
    line(c, 16, 16, 16, 28);
}
static void g_duct(cairo_t* c)
{
    box(c, 3, 10, 26, 12, 0);
    cairo_move_to(c, 8, 16);
    cairo_line_to(c, 20, 16);
    cairo_stroke(c);
    cairo_move_to(c, 17, 13);
    cairo_line_to(c, 22, 16);
    cairo_line_to(c, 17, 19);
    cairo_stroke(c);
}
static void g_pipe(cairo_t* c)
{
    line(c, 3, 12, 22, 12);
    line(c, 3, 20, 22, 20);
    /* With radius 4 around y = 16 the circle's top and bottom are level with the two pipe lines at
       12 and 20. */
    cairo_arc(c, 24, 16, 4, 0, 2 * M_PI);
    cairo_stroke(c);
}
static void g_cable(cairo_t* c)
{
    cairo_move_to(c, 3, 11);
    cairo_line_to(c, 3, 21);
    cairo_line_to(c, 29, 21);
    cairo_line_to(c, 29, 11);
    cairo_stroke(c);
    for (int k = 0; k < 3; ++k)
        line(c, 7, 13 + 3 * k, 25, 13 + 3 * k);
}
static void g_roof(cairo_t* c)
{
    cairo_move_to(c, 3, 24);
    cairo_line_to(c, 16, 7);
    cairo_line_to(c, 29, 24);
    cairo_stroke(c);
    line(c, 7, 24, 25, 24);
    line(c, 16, 7, 16, 24);
}
static void g_mesh(cairo_t* c)
{
    cairo_move_to(c, 3, 24);
    cairo_line_to(c, 11, 12);
    cairo_line_to(c, 18, 17);
    cairo_line_to(c, 24, 8);
    cairo_line_to(c, 29, 24);
    cairo_close_path(c);
    cairo_stroke(c);
    /* The inner edges run from the upper points to (14, 24) and (22, 24) on the base, dividing the
       outline into triangles. */
    line(c, 11, 12, 14, 24);
    line(c, 18, 17, 14, 24);
    line(c, 18, 17, 22, 24);
    line(c, 24, 8, 22, 24);
}

/* Glyphs set no colour of their own: save() sets it before drawing, which lets one function serve
   both the grey and the white icons. */
typedef void (*Glyph)(cairo_t*);
/* The position is part of the resource number: entry g becomes icons 30120 + g and 30150 + g, so
   g_door at 8 gives 30128 and 30158. Inserting or reordering entries renumbers the icons after
   them. */
static const Glyph kGlyphs[25] = {g_label, g_text,    g_dimension, g_line,    g_fill,    g_wall,    g_column,
                                  g_beam,  g_door,    g_window,    g_object,  g_slab,    g_zone,    g_curtainwall,
                                  g_stair, g_railing, g_marker,    g_picture, g_hotspot, g_element, g_duct,
                                  g_pipe,  g_cable,   g_roof,      g_mesh};

/* ---- buttons and rows ------------------------------------------------------------------------ */

static void b_front(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 22, 0);
    sheet(c, 17, 0);
    /* Drawn last, so the filled sheet covers the part of the outlines it overlaps. */
    rgb(c, kAccent, 1);
    sheet(c, 10, 1);
}
static void b_forward(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 22, 0);
    rgb(c, kAccent, 1);
    sheet(c, 15, 1);
    rgb(c, kGrey, 1);
    arrow(c, 28, 12, 3);
}
static void b_backward(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 10, 0);
    rgb(c, kAccent, 1);
    sheet(c, 17, 1);
    rgb(c, kGrey, 1);
    arrow(c, 28, 20, 29);
}
static void b_back(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 10, 0);
    sheet(c, 15, 0);
    rgb(c, kAccent, 1);
    sheet(c, 22, 1);
}
static void b_reset(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 20, 0);
    rgb(c, kAccent, 1);
    /* The arc sweeps about 322 degrees clockwise and leaves a gap at the upper right. The corner
       of the arrow head at (22, 10.5) sits near the arc's start. */
    cairo_arc(c, 16, 11, 6, -0.3, 1.5 * M_PI + 0.6);
    cairo_stroke(c);
    cairo_move_to(c, 22.5, 5.5);
    cairo_line_to(c, 22, 10.5);
    cairo_line_to(c, 17.5, 8.5);
    cairo_stroke(c);
}
static void b_above(cairo_t* c)
{
    /* The accent sheet comes first here, so the outline of the next sheet stays visible across its
       lower tip. */
    rgb(c, kAccent, 1);
    sheet(c, 9, 1);
    rgb(c, kGrey, 1);
    sheet(c, 16, 0);
    sheet(c, 23, 0);
}
static void b_below(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 9, 0);
    sheet(c, 16, 0);
    rgb(c, kAccent, 1);
    sheet(c, 23, 1);
}
static void b_point(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 13, 0);
    sheet(c, 20, 0);
    rgb(c, kAccent, 1);
    line(c, 16, 2, 16, 30);
    /* The cross lies at 16.5, halfway between the two sheets' centres at 13 and 20. */
    line(c, 9, 16.5, 23, 16.5);
    cairo_arc(c, 16, 16.5, 2.5, 0, 2 * M_PI);
    cairo_fill(c);
}
static void b_course(cairo_t* c)
{
    rgb(c, kAccent, 1);
    cairo_move_to(c, 16, 6);
    cairo_line_to(c, 30, 12);
    cairo_line_to(c, 16, 18);
    cairo_line_to(c, 2, 12);
    cairo_close_path(c);
    cairo_fill(c);
    rgb(c, kGrey, 1);
    /* The sides start at y = 15, just under the board's lower edge, which is at about 14.6 for x =
       8. */
    cairo_move_to(c, 8, 15);
    cairo_line_to(c, 8, 22);
    cairo_curve_to(c, 12, 26, 20, 26, 24, 22);
    cairo_line_to(c, 24, 15);
    cairo_stroke(c);
    line(c, 28, 13, 28, 22);
}
static void r_cut(cairo_t* c)
{
    rgb(c, kGrey, 1);
    box(c, 8, 6, 16, 22, 0);
    rgb(c, kAccent, 1);
    cairo_move_to(c, 2, 18);
    cairo_line_to(c, 30, 14);
    cairo_stroke(c);
}
static void r_structure(cairo_t* c)
{
    rgb(c, kGrey, 1);
    box(c, 4, 6, 6, 20, 0);
    box(c, 22, 6, 6, 20, 0);
    rgb(c, kAccent, 1);
    /* The fill spans x = 11 to 21. The outlines beside it end at 10 and start at 22, and half of
       their 2-unit stroke closes the gap of 1 on either side. */
    box(c, 11, 6, 10, 20, 1);
}
static void r_renovation(cairo_t* c)
{
    rgb(c, kGrey, 1);
    cairo_move_to(c, 4, 15);
    cairo_line_to(c, 16, 5);
    cairo_line_to(c, 28, 15);
    cairo_stroke(c);
    box(c, 8, 15, 16, 12, 0);
    rgb(c, kAccent, 1);
    line(c, 16, 17, 16, 25);
    line(c, 12, 21, 20, 21);
}
static void r_combination(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 22, 0);
    sheet(c, 16, 0);
    rgb(c, kAccent, 1);
    /* The circle is squashed to an ellipse with half axes 9 and 4.95. The restore comes before the
       stroke because the path keeps its shape while the pen would be squashed too, giving a line
       of uneven width. */
    cairo_save(c);
    cairo_translate(c, 16, 8);
    cairo_scale(c, 1, 0.55);
    cairo_arc(c, 0, 0, 9, 0, 2 * M_PI);
    cairo_restore(c);
    cairo_stroke(c);
    cairo_arc(c, 16, 8, 2.3, 0, 2 * M_PI);
    cairo_fill(c);
}
static void r_move(cairo_t* c)
{
    rgb(c, kGrey, 1);
    sheet(c, 12, 0);
    sheet(c, 20, 0);
    rgb(c, kAccent, 1);
    cairo_rectangle(c, 3, 4, 6, 6);
    cairo_fill(c);
    cairo_move_to(c, 6, 12);
    cairo_curve_to(c, 6, 18, 10, 19, 13, 19);
    cairo_stroke(c);
}

static void several(cairo_t* c)
{
    /* Sets its own colour, since save() is called for it with glyphColour 0. The filled box comes
       last and covers the outline behind it. */
    rgb(c, kWhite, 1);
    box(c, 10, 4, 16, 16, 0);
    box(c, 6, 8, 16, 16, 0);
    box(c, 2, 12, 16, 16, 1);
}

/* Draws one icon on a transparent square of size pixels and writes it as folder/id.png. Returns 1
   on success, or 0 after a message on stderr. With glyphColour 0 the colour argument is ignored
   and draw must set its own. */
static int save(const char* folder, int id, int size, void (*draw)(cairo_t*), int glyphColour, unsigned colour)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* c = cairo_create(s);
    /* Every drawing uses 32 x 32 units; size 72 scales them by 2.25. */
    cairo_scale(c, size / 32.0, size / 32.0);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    /* The width is in scaled units too: 1.8 becomes about 4 pixels at size 72, while 2.0 stays 2
       pixels at size 32. */
    cairo_set_line_width(c, size >= 64 ? 1.8 : 2.0);
    if (glyphColour)
        rgb(c, colour, 1);
    draw(c);
    char path[512];
    snprintf(path, sizeof path, "%s/%d.png", folder, id);
    /* Cairo reports a failed surface creation through an error object instead of null, so that
       failure also shows up in this status. */
    const int ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(c);
    cairo_surface_destroy(s);
    if (!ok)
        fprintf(stderr, "cannot write %s\n", path);
    return ok;
}

int main(int argc, char** argv)
{
    static const char usage[] = "Usage: make_lumeno_icons ICON_FOLDER\n"
                                "Draws the Lumeno page's icons (30101-30114, 30120-30175) into ICON_FOLDER\n"
                                "(resources/icons).\n";
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    /* The count is tested first, so argv[1] is read only when it exists. Any other argument
       starting with a dash is taken for an unknown option and ends with exit code 2. */
    if (argc != 2 || argv[1][0] == '-') {
        fputs(usage, stderr);
        return 2;
    }
    const char* out = argv[1];
    int ok = 1;
    /* The order gives the numbers from 30101 on: b_course at index 8 is 30109 and r_cut at 9 is
       30110. The loop's count of 14 must match the table. */
    void (*buttons[])(cairo_t*) = {b_front, b_forward, b_backward, b_back,      b_reset,      b_above,       b_below,
                                   b_point, b_course,  r_cut,      r_structure, r_renovation, r_combination, r_move};
    for (int i = 0; i < 14; ++i)
        ok &= save(out, 30101 + i, 32, buttons[i], 0, 0);
    /* Each glyph is drawn twice, in grey at 32 pixels and in white at 72. */
    for (int g = 0; g < 25; ++g) {
        ok &= save(out, 30120 + g, 32, kGlyphs[g], 1, kGrey);
        ok &= save(out, 30150 + g, 72, kGlyphs[g], 1, kWhite);
    }
    ok &= save(out, 30175, 72, several, 0, 0);
    /* The &= keeps any failure without stopping the loops, so the remaining icons are still
       written and the exit code is 1. */
    return ok ? 0 : 1;
}
