#include "macos/ObjcRuntime.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "macos/MainMenu.h"

// Objects of the runtime; their addresses are the ids the add-on holds.
struct objc_object {
    enum Kind { ApplicationClass, Application, MenuObject, ItemObject, StringObject } kind;
    std::shared_ptr<HostApp::AppMenu> menu;  // menus, and the menu of an item
    HostApp::AppMenu* bar = nullptr;         // the main menu (not shared)
    long index = 0;                          // items
    std::string text;                        // strings
};

struct objc_selector {
    std::string name;
};

namespace {

// Objects made for answers live as long as the process, like autoreleased
// objects that a run loop never drains; selectors are unique per name.
std::deque<objc_object>& Objects()
{
    static std::deque<objc_object> objects;
    return objects;
}

std::deque<objc_selector>& Selectors()
{
    static std::deque<objc_selector> selectors;
    return selectors;
}

id Make(objc_object object)
{
    Objects().push_back(std::move(object));
    return &Objects().back();
}

HostApp::AppMenu* MenuOf(id self)
{
    if (self->kind != objc_object::MenuObject)
        return nullptr;
    return self->bar != nullptr ? self->bar : self->menu.get();
}

const HostApp::MenuEntry* EntryOf(id self)
{
    if (self->kind != objc_object::ItemObject)
        return nullptr;
    HostApp::AppMenu* menu = self->bar != nullptr ? self->bar : self->menu.get();
    if (menu == nullptr || self->index < 0 || self->index >= static_cast<long>(menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<std::size_t>(self->index)];
}

id AsId(long value) { return reinterpret_cast<id>(value); }

}  // namespace

extern "C" {

Class objc_getClass(const char* name)
{
    if (name == nullptr || std::strcmp(name, "NSApplication") != 0)
        return nullptr;
    static objc_object applicationClass{objc_object::ApplicationClass, nullptr, nullptr, 0, {}};
    return reinterpret_cast<Class>(&applicationClass);
}

SEL sel_registerName(const char* name)
{
    for (objc_selector& s : Selectors())
        if (s.name == name)
            return &s;
    Selectors().push_back({name});
    return &Selectors().back();
}

// The body of objc_msgSend. Callers reach it through a pointer cast to each
// message's type: (id, SEL) or (id, SEL, NSInteger), answering id, NSInteger,
// a C string, BOOL or nothing, all of which travel in the registers of the
// three arguments and the one result here. `argument` is read only for the
// messages that pass one; for the others it holds whatever the caller left
// there, and is cleared.
id KxvObjcMessage(id self, SEL op, NSInteger argument)
{
    if (self == nullptr || op == nullptr)
        return nullptr;
    const std::string& m = op->name;
    if (m != "itemAtIndex:" && m != "performActionForItemAtIndex:")
        argument = 0;
    switch (self->kind) {
    case objc_object::ApplicationClass:
        if (m == "sharedApplication")
            return Make({objc_object::Application, nullptr, nullptr, 0, {}});
        return nullptr;
    case objc_object::Application:
        if (m == "mainMenu")
            return Make({objc_object::MenuObject, nullptr, &HostApp::MainMenu(), 0, {}});
        return nullptr;
    case objc_object::MenuObject: {
        HostApp::AppMenu* menu = MenuOf(self);
        if (m == "numberOfItems")
            return AsId(static_cast<long>(menu->items.size()));
        if (m == "title")
            return Make({objc_object::StringObject, nullptr, nullptr, 0, menu->title});
        if (m == "itemAtIndex:") {
            if (argument < 0 || argument >= static_cast<long>(menu->items.size()))
                return nullptr;
            return Make({objc_object::ItemObject, self->menu, self->bar, argument, {}});
        }
        if (m == "performActionForItemAtIndex:") {
            if (argument >= 0 && argument < static_cast<long>(menu->items.size())) {
                HostApp::NotePerformed(*menu, argument);
                // The action is the item's own, as a copy: it may change the menus.
                const auto action = menu->items[static_cast<std::size_t>(argument)].action;
                if (action)
                    action();
            }
            return nullptr;
        }
        return nullptr;
    }
    case objc_object::ItemObject: {
        const HostApp::MenuEntry* entry = EntryOf(self);
        if (entry == nullptr)
            return nullptr;
        if (m == "title")
            return Make({objc_object::StringObject, nullptr, nullptr, 0, entry->title});
        if (m == "isEnabled")
            return AsId(entry->enabled ? YES : NO);
        if (m == "submenu")
            return entry->submenu ? Make({objc_object::MenuObject, entry->submenu, nullptr, 0, {}}) : nullptr;
        return nullptr;
    }
    case objc_object::StringObject:
        if (m == "UTF8String")
            return reinterpret_cast<id>(const_cast<char*>(self->text.c_str()));
        return nullptr;
    }
    return nullptr;
}

// objc_msgSend is the body above under the runtime's name, declared without a
// type as on a Mac (where it is assembly); the types differ on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
void objc_msgSend(void) __attribute__((alias("KxvObjcMessage")));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // extern "C"
