/*
 * Builds small DXF texts and runs the import dialog through the host's script. RunDialog queues
 * the steps before it builds the dialog and calls Invoke; steps made with Check then find the
 * running dialog through LiveDialog, on the host's modal stack. The item readers and drawing
 * helpers ask the dialog for its state at the moment of the call, so they give what stands between
 * two steps. The script belongs to the host and not to one run, so RunDialog empties it before
 * returning.
 */
#include "DialogRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/Host.h"
#include "trv/PreviewProjection.h"

namespace kxvtest {

std::string DxfPoint(const std::string& layer, double x, double y, double z)
{
    return "  0\nPOINT\n  8\n" + layer + "\n 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n 30\n" +
           std::to_string(z) + "\n";
}

namespace {

std::string Num(double v) { return std::to_string(v); }

}  // namespace

std::string DxfInsert(const std::string& layer, double x, double y, double z)
{
    return "  0\nINSERT\n  8\n" + layer + "\n  2\nCROSS\n 10\n" + Num(x) + "\n 20\n" + Num(y) + "\n 30\n" + Num(z) +
           "\n";
}

std::string DxfLine(const std::string& layer, double x1, double y1, double z1, double x2, double y2, double z2)
{
    return "  0\nLINE\n  8\n" + layer + "\n 10\n" + Num(x1) + "\n 20\n" + Num(y1) + "\n 30\n" + Num(z1) + "\n 11\n" +
           Num(x2) + "\n 21\n" + Num(y2) + "\n 31\n" + Num(z2) + "\n";
}

std::string DxfPolyline(const std::string& layer, double elevation, const std::vector<std::pair<double, double>>& xy)
{
    // Group 90 must equal the number of vertex pairs that follow. Flag 0 in group 70 leaves the
    // polyline open, and group 38 gives all vertices their one height.
    std::string text = "  0\nLWPOLYLINE\n  8\n" + layer + "\n 90\n" + std::to_string(xy.size()) + "\n 70\n0\n 38\n" +
                       Num(elevation) + "\n";
    for (const auto& [x, y] : xy)
        text += " 10\n" + Num(x) + "\n 20\n" + Num(y) + "\n";
    return text;
}

std::string DxfSurvey(const std::string& entities)
{
    // The entities must end with a line break, as the builders above leave them, or the ENDSEC
    // pair would run into the last value.
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

void BootForDialog()
{
    HostApp::Config config;
    config.resourcesDir = KXV_RESOURCES_DIR;
    HostApp::Boot(HostApp::AddOnEntries{}, config);
}

std::string DialogSurvey(const std::string& name) { return std::string(KXV_TEST_DATA_DIR) + "/trv/dialog/" + name; }

Trv::TerrivoDialog& LiveDialog()
{
    // The empty test comes first because back() on an empty stack is undefined. A different dialog
    // on top makes the cast null, so both cases reach the throw.
    auto* dialog =
        DG::Host::ModalStack().empty() ? nullptr : dynamic_cast<Trv::TerrivoDialog*>(DG::Host::ModalStack().back());
    if (dialog == nullptr)
        throw std::runtime_error("no import dialog runs");
    return *dialog;
}

DG::Host::Action Check(std::function<void(Trv::TerrivoDialog&)> check)
{
    // The dialog is looked up when the step runs, since none exists yet while the script is being
    // put together.
    return DG::Host::Call([check] { check(LiveDialog()); });
}

bool RunDialog(Trv::Store& store, const std::string& path, std::vector<DG::Host::Action> steps)
{
    DG::Host::Script(std::move(steps));
    Trv::TerrivoDialog dialog(store, path);
    // A failed expectation is recorded and the run goes on; the ASSERT forms cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(dialog.IsValid()) << dialog.LoadError();
    const bool accepted = dialog.Invoke();
    // Steps left over mean the dialog closed earlier than the script expected. Clearing them keeps
    // them out of the next run.
    EXPECT_EQ(DG::Host::ScriptLeft(), 0u);
    DG::Host::ClearScript();
    return accepted;
}

std::string MessageOf(const Trv::TerrivoDialog& dialog) { return dialog.Message().ToUtf8(); }

std::string ItemText(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr ? s->text.ToUtf8() : std::string();
}

bool ItemEnabled(Trv::TerrivoDialog& dialog, short item)
{
    // A missing item reads as disabled, so expecting false also passes for an item that does not
    // exist.
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->enabled;
}

bool ItemVisible(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->visible;
}

bool ItemChecked(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->checked;
}

std::string Cell(Trv::TerrivoDialog& dialog, short row, short field)
{
    return DG::ListBox(dialog, Trv::TerrivoDialog::kLayerList).GetTabItemText(row, field).ToUtf8();
}

std::vector<std::string> ListedNames(Trv::TerrivoDialog& dialog)
{
    std::vector<std::string> names;
    const short rows = DG::ListBox(dialog, Trv::TerrivoDialog::kLayerList).GetItemCount();
    // List rows count from 1, and the name is in field 3.
    for (short r = 1; r <= rows; ++r)
        names.push_back(Cell(dialog, r, 3));
    return names;
}

std::vector<std::string> DrawnTexts(Trv::TerrivoDialog& dialog, short item)
{
    std::vector<std::string> texts;
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(dialog, item);
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
        texts.push_back(op->text);
    return texts;
}

std::string Picture(Trv::TerrivoDialog& dialog, short item)
{
    std::ostringstream out;
    // Nine significant digits: 12.34567891 and 12.34567892 both print as 12.3456789, so smaller
    // differences do not make two pictures unequal.
    out.precision(9);
    auto colour = [&out](const Gfx::Color& c) {
        out << ' ' << static_cast<int>(c.GetRed()) << ',' << static_cast<int>(c.GetGreen()) << ','
            << static_cast<int>(c.GetBlue()) << ',' << static_cast<int>(c.GetAlpha());
    };
    const NewDisplay::NativeContext ctx = DG::Host::DrawUserItem(dialog, item);
    for (const NewDisplay::Op& op : ctx.Records()) {
        out << static_cast<int>(op.kind) << ' ' << op.text << ' ' << op.iconId;
        colour(op.color);
        colour(op.fill.GetStartColor());
        colour(op.fill.GetEndColor());
        for (double v : op.v)
            out << ' ' << v;
        out << '\n';
    }
    return out.str();
}

std::vector<std::string> MessageBarLines(Trv::TerrivoDialog& dialog)
{
    return DrawnTexts(dialog, Trv::TerrivoDialog::kMessageBar);
}

Pixel TopPixel(Trv::TerrivoDialog& dialog, double x, double y)
{
    const DG::Rect r = dialog.FindItem(Trv::TerrivoDialog::kTopView)->rect;
    // The mapping is made from the present scene, view and item size, so a pixel has to be asked
    // for again once one of them changes.
    Trv::DialogArt::TopMapping m;
    EXPECT_TRUE(Trv::DialogArt::MakeTopMapping(dialog.Scene(), dialog.View(), r.GetWidth(), r.GetHeight(), m));
    // Rounds to the nearest pixel, 10.6 to 11, where a bare cast would cut it to 10.
    return {static_cast<short>(std::lround(m.X(x))), static_cast<short>(std::lround(m.Y(y)))};
}

}  // namespace kxvtest
