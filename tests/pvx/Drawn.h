#pragma once
// What a user reads off the drawn items of the Pavox page and dialogs: the
// texts as drawn (after shortening and wrapping) and the message's severity
// as its background and icon show it.
#include <string>
#include <vector>

#include "dg/DG.h"
#include "pvx/ui/PaletteArt.h"

namespace kxvtest {

// The texts a user item draws, in drawing order.
std::vector<std::string> DrawnTexts(DG::Panel& panel, short item);
// Those texts joined by single blanks: a wrapped message reads as one line.
std::string Drawn(DG::Panel& panel, short item);
// The severity a drawn message line shows.
Pvx::PaletteArt::Severity DrawnSeverity(DG::Panel& panel, short item);

}  // namespace kxvtest
