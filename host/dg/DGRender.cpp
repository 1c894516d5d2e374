// Pictures of panels: native items drawn plainly, user items by their
// observers' own drawing, tab controls with their selected page.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "dg/DGHost.h"
#include "gfx/Raster.h"

namespace DG::Host {

namespace Internal {
// Draws the item and hands back its context by reference; DrawItem paints that at once and keeps
// nothing of it.
const NewDisplay::NativeContext& DrawUserItemAt(Panel& panel, short item, NewDisplay::Point origin);
}

namespace {

// Colours fills this by position, so a new or moved member needs the same change in both of its
// lists.
struct Palette {
    Gfx::Color back, face, border, text, dimText, field, selection, accent;
};

// Asked once per Render and handed down to the drawing functions, so one picture keeps to one set
// of colours.
Palette Colours()
{
    if (DarkMode())
        return {{0x2B, 0x2B, 0x2B}, {0x4A, 0x4A, 0x4A}, {0x60, 0x60, 0x60}, {0xE6, 0xE6, 0xE6},
                {0x80, 0x80, 0x80}, {0x1E, 0x1E, 0x1E}, {0x2F, 0x5A, 0x9E}, {0x4C, 0x8D, 0xF6}};
    return {{0xEC, 0xEC, 0xEC}, {0xFF, 0xFF, 0xFF}, {0xB4, 0xB4, 0xB4}, {0x1E, 0x1E, 0x1E},
            {0x9A, 0x9A, 0x9A}, {0xFF, 0xFF, 0xFF}, {0xC6, 0xDA, 0xF7}, {0x2F, 0x6F, 0xE0}};
}

// ox and oy place the panel's own origin on the canvas: 0, 0 for the rendered panel, the tab
// control's top left for a tab page. An item at left 10 on a page whose control starts at 20 lands
// at 30.
Gfx::Box BoxOf(const Rect& r, double ox, double oy)
{
    return Gfx::Box{ox + r.GetLeft(), oy + r.GetTop(), ox + r.GetRight(), oy + r.GetBottom()};
}

// Draws one line without wrapping or shortening it. leftPad counts only for left-aligned text;
// centred text ignores it and right-aligned text ends 2 before the box's edge.
void Label(Gfx::Canvas& canvas, const GS::UniString& text, const TE::Font& font, const Gfx::Box& box,
           const Gfx::Color& colour, int align /* 0 left, 1 centre, 2 right */, double leftPad = 0.0)
{
    const std::string utf8 = text.ToUtf8();
    const double w = TE::textEngine.GetTextWidthUtf8(utf8, font);
    const double cap = font.GetFontFamily().GetCapISize(font.GetSize());
    double x = box.left + leftPad;
    if (align == 1)
        x = (box.left + box.right - w) / 2;
    else if (align == 2)
        x = box.right - w - 2;
    // Centres the capitals, not the full line height: in a box from 0 to 20 with capitals 10 high
    // the baseline is 15, leaving 5 above and below.
    const double baseline = (box.top + box.bottom + cap) / 2;
    canvas.Text(utf8, font, x, baseline, colour, box);
}

// A static text's lines as the dialog manager breaks them: at each line feed,
// and between words where a line would grow wider than `width`.
std::vector<std::string> StaticTextLines(const std::string& utf8, const TE::Font& font, double width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets an empty text give one empty line and a closing line feed give an empty last
    // line: "a\n" yields "a" and "".
    while (start <= utf8.size()) {
        // find returns npos when nothing is left, and min turns that into the end of the text.
        // Searching bytes is sound here, as a line feed or space never occurs inside a longer
        // UTF-8 sequence.
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        std::string line;
        size_t at = start;
        while (at < end) {
            const size_t space = std::min(utf8.find(' ', at), end);
            const std::string word = utf8.substr(at, space - at);
            const std::string joined = line.empty() ? word : line + " " + word;
            // The test for an empty line keeps a single word wider than the field whole on a line
            // of its own; without it an empty line would be pushed before that word.
            if (!line.empty() && TE::textEngine.GetTextWidthUtf8(joined, font) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
            // Steps over the space; after the last word this passes end and so closes the loop.
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The text shortened with "…" to fit `width`, at the end (4096) or in the
// middle (8192) as the list field asks; other fields are only clipped.
GS::UniString Truncated(const GS::UniString& text, const TE::Font& font, double width, short truncation)
{
    if (truncation != 4096 && truncation != 8192)
        return text;
    const std::u16string units = text.Units();
    auto wide = [&](const std::u16string& s) {
        return TE::textEngine.GetTextWidthUtf8(GS::UniString(s).ToUtf8(), font);
    };
    // Text that fits is returned untouched, so the ellipsis appears only where something was cut.
    if (wide(units) <= width)
        return text;
    // Tries the longest remainder first, so the first candidate that fits keeps the most text.
    // Five units start with four kept and go down to none, which is the ellipsis alone.
    for (std::size_t keep = units.size(); keep-- > 0;) {
        std::u16string candidate;
        if (truncation == 4096) {
            candidate = units.substr(0, keep) + u"\u2026";
        } else {
            // An odd unit goes to the front: with keep 5, "abcdefgh" becomes "abc…gh".
            const std::size_t head = (keep + 1) / 2;
            candidate = units.substr(0, head) + u"\u2026" + units.substr(units.size() - (keep - head));
        }
        if (wide(candidate) <= width)
            return GS::UniString(candidate);
    }
    // Reached when not even the ellipsis fits, as in a very narrow field or one whose width is
    // negative after padding.
    return GS::UniString(u"\u2026");
}

// Icon 0 means none. The picture comes from the panel's icon module, which may differ from the
// module holding its resource.
void DrawIconIn(Gfx::Canvas& canvas, const Panel& panel, short icon, const Gfx::Box& box, bool enabled)
{
    if (icon != 0)
        canvas.Image(Icon(panel.GetIconModule(), icon).File(), box, enabled ? 1.0 : 0.45);
}

// Works downwards with y as the running top edge: frame, then header, then as many rows as fit.
void DrawList(Gfx::Canvas& canvas, const Panel& panel, const Detail::ItemState& s, const Gfx::Box& b, const Palette& c)
{
    canvas.FillBox(b, c.field);
    canvas.StrokeBox(b, c.border);
    const TE::Font font = GetFont(0, 0);
    double y = b.top + 1;
    const auto& list = s.list;
    if (list.hasHeader) {
        const double h = list.headerHeight > 0 ? list.headerHeight : 20;
        canvas.FillBox(Gfx::Box{b.left + 1, y, b.right - 1, y + h}, c.face);
        double x = b.left + 1;
        for (const Detail::HeaderItem& item : list.header) {
            // Header cells are laid end to end by their own sizes, while row cells below use the
            // begin and end of the tab fields. The two sets must agree for titles to stand over
            // their columns.
            const Gfx::Box cell{x, y, x + item.size, y + h};
            DrawIconIn(canvas, panel, item.icon, Gfx::Box{x + 3, y + 2, x + 19, y + 18}, true);
            Label(canvas, item.text, GetFont(4, 16), cell, c.text, item.justification == 256 ? 1 : 0,
                  item.icon != 0 ? 22 : 4);
            if (item.arrow != 0) {
                // The sort arrow at the cell's right: up or down.
                const double ax = x + item.size - 10;
                const double ay = y + h / 2;
                // y grows downwards, so d = -1 puts the tip at ay - 2 and the arrow points up; any
                // other non-zero arrow value points down.
                const double d = item.arrow == 1 ? -1.0 : 1.0;
                canvas.Line(ax - 4, ay - 2 * d, ax, ay + 2 * d, c.text, 1.5);
                canvas.Line(ax, ay + 2 * d, ax + 4, ay - 2 * d, c.text, 1.5);
            }
            canvas.Line(x + item.size, y, x + item.size, y + h, c.border);
            x += item.size;
        }
        y += h;
    }
    // A list whose drawing is held shows no rows until it is let go, as on a Mac.
    if (list.drawDisabled > 0)
        return;
    const double rowHeight = list.rowHeight > 0 ? list.rowHeight : 16;
    // r counts rows from 1, as scroll and selected do. A scroll below 1 starts at the first row,
    // and one past the end draws no rows.
    for (std::size_t r = static_cast<std::size_t>(std::max<short>(1, list.scroll)); r <= list.rows.size(); ++r) {
        // Only whole rows are drawn. In a box 100 high without a header, rows of 16 start at 1, 17
        // and so on to 81, which ends at 97; a seventh would end at 113 and is left out.
        if (y + rowHeight > b.bottom)
            break;
        const Detail::ListRow& row = list.rows[r - 1];
        const Gfx::Box rowBox{b.left + 1, y, b.right - 1, y + rowHeight};
        // The selection covers the row's own background, but the text keeps its cell or row
        // colour.
        if (static_cast<short>(r) == list.selected)
            canvas.FillBox(rowBox, c.selection);
        else if (row.background)
            canvas.FillBox(rowBox, *row.background);
        // Stops at the shorter of the two lists, so a cell without a tab field is not drawn.
        for (std::size_t f = 0; f < row.cells.size() && f < list.fields.size(); ++f) {
            const Detail::TabField& field = list.fields[f];
            const Detail::ListCell& cell = row.cells[f];
            const Gfx::Box cellBox{b.left + 1 + field.begin, y, b.left + 1 + field.end, y + rowHeight};
            // The nearest colour wins: the cell's, then the row's, then the palette's text colour.
            const Gfx::Color colour = cell.color ? *cell.color : row.color ? *row.color : c.text;
            if (cell.icon != 0) {
                const double side = std::min(16.0, rowHeight - 2);
                DrawIconIn(canvas, panel, cell.icon,
                           Gfx::Box{cellBox.left + 2, y + (rowHeight - side) / 2, cellBox.left + 2 + side,
                                    y + (rowHeight + side) / 2},
                           cell.iconEnabled);
            }
            const int align = field.justification == 256 ? 1 : field.justification == 512 ? 2 : 0;
            // With an icon the text starts at 20: 2 before the icon, up to 16 for it and 2 after.
            const double pad = cell.icon != 0 ? 20 : 3;
            // The 2 taken off matches the gap Label leaves at the right. A field 100 wide with an
            // icon leaves 100 - 20 - 2 = 78 for the text.
            Label(canvas, Truncated(cell.text, font, cellBox.right - cellBox.left - pad - 2, field.truncation), font,
                  cellBox, colour, align, pad);
        }
        y += rowHeight;
    }
}

// Declared ahead because DrawPanelItems and DrawItem call each other: a tab control draws its
// page's items.
void DrawItem(Gfx::Canvas& canvas, Panel& panel, const Detail::ItemState& s, double ox, double oy, const Palette& c);

void DrawPanelItems(Gfx::Canvas& canvas, Panel& panel, double ox, double oy, const Palette& c)
{
    // Item numbers may change while drawing (user items drawing nothing
    // else); take the numbers first.
    std::vector<short> numbers;
    // The map is ordered by number, so higher numbers are painted later and cover lower ones where
    // they overlap.
    for (const auto& entry : panel.Items())
        numbers.push_back(entry.first);
    for (short n : numbers) {
        // Drawing a user item runs its observers' code, which may close the panel or remove items.
        // Hence the panel is checked and each item looked up afresh before use.
        if (!Detail::IsAlive(&panel))
            return;
        const Detail::ItemState* s = panel.FindItem(n);
        if (s != nullptr && s->visible)
            DrawItem(canvas, panel, *s, ox, oy, c);
    }
}

// s refers into the panel's item map, which a user item's drawing may change, so nothing of s is
// read after that call.
void DrawItem(Gfx::Canvas& canvas, Panel& panel, const Detail::ItemState& s, double ox, double oy, const Palette& c)
{
    const Gfx::Box b = BoxOf(s.rect, ox, oy);
    // Asks the panel that owns the item; for an item on a tab page that is the page, not the
    // dialog around it.
    const bool enabled = s.enabled && !panel.ItemsDisabled();
    const Gfx::Color text = enabled ? c.text : c.dimText;
    const TE::Font font = GetFont(s.small ? 4 : 0, 0);
    switch (s.kind) {
    case ItemKind::Button:
    case ItemKind::IconButton:
    case ItemKind::PushCheck:
    case ItemKind::PushRadio: {
        const bool on = (s.kind == ItemKind::PushCheck || s.kind == ItemKind::PushRadio) && s.checked;
        canvas.FillBox(b, on ? c.selection : c.face, 5);
        canvas.StrokeBox(b, c.border, 1, 5);
        // Stays 0 when there is no icon, and the Label call below relies on that to tell the two
        // cases apart.
        double pad = 0;
        if (s.icon != 0) {
            // Leaves 2 above and below and stops at 24: a button 22 high gets an icon of 18.
            // Without text the icon is centred, otherwise it stands 6 from the left.
            const double side = std::min(b.bottom - b.top - 4, 24.0);
            const double left = s.text.IsEmpty() ? (b.left + b.right - side) / 2 : b.left + 6;
            DrawIconIn(canvas, panel, s.icon,
                       Gfx::Box{left, (b.top + b.bottom - side) / 2, left + side, (b.top + b.bottom + side) / 2},
                       enabled);
            // 6 before the icon and 4 after it.
            pad = side + 10;
        }
        // Text is centred unless alignment is 1 or an icon takes the left side.
        Label(canvas, s.text, font, b, text, s.alignment == 1 || pad > 0 ? 0 : 1, pad > 0 ? pad : 8);
        break;
    }
    case ItemKind::CheckBox:
    case ItemKind::RadioButton: {
        const double top = (b.top + b.bottom - 14) / 2;
        const Gfx::Box mark{b.left, top, b.left + 14, top + 14};
        // 7 is half of the 14 wide mark, which makes the radio button round.
        const double radius = s.kind == ItemKind::RadioButton ? 7 : 3;
        canvas.FillBox(mark, s.checked ? c.accent : c.face, radius);
        canvas.StrokeBox(mark, c.border, 1, radius);
        if (s.checked && s.kind == ItemKind::CheckBox) {
            canvas.Line(mark.left + 3, mark.top + 7, mark.left + 6, mark.top + 10, c.face, 2);
            canvas.Line(mark.left + 6, mark.top + 10, mark.left + 11, mark.top + 4, c.face, 2);
        } else if (s.checked) {
            canvas.FillBox(Gfx::Box{mark.left + 4, mark.top + 4, mark.left + 10, mark.top + 10}, c.face, 3);
        }
        Label(canvas, s.text, font, Gfx::Box{b.left + 20, b.top, b.right, b.bottom}, text, 0);
        break;
    }
    case ItemKind::TextEdit:
    case ItemKind::RealEdit:
        canvas.FillBox(b, c.field);
        canvas.StrokeBox(b, c.border);
        // Text, when present, takes precedence over the value. With empty text a value of 1.5
        // shows as "1.500", right-aligned.
        if (s.kind == ItemKind::RealEdit && s.text.IsEmpty()) {
            // A number edit shows its value, to the millimetre.
            char number[32];
            std::snprintf(number, sizeof number, "%.3f", s.value);
            Label(canvas, GS::UniString(number), font, b, text, 2, 4);
        } else {
            Label(canvas, s.text, font, b, text, s.kind == ItemKind::RealEdit ? 2 : 0, 4);
        }
        break;
    case ItemKind::LeftText:
    case ItemKind::CenterText:
    case ItemKind::RightText: {
        const double cap = font.GetFontFamily().GetCapISize(font.GetSize());
        const double lineHeight = s.small ? 14 : 16;
        double baseline = b.top + cap + (s.small ? 3 : 4);
        // The same formula as in Label, with the normal font's capitals even for small text, so
        // caption and field line up when their boxes share top and height.
        if (s.vCenter)  // a caption beside a field shares the field's baseline, whatever its size
            baseline = (b.top + b.bottom + GetFont(0, 0).GetFontFamily().GetCapISize(GetFont(0, 0).GetSize())) / 2;
        for (const std::string& line : StaticTextLines(s.text.ToUtf8(), font, b.right - b.left)) {
            const double w = TE::textEngine.GetTextWidthUtf8(line, font);
            // Each line is aligned by its own width, so centred lines of different lengths start
            // at different places.
            const double x = s.kind == ItemKind::CenterText  ? (b.left + b.right - w) / 2
                             : s.kind == ItemKind::RightText ? b.right - w
                                                             : b.left;
            canvas.Text(line, font, x, baseline, text, b);
            baseline += lineHeight;
        }
        break;
    }
    case ItemKind::GroupBox:
        // The title strip is 16 high and the frame's top edge runs through its middle, at 8.
        canvas.StrokeBox(Gfx::Box{b.left, b.top + 8, b.right, b.bottom}, c.border, 1, 4);
        Label(canvas, s.text, GetFont(4, 16), Gfx::Box{b.left + 8, b.top, b.right, b.top + 16}, text, 0);
        break;
    case ItemKind::Separator:
        // The longer side gives the direction; a square counts as horizontal.
        if (b.right - b.left >= b.bottom - b.top)
            canvas.Line(b.left, (b.top + b.bottom) / 2, b.right, (b.top + b.bottom) / 2, c.border);
        else
            canvas.Line((b.left + b.right) / 2, b.top, (b.left + b.right) / 2, b.bottom, c.border);
        break;
    case ItemKind::IconItem:
        DrawIconIn(canvas, panel, s.icon, b, enabled);
        break;
    case ItemKind::UserItem:
        // The origin is the item's place on the canvas, so it already includes the offset of a
        // surrounding tab page.
        canvas.Paint(Internal::DrawUserItemAt(panel, s.number, NewDisplay::Point{b.left, b.top}), b);
        break;
    case ItemKind::ListBox:
        DrawList(canvas, panel, s, b, c);
        break;
    case ItemKind::PopUp: {
        canvas.FillBox(b, c.face, 5);
        canvas.StrokeBox(b, c.border, 1, 5);
        // popUpSelected counts from 1. With 0 or a number past the end the box is drawn with its
        // arrow but no text.
        if (s.popUpSelected >= 1 && static_cast<std::size_t>(s.popUpSelected) <= s.popUp.size()) {
            const Detail::PopUpEntry& e = s.popUp[s.popUpSelected - 1];
            double pad = 8;
            if (e.icon != 0) {
                DrawIconIn(canvas, panel, e.icon, Gfx::Box{b.left + 4, b.top + 2, b.left + 20, b.top + 18}, enabled);
                pad = 24;
            }
            // The 18 kept free at the right hold the arrow, which spans from 14 to 6 before the
            // edge.
            Label(canvas, e.text, font, Gfx::Box{b.left, b.top, b.right - 18, b.bottom}, text, 0, pad);
        }
        const double mx = b.right - 10;
        const double my = (b.top + b.bottom) / 2;
        canvas.Line(mx - 4, my - 2, mx, my + 2, text, 1.5);
        canvas.Line(mx, my + 2, mx + 4, my - 2, text, 1.5);
        break;
    }
    case ItemKind::Slider: {
        const double my = (b.top + b.bottom) / 2;
        canvas.Line(b.left + 6, my, b.right - 6, my, c.border, 3);
        // An empty or reversed range puts the knob at the start instead of dividing by zero.
        const double span = s.max > s.min ? (s.value - s.min) / (s.max - s.min) : 0.0;
        // The track is inset by 6, half the knob, so the knob stays inside the box at both ends.
        // With width 112, range 0 to 100 and value 25, its centre is 6 + 0.25 * 100 = 31 from the
        // left.
        const double kx = b.left + 6 + span * (b.right - b.left - 12);
        canvas.FillBox(Gfx::Box{kx - 6, my - 6, kx + 6, my + 6}, enabled ? c.accent : c.dimText, 6);
        break;
    }
    case ItemKind::TabControl: {
        // tabSelected counts from 1, with 0 for none. Only the selected page is drawn, its items
        // placed from the control's top left corner; a null page draws nothing.
        if (s.tabSelected >= 1 && static_cast<std::size_t>(s.tabSelected) <= s.tabPages.size()) {
            if (Panel* page = s.tabPages[s.tabSelected - 1])
                DrawPanelItems(canvas, *page, b.left, b.top, c);
        }
        break;
    }
    }
}

}  // namespace

// Must run on the main thread, and runs the observers of visible user items while drawing. The
// caller owns the canvas.
std::unique_ptr<Gfx::Canvas> Render(Panel& panel)
{
    CheckMainThread("DG::Host::Render");
    short w = panel.DesignWidth();
    short h = panel.DesignHeight();
    // Dialogs and tab pages report their present size, which may differ from the design size in
    // the resource; other panels fall back to the design size.
    if (auto* dialog = dynamic_cast<Dialog*>(&panel)) {
        w = dialog->GetClientWidth();
        h = dialog->GetClientHeight();
    } else if (auto* page = dynamic_cast<TabPage*>(&panel)) {
        w = page->GetRect().GetWidth();
        h = page->GetRect().GetHeight();
    }
    const Palette c = Colours();
    // A rect whose bottom lies above its top reports a negative height, hence abs.
    auto canvas = std::make_unique<Gfx::Canvas>(w, std::abs(h), c.back);
    DrawPanelItems(*canvas, panel, 0, 0, c);
    return canvas;
}

// Draws the panel afresh on each call; the result is that of writing the file.
bool RenderPng(Panel& panel, const std::string& path, std::string& error)
{
    return Render(panel)->WritePng(path, error);
}

}  // namespace DG::Host
