#include "Drawn.h"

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

}  // namespace kxvtest
