/* Draws logo icons of the rail's 32-point tiles (Terrivo 31100, Lumeno
 * 30100, Skribo 28100; Pavox draws its own), the Terrivo page's button icon
 * 31102 and the import dialog's file-card icons 31180 and 31181 into
 * resources/icons. Coloured tiles with white marks read on the light and the
 * dark rail alike.
 *
 *   cc scripts/make_tool_icons.c -o /tmp/make_tool_icons $(pkg-config --cflags --libs cairo) -lm
 *   /tmp/make_tool_icons resources/icons
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

typedef void (*Mark)(cairo_t*);

static void rgb(cairo_t* c, unsigned hex, double alpha)
{
    cairo_set_source_rgba(c, ((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0, alpha);
}

static void rounded(cairo_t* c, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(c, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(c, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(c);
}

/* Marks on a 128 x 128 tile, drawn in the current (white) colour. */

static void TerrainMark(cairo_t* c)
{
    /* A hill seen from the side, triangulated, with its ground line. */
    const double px[] = {22, 48, 66, 84, 106};
    const double py[] = {92, 46, 62, 36, 92};
    cairo_set_line_width(c, 7);
    cairo_move_to(c, px[0], py[0]);
    for (int i = 1; i < 5; ++i)
        cairo_line_to(c, px[i], py[i]);
    cairo_close_path(c);
    cairo_stroke(c);
    cairo_set_line_width(c, 4.5);
    cairo_move_to(c, 48, 46);
    cairo_line_to(c, 58, 92);
    cairo_line_to(c, 66, 62);
    cairo_line_to(c, 82, 92);
    cairo_line_to(c, 84, 36);
    cairo_move_to(c, 48, 46);
    cairo_line_to(c, 36, 92);
    cairo_stroke(c);
}

static void LayersMark(cairo_t* c)
{
    /* Three stacked sheets, the top one filled: draw order. */
    for (int k = 2; k >= 0; --k) {
        const double y = 44 + 18 * k;
        cairo_move_to(c, 64, y - 18);
        cairo_line_to(c, 104, y);
        cairo_line_to(c, 64, y + 18);
        cairo_line_to(c, 24, y);
        cairo_close_path(c);
        if (k == 0) {
            cairo_fill(c);
        } else {
            cairo_set_line_width(c, 7);
            cairo_stroke(c);
        }
    }
}

static void PenMark(cairo_t* c)
{
    /* A signature: a flowing stroke and the line it sits on. */
    cairo_set_line_width(c, 7);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 24, 78);
    cairo_curve_to(c, 34, 40, 50, 34, 48, 58);
    cairo_curve_to(c, 46, 80, 38, 88, 44, 74);
    cairo_curve_to(c, 52, 56, 64, 60, 64, 72);
    cairo_curve_to(c, 64, 82, 74, 58, 84, 64);
    cairo_curve_to(c, 92, 68, 96, 66, 104, 58);
    cairo_stroke(c);
    cairo_set_line_width(c, 5);
    cairo_move_to(c, 24, 98);
    cairo_line_to(c, 104, 98);
    cairo_stroke(c);
}

static void Tile(const char* folder, int id, unsigned colour, Mark mark)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%d.png", folder, id);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
    cairo_t* c = cairo_create(s);
    rounded(c, 4, 4, 120, 120, 24);
    rgb(c, colour, 1);
    cairo_fill(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    rgb(c, 0xFFFFFF, 1);
    mark(c);
    cairo_destroy(c);
    cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
}

/* The page button's icon: the triangulated hill alone, in a green that reads
 * on light and dark buttons; 40 x 40 pixels for a 20-point square. */
static void ButtonIcon(const char* folder)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/31102.png", folder);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* c = cairo_create(s);
    cairo_scale(c, 40.0 / 128.0, 40.0 / 128.0);
    cairo_translate(c, 0, 6);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    rgb(c, 0x3BA565, 1);
    cairo_scale(c, 1.12, 1.12);
    cairo_translate(c, -8, -10);
    TerrainMark(c);
    cairo_destroy(c);
    cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
}

/* The file card's icons: a survey sheet with contour lines and a spot height,
 * 80 x 80 pixels for a 40-point square; white on the loaded card's grey, mid
 * grey on the empty card of either theme. */
static void CardIcon(const char* folder, int id, unsigned colour)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%d.png", folder, id);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    cairo_t* c = cairo_create(s);
    cairo_scale(c, 2, 2);
    rgb(c, colour, 1);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(c, 1.6);
    cairo_move_to(c, 11, 8);
    cairo_line_to(c, 24, 8);
    cairo_line_to(c, 30, 14);
    cairo_line_to(c, 30, 32);
    cairo_line_to(c, 11, 32);
    cairo_close_path(c);
    cairo_stroke(c);
    cairo_move_to(c, 24, 8);
    cairo_line_to(c, 24, 14);
    cairo_line_to(c, 30, 14);
    cairo_stroke(c);
    cairo_set_line_width(c, 1.2);
    for (int k = 0; k < 3; ++k) {
        const double y = 19 + 4.2 * k;
        cairo_move_to(c, 13.5, y + 1);
        cairo_curve_to(c, 17, y - 2.5 + k * 0.5, 21, y + 2.5, 27.5, y - 1);
        cairo_stroke(c);
    }
    cairo_arc(c, 16, 13.5, 1.4, 0, 2 * M_PI);
    cairo_fill(c);
    cairo_destroy(c);
    cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
}

int main(int argc, char** argv)
{
    static const char usage[] =
        "Usage: make_tool_icons ICON_FOLDER\n"
        "Draws the rail's tool logos (31100, 30100, 28100), Terrivo's button icon 31102 and\n"
        "the import dialog's file-card icons 31180 and 31181 into ICON_FOLDER (resources/icons).\n";
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        fputs(usage, stderr);
        return 2;
    }
    struct stat folder;
    if (stat(argv[1], &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        fprintf(stderr, "make_tool_icons: the folder %s does not exist\n", argv[1]);
        return 1;
    }
    Tile(argv[1], 31100, 0x2F8F55, TerrainMark);
    Tile(argv[1], 30100, 0x5B5FC7, LayersMark);
    Tile(argv[1], 28100, 0x0F766E, PenMark);
    ButtonIcon(argv[1]);
    CardIcon(argv[1], 31180, 0xFFFFFF);
    CardIcon(argv[1], 31181, 0x8C8C8C);
    return 0;
}
