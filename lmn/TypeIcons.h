#pragma once
// Element types as the 25 glyphs of the Lumeno page, and the glyphs' icons in
// the stack list and on the selection card.
#include "api/ACAPinc.h"

namespace Lmn::TypeIcons {

using Glyph = int;  // 0 to 24

Glyph GlyphFor(const API_ElemType& type);
short ListIconId(Glyph glyph);  // 30120 + glyph
short CardIconId(Glyph glyph);  // 30150 + glyph
// The card's icon of a selection of several elements.
constexpr short kSeveralIconId = 30175;

}  // namespace Lmn::TypeIcons
