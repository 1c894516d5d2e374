/*
 * Finds a command of another add-on by its titles in the application's menus and picks it as a
 * user would. FindItem walks from the application object to the main menu, lets FindSubmenu search
 * for the submenu, and looks for the command among its direct items. HasPaletteItem and
 * ShowPalette each run that search anew, so no menu object is kept between calls.
 */
#include "skribo/SkriboMenu.h"

#include <cstring>

#include <objc/NSObjCRuntime.h>
#include <objc/message.h>
#include <objc/runtime.h>

namespace Skribo {

namespace {

// Both titles are compared byte for byte, so another spelling, case or translation in the menu
// means not found.
constexpr const char* kSubmenuTitle = "Skribo";
constexpr const char* kItemTitle = "Show/Hide Palette";

// objc_msgSend has no type of its own: each call goes through the function
// type of its message.
template <class Fn> Fn Message() { return reinterpret_cast<Fn>(objc_msgSend); }

id Send(id target, const char* selector) { return Message<id (*)(id, SEL)>()(target, sel_registerName(selector)); }

NSInteger ItemCount(id menu) { return Message<NSInteger (*)(id, SEL)>()(menu, sel_registerName("numberOfItems")); }

id ItemAt(id menu, NSInteger index)
{
    return Message<id (*)(id, SEL, NSInteger)>()(menu, sel_registerName("itemAtIndex:"), index);
}

// The item's title as UTF-8; false when it has none.
bool TitleIs(id item, const char* title)
{
    id text = Send(item, "title");
    if (text == nullptr)
        return false;
    const char* utf8 = Message<const char* (*)(id, SEL)>()(text, sel_registerName("UTF8String"));
    return utf8 != nullptr && std::strcmp(utf8, title) == 0;
}

// Depth first: an item's submenu with that title, else (depth > 0) inside it.
id FindSubmenu(id menu, const char* title, int depth)
{
    // With depth 2 the search covers the menu bar, the menus' items and one level below, where
    // depth is 0 and it goes no deeper. The first submenu with the title wins. An empty menu
    // returns null.
    const NSInteger n = ItemCount(menu);
    for (NSInteger i = 0; i < n; ++i) {
        id item = ItemAt(menu, i);
        if (item == nullptr)
            continue;
        id submenu = Send(item, "submenu");
        if (submenu == nullptr)
            continue;
        if (TitleIs(item, title))
            return submenu;
        if (depth > 0)
            if (id found = FindSubmenu(submenu, title, depth - 1))
                return found;
    }
    return nullptr;
}

// The default values mean not found, and callers test item. Menu and index are kept as well
// because the command is performed through its menu by position.
struct Hit {
    id menu = nullptr;
    NSInteger index = -1;
    id item = nullptr;
};

Hit FindItem()
{
    Hit hit;
    Class application = objc_getClass("NSApplication");
    // Each step may yield null, as when the process has no application class or no main menu yet;
    // all of them end as not found.
    if (application == nullptr)
        return hit;
    id shared = Send(reinterpret_cast<id>(application), "sharedApplication");
    id mainMenu = shared != nullptr ? Send(shared, "mainMenu") : nullptr;
    if (mainMenu == nullptr)
        return hit;
    id skribo = FindSubmenu(mainMenu, kSubmenuTitle, 2);
    if (skribo == nullptr)
        return hit;
    const NSInteger n = ItemCount(skribo);
    for (NSInteger i = 0; i < n; ++i) {
        id item = ItemAt(skribo, i);
        if (item != nullptr && TitleIs(item, kItemTitle))
            return Hit{skribo, i, item};
    }
    return hit;
}

}  // namespace

bool HasPaletteItem() { return FindItem().item != nullptr; }

std::string ShowPalette()
{
    const Hit hit = FindItem();
    if (hit.item == nullptr)
        return "Skribo: KESTRIX > Skribo > Show/Hide Palette not found in the menus";
    // Read before the command runs, so the log tells the state in which the item was picked. It
    // does not stop the pick.
    const BOOL enabled = Message<BOOL (*)(id, SEL)>()(hit.item, sel_registerName("isEnabled"));
    Message<void (*)(id, SEL, NSInteger)>()(hit.menu, sel_registerName("performActionForItemAtIndex:"), hit.index);
    return std::string("Skribo: Show/Hide Palette picked") + (enabled ? "" : " (the item was disabled)");
}

}  // namespace Skribo
