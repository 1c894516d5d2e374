/*
 * Keeps the application's menu bar as a tree of shared menus, with a log of the items performed.
 * The bar is built on the first MainMenu call, so lookups go through that function rather than the
 * state itself.
 */
#include "macos/MainMenu.h"

#include "app/Restart.h"

namespace HostApp {

namespace {

struct MenuState {
    AppMenu bar;
    std::vector<std::pair<std::string, long>> performed;
    bool built = false;
};

// The application's menu bar and what was performed from it.
MenuState gMenus;
// The empty state has built set to false, so the next MainMenu call makes a new bar.
const bool gRestartable = HostApp::AtRestart([] { gMenus = {}; });

void Build()
{
    gMenus.bar = AppMenu{"Main Menu", {}};
    const char* const tops[] = {"Archicad", "File",    "Edit",     "View",   "Design",
                                "Document", "Options", "Teamwork", "Window", "Help"};
    for (const char* title : tops) {
        auto menu = AddSubmenu(gMenus.bar, title);
        menu->items.push_back({std::string("About ") + title, true, nullptr, nullptr});
    }
    gMenus.built = true;
}

}  // namespace

AppMenu& MainMenu()
{
    if (!gMenus.built)
        Build();
    return gMenus.bar;
}

void ResetMainMenu()
{
    gMenus.performed.clear();
    // Submenus held from before belong to the old bar and are not part of the new one.
    Build();
}

std::shared_ptr<AppMenu> AddSubmenu(AppMenu& menu, const std::string& title)
{
    auto sub = std::make_shared<AppMenu>();
    sub->title = title;
    // The entry and the caller share the submenu, so the returned pointer stays good when
    // menu.items grows and moves its entries.
    menu.items.push_back({title, true, sub, nullptr});
    return sub;
}

std::shared_ptr<AppMenu> MenuBarMenu(const std::string& title)
{
    for (const MenuEntry& e : MainMenu().items)
        if (e.title == title && e.submenu)
            return e.submenu;
    return nullptr;
}

std::vector<std::pair<std::string, long>> PerformedMenuItems() { return gMenus.performed; }

void NotePerformed(const AppMenu& menu, long index) { gMenus.performed.emplace_back(menu.title, index); }

}  // namespace HostApp
