#pragma once
// A stand-in of the maker's separate signature add-on, Skribo: it puts a
// "Skribo" submenu with "Show/Hide Palette" into the application's main menu
// and shows or hides its palette, registered with the dialog manager under
// its GUID. Scenarios place the submenu where they need it.
#include "dg/DG.h"

namespace HostApp {

struct SignatureAddOnSetup {
    enum class Place {
        MakerMenu,  // KESTRIX > Skribo
        MenuBar,    // Skribo in the menu bar
        Deep,       // KESTRIX > Signatures > Skribo
        TooDeep,    // KESTRIX > Signatures > More > Skribo
        NoItem,     // KESTRIX > Skribo without its item
    };
    Place place = Place::MakerMenu;
    bool itemEnabled = true;
};

void LoadSignatureAddOn(const SignatureAddOnSetup& setup = {});
// Removes its menus and its palette.
void UnloadSignatureAddOn();
// Its palette, null until the menu command first made it.
DG::Palette* SignaturePalette();
// The GUID its palette is registered under.
GS::Guid SignaturePaletteGuid();

}  // namespace HostApp
