#pragma once
// Shared by the tests of the dialog's drawing: themes as the host's appearance
// gives them, fixed text metrics (small plain 5.5 points per code point, small
// bold 6.6, regular 12-point 6.0; cap height 0.7 of the size), and readers of
// the recorded operations (their strokes: support/Strokes.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dg/DGHost.h"
#include "gfx/NativeContext.h"
#include "trv/PreviewScene.h"
#include "trv/ui/DialogArt.h"

namespace kxvtest {

class DrawingTest : public testing::Test {
protected:
    void SetUp() override { TE::TestHooks::SetFixedMetrics(true); }
    void TearDown() override
    {
        TE::TestHooks::SetFixedMetrics(false);
        DG::Host::SetDarkMode(false);
    }

    static Trv::DialogArt::Theme ThemeOf(bool dark);

    static std::vector<std::string> Texts(const NewDisplay::NativeContext& ctx);
    // The text op whose text is exactly text; null when there is none.
    static const NewDisplay::Op* TextOp(const NewDisplay::NativeContext& ctx, const std::string& text);
    static bool HasText(const NewDisplay::NativeContext& ctx, const std::string& text)
    {
        return TextOp(ctx, text) != nullptr;
    }
    // FillRect ops of the given size (right − left, bottom − top).
    static std::vector<const NewDisplay::Op*> Squares(const NewDisplay::NativeContext& ctx, double side);
};

// A scene from plain points: every point a single point of layer 0 unless given.
Trv::DialogArt::PreviewScene SceneOf(const std::vector<Trv::DialogArt::ScenePoint>& points);

}  // namespace kxvtest
