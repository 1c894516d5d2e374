/*
 * Registers menus from their resources, attaches handlers and reads or changes the text and flags
 * of single items, all in the menu records of the shared host state. A menu must be registered
 * before the other calls can find it. The item calls share FindItem, which turns a menu id and a
 * 1-based item number into a record and a 0-based index. Successful changes are written to the
 * journal, while failed calls and reads of flags leave no entry.
 */
#include <string>

#include "app/HostState.h"

namespace {

// Item 0 means the whole menu and is left out of the text, which works because item numbers start
// at 1.
std::string Describe(const char* call, GSResID menu, Int32 item = 0)
{
    std::string s = std::string(call) + " " + std::to_string(menu);
    if (item != 0)
        s += " " + std::to_string(item);
    return s;
}

// The pointer leads to the stored record itself, so what callers write through it changes the
// menu.
HostApp::MenuRecord* FindMenu(GSResID id)
{
    auto& menus = HostApp::TheState().menus;
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

// The checks every item call makes: main thread, reference, injected failure,
// a registered menu with that item; then the menu and the 0-based index.
GSErrCode FindItem(const char* call, const API_MenuItemRef* ref, HostApp::MenuRecord** menu, std::size_t* index)
{
    HostApp::RequireMainThread(call);
    if (ref == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure(call))
        return err;
    *menu = FindMenu(ref->menuResID);
    // The null test must come first, as the last test reads the menu. With three texts, items 1 to
    // 3 pass and become indices 0 to 2.
    if (*menu == nullptr || ref->itemIndex < 1 || static_cast<std::size_t>(ref->itemIndex) > (*menu)->itemTexts.size())
        return APIERR_BADINDEX;
    *index = static_cast<std::size_t>(ref->itemIndex) - 1;
    return NoError;
}

}  // namespace

GSErrCode ACAPI_MenuItem_RegisterMenu(GSResID menuStrResID, GSResID promptStrResID, APIMenuCodeID menuPosCode,
                                      GSFlags menuFlags)
{
    HostApp::RequireMainThread("ACAPI_MenuItem_RegisterMenu");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_MenuItem_RegisterMenu", std::to_string(menuStrResID)))
        return err;
    HostApp::MenuRecord menu;
    menu.menuResId = menuStrResID;
    menu.promptResId = promptStrResID;
    menu.position = menuPosCode;
    menu.flags = menuFlags;
    HostApp::LoadMenuResource(menu);
    // LoadMenuResource has to run before this test: a menu left without item texts is turned down
    // and never stored.
    if (menu.itemTexts.empty())
        return APIERR_BADID;  // no such menu resource
    // Registering the same id again replaces the whole record, including texts and flags changed
    // since.
    HostApp::TheState().menus[menuStrResID] = menu;
    HostApp::AddJournal(Describe("ACAPI_MenuItem_RegisterMenu", menuStrResID) + " " + std::to_string(promptStrResID) +
                        " " + std::to_string(menuPosCode) + " " + std::to_string(menuFlags));
    return NoError;
}

GSErrCode ACAPI_MenuItem_InstallMenuHandler(GSResID menuStrResID, APIMenuCommandProc* handlerProc)
{
    HostApp::RequireMainThread("ACAPI_MenuItem_InstallMenuHandler");
    if (const GSErrCode err =
            HostApp::InjectedFailure("ACAPI_MenuItem_InstallMenuHandler", std::to_string(menuStrResID)))
        return err;
    HostApp::MenuRecord* menu = FindMenu(menuStrResID);
    if (menu == nullptr)
        return APIERR_BADID;
    // A null handler is accepted: it clears this mark and is stored as null in the handler table.
    menu->handlerInstalled = handlerProc != nullptr;
    HostApp::TheState().menuHandlers[menuStrResID] = handlerProc;
    HostApp::AddJournal(Describe("ACAPI_MenuItem_InstallMenuHandler", menuStrResID));
    return NoError;
}

GSErrCode ACAPI_MenuItem_SetMenuItemText(const API_MenuItemRef* ref, const GS::UniString& itemText)
{
    HostApp::MenuRecord* menu = nullptr;
    std::size_t index = 0;
    if (const GSErrCode err = FindItem("ACAPI_MenuItem_SetMenuItemText", ref, &menu, &index))
        return err;
    menu->itemTexts[index] = itemText;
    HostApp::AddJournal(Describe("ACAPI_MenuItem_SetMenuItemText", ref->menuResID, ref->itemIndex) + " " +
                        itemText.ToUtf8());
    return NoError;
}

GSErrCode ACAPI_MenuItem_GetMenuItemFlags(const API_MenuItemRef* ref, GSFlags* itemFlags)
{
    HostApp::MenuRecord* menu = nullptr;
    std::size_t index = 0;
    if (itemFlags == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = FindItem("ACAPI_MenuItem_GetMenuItemFlags", ref, &menu, &index))
        return err;
    *itemFlags = menu->itemFlags[index];
    return NoError;
}

GSErrCode ACAPI_MenuItem_SetMenuItemFlags(const API_MenuItemRef* ref, GSFlags* itemFlags)
{
    HostApp::MenuRecord* menu = nullptr;
    std::size_t index = 0;
    if (itemFlags == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = FindItem("ACAPI_MenuItem_SetMenuItemFlags", ref, &menu, &index))
        return err;
    // FindItem checks the index against itemTexts only, so itemFlags must be kept as long as that
    // list.
    menu->itemFlags[index] = *itemFlags;
    HostApp::AddJournal(Describe("ACAPI_MenuItem_SetMenuItemFlags", ref->menuResID, ref->itemIndex) + " " +
                        std::to_string(*itemFlags));
    return NoError;
}
