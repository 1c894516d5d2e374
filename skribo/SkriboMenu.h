#pragma once
// Skribo's "Show/Hide Palette" command, found in the application's main menu
// through the application object runtime: in a submenu titled "Skribo" in the
// menu bar, in one of its menus, or one level deeper.
#include <string>

namespace Skribo {

bool HasPaletteItem();
// Performs the item when it is found (also when disabled); the log text.
std::string ShowPalette();

}  // namespace Skribo
