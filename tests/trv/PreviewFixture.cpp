/*
 * Turns recorded drawing operations into values the preview tests can compare, and supplies a
 * theme and a scene to draw with. Texts and TextOp read the text operations, Squares the filled
 * rectangles.
 */
#include "PreviewFixture.h"

#include <cmath>

#include "gs/ResModule.h"

namespace kxvtest {

Trv::DialogArt::Theme DrawingTest::ThemeOf(bool dark)
{
    // The mode must be set before CurrentTheme reads the theme; TearDown switches it back to
    // light.
    DG::Host::SetDarkMode(dark);
    const GSResModule module = RS::OpenModule(std::string(KXV_TEST_DATA_DIR) + "/shell");
    DG::Palette panel(module, 900, module, GS::Guid());
    return Trv::DialogArt::CurrentTheme(panel);
}

std::vector<std::string> DrawingTest::Texts(const NewDisplay::NativeContext& ctx)
{
    std::vector<std::string> texts;
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
        texts.push_back(op->text);
    return texts;
}

const NewDisplay::Op* DrawingTest::TextOp(const NewDisplay::NativeContext& ctx, const std::string& text)
{
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::Text))
        if (op->text == text)
            return op;
    return nullptr;
}

std::vector<const NewDisplay::Op*> DrawingTest::Squares(const NewDisplay::NativeContext& ctx, double side)
{
    std::vector<const NewDisplay::Op*> found;
    // Both sides must match to within 0.001, so a bar of the right height alone is not taken for a
    // square.
    for (const NewDisplay::Op* op : ctx.OpsOf(NewDisplay::OpKind::FillRect))
        if (std::fabs(op->v[2] - op->v[0] - side) < 1e-3 && std::fabs(op->v[3] - op->v[1] - side) < 1e-3)
            found.push_back(op);
    return found;
}

Trv::DialogArt::PreviewScene SceneOf(const std::vector<Trv::DialogArt::ScenePoint>& points)
{
    Trv::DialogArt::PreviewScene scene;
    scene.valid = true;
    scene.points = points;
    // Colours and names cover four layers, so points may use indices 0 to 3.
    scene.layerColors = {1, 3, 5, 7};
    scene.layerNames = {"A", "B", "C", "D"};
    scene.uniqueCount = static_cast<int>(points.size());
    return scene;
}

}  // namespace kxvtest
