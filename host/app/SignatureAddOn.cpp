/*
 * Plays a second add-on that owns one palette and hangs its commands in the main menu. Loading
 * only adds menu items; the palette is made by the first use of the show/hide command, and later
 * uses toggle it. Unloading and a restart both drop the palette, so the next command builds a new
 * one.
 */
#include "app/SignatureAddOn.h"

#include <memory>

#include "app/Restart.h"
#include "gs/ResModule.h"
#include "macos/MainMenu.h"

namespace HostApp {

namespace {

// The GUID under which the signature add-on registers its palette.
const char* const kPaletteGuid = "3F1C9A52-7D4E-4B8A-9E21-5C0D6A7B8E93";

// Members are destroyed in reverse order, so the pop-up goes before the palette it was built on.
// The explicit resets below keep the same order.
struct AddOn {
    std::unique_ptr<DG::Palette> palette;
    std::unique_ptr<DG::PopUp> stamps;
};

// The loaded add-on's palette; its menus live in the main menu. Never
// destroyed: the dialog manager's registry may be gone at exit.
AddOn& TheAddOn()
{
    static AddOn* addOn = new AddOn;
    return *addOn;
}

// A new process finds the add-on not loaded yet.
const bool gRestartable = AtRestart([] {
    TheAddOn().stamps.reset();
    TheAddOn().palette.reset();
});

GSResModule Resources() { return RS::OpenModule(std::string(KXV_HOST_PROGRAMS_DIR) + "/../app/skribo"); }

void TogglePalette()
{
    // The first call builds the palette, fills its pop-up, shows it and returns early; falling
    // through to the toggle would hide it again at once.
    if (!TheAddOn().palette) {
        TheAddOn().palette = std::make_unique<DG::Palette>(Resources(), 100, Resources(), GS::Guid(kPaletteGuid));
        TheAddOn().stamps = std::make_unique<DG::PopUp>(*TheAddOn().palette, 2);
        for (const char* name : {"KESTRIX Architects (round)", "Site approval", "For construction"}) {
            TheAddOn().stamps->AppendItem();
            // Item numbers start at 1, so the count after appending is the new item's own index:
            // the first name goes to item 1, the third to item 3.
            TheAddOn().stamps->SetItemText(TheAddOn().stamps->GetItemCount(), name);
        }
        TheAddOn().palette->Show();
        return;
    }
    if (TheAddOn().palette->IsVisible())
        TheAddOn().palette->Hide();
    else
        TheAddOn().palette->Show();
}

void RemoveMenu(AppMenu& menu, const std::string& title)
{
    for (auto it = menu.items.begin(); it != menu.items.end(); ++it)
        if (it->title == title) {
            // Erasing invalidates the iterator, so the function returns right away. Only the first
            // match is removed, and a title that is not found changes nothing.
            menu.items.erase(it);
            return;
        }
}

}  // namespace

void LoadSignatureAddOn(const SignatureAddOnSetup& setup)
{
    using Place = SignatureAddOnSetup::Place;
    // Stays null for the menu bar placement, which makes the submenu attach to the main menu
    // itself further down.
    std::shared_ptr<AppMenu> parent;
    if (setup.place == Place::MenuBar) {
        parent = nullptr;
    } else {
        // Reuses a KESTRIX menu that is already in the bar, so that a second one is not added
        // beside it.
        parent = MenuBarMenu("KESTRIX");
        if (!parent)
            parent = AddSubmenu(MainMenu(), "KESTRIX");
        // The levels add up: TooDeep passes through both this branch and the next, while Deep
        // stops after this one.
        if (setup.place == Place::Deep || setup.place == Place::TooDeep)
            parent = AddSubmenu(*parent, "Signatures");
        if (setup.place == Place::TooDeep)
            parent = AddSubmenu(*parent, "More");
    }
    auto skribo = AddSubmenu(parent ? *parent : MainMenu(), "Skribo");
    skribo->items.push_back({"About Skribo", true, nullptr, nullptr});
    if (setup.place != Place::NoItem)
        skribo->items.push_back({"Show/Hide Palette", setup.itemEnabled, nullptr, TogglePalette});
    skribo->items.push_back({"Stamp Settings\u2026", true, nullptr, nullptr});
}

void UnloadSignatureAddOn()
{
    // The placement is not remembered, so both possible top-level menus are removed. Taking out
    // KESTRIX drops everything below it, including items this add-on did not put there.
    RemoveMenu(MainMenu(), "Skribo");
    RemoveMenu(MainMenu(), "KESTRIX");
    TheAddOn().stamps.reset();
    TheAddOn().palette.reset();
}

// The pointer is borrowed and must not be kept across an unload or a restart, which destroy the
// palette.
DG::Palette* SignaturePalette() { return TheAddOn().palette.get(); }

GS::Guid SignaturePaletteGuid() { return GS::Guid(kPaletteGuid); }

}  // namespace HostApp
