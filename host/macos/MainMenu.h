#pragma once
// The application's main menu as the stand-in application keeps it: menus of
// items, each with a title, an enabled state, an optional submenu and an
// action. The application object runtime (ObjcRuntime.h) reads it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace HostApp {

struct AppMenu;

struct MenuEntry {
    std::string title;  // UTF-8
    bool enabled = true;
    std::shared_ptr<AppMenu> submenu;
    std::function<void()> action;
};

struct AppMenu {
    std::string title;
    std::vector<MenuEntry> items;
};

// The menu bar: "Archicad", "File", "Edit", "View", "Design", "Document",
// "Options", "Teamwork", "Window", "Help" at start.
AppMenu& MainMenu();
void ResetMainMenu();
// A submenu titled `title` added at the end of `menu`, returned for filling.
std::shared_ptr<AppMenu> AddSubmenu(AppMenu& menu, const std::string& title);
// The top-level menu of that title, or null.
std::shared_ptr<AppMenu> MenuBarMenu(const std::string& title);
// Every item the application performed: its menu's title and its index.
std::vector<std::pair<std::string, long>> PerformedMenuItems();
void NotePerformed(const AppMenu& menu, long index);

}  // namespace HostApp
