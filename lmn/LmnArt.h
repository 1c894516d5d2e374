#pragma once
// Lmn::Art: the Lumeno page's drawing kit: its theme (the suite's with four
// colours of its own), the section bars and the selection card.
#include <vector>

#include "dg/DG.h"
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gs/Array.h"
#include "gs/UniString.h"

namespace Lmn::Art {

struct Theme {
    bool dark = false;
    Gfx::Color barFill, barHover, barText, barNote;
    Gfx::Color cardFill;
    Gfx::Color emptyFill, emptyBorder, emptyTitle, emptyText;
    Gfx::Color rowTint, rowTintText;
};

struct CardContent {
    bool hasSelection = false;
    short iconId = 0;
    GS::UniString title;
    GS::UniString text;
    GS::Array<int> positions;  // stack positions to mark on the strip
    int stackCount = 0;
};

Theme CurrentTheme(const DG::Panel& panel);
void DrawSectionBar(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
                    const GS::UniString& title, const GS::UniString& note, bool open, bool hovered);
void DrawCard(NewDisplay::NativeContext& ctx, float width, float height, const Theme& theme,
              const CardContent& content);
// The strip's 36 cells: (first cell, run length) of each run of marked cells.
std::vector<std::pair<int, int>> StripMarks(const GS::Array<int>& positions, int stackCount);

}  // namespace Lmn::Art
