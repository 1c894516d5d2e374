// A user item's drawing as the dialog manager keeps it between redraws: each
// redraw starts afresh, for the place it is drawn at, in the last one's memory.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "dg/DGHost.h"
#include "gfx/Raster.h"

namespace {

using kxvtest::RecordingDialog;
namespace Host = DG::Host;
using NewDisplay::NativeContext;
using NewDisplay::OpKind;

constexpr short kUser = 10;

// Draws `strokes` upright lines after the fixture's own fill.
struct Strokes : DG::UserItemObserver {
    int strokes = 0;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override
    {
        NativeContext& ctx = NewDisplay::UserItemUpdateNatPlane(ev).GetContext();
        for (int i = 0; i < strokes; ++i) {
            ctx.MoveTo(i, 0);
            ctx.LineTo(i, ev.GetClientHeight());
        }
    }
};

const double* FirstWord(const NativeContext& ctx)
{
    const double* first = nullptr;
    ctx.ForEachRecord([&](const NewDisplay::OpRef& r) {
        if (first == nullptr)
            first = r.v;
    });
    return first;
}

TEST(DgUserItemDrawing, ARedrawHoldsOnlyItsOwnDrawingInTheLastOnesMemory)
{
    RecordingDialog d;
    Strokes lines;
    d.user.Attach(lines);
    lines.strokes = 400;
    const double* memory = FirstWord(Host::DrawUserItem(d, kUser));
    ASSERT_EQ(Host::DrawUserItem(d, kUser).RecordCount(), 801u);
    Host::Render(d);  // drawn once more, at its place in the picture

    lines.strokes = 1;
    const NativeContext& again = Host::DrawUserItem(d, kUser);
    EXPECT_EQ(again.Origin(), (NewDisplay::Point{0, 0}));
    ASSERT_EQ(again.Records().size(), 3u);
    EXPECT_EQ(again.Records()[0].kind, OpKind::FillRect);
    EXPECT_EQ(again.Records()[2].kind, OpKind::LineTo);
    EXPECT_EQ(again.Records()[2].v, (std::vector<double>{0, 60}));
    EXPECT_EQ(FirstWord(again), memory);
    d.user.Detach(lines);
    EXPECT_EQ(Host::DrawUserItem(d, kUser).RecordCount(), 1u);
}

TEST(DgUserItemDrawing, AResizedItemDrawsAtItsNewSizeOnly)
{
    RecordingDialog d;
    Host::Render(d);
    d.user.SetSize(120, 30);
    const NativeContext& ctx = Host::DrawUserItem(d, kUser);
    ASSERT_EQ(ctx.Records().size(), 1u);
    EXPECT_EQ(ctx.Records()[0].v, (std::vector<double>{0, 0, 120, 30}));
    const auto canvas = Host::Render(d);
    const Gfx::Color green(0, 128, 0, 255);
    EXPECT_EQ(canvas->Pixel(290, 195), green);
    EXPECT_EQ(canvas->Pixel(340, 215), Gfx::Color(0xEC, 0xEC, 0xEC, 255));  // the old place only
}

}  // namespace
