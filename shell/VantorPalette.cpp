/*
 * Builds and runs one window, docked or floating, that holds a tab control with a page for each
 * tool plus Home and Notifications. Menu commands and host messages enter through static
 * functions, which reach the object through Ensure, or through sInstance where nothing should be
 * created. Here a change of visibility is followed by UpdateShowing, which tells the pages, and
 * then by UpdateMenus. Page switches, page height changes and host resizes lead to ApplySize,
 * which fits rail, tabs and page together and is guarded against re-entry by applyingSize. The
 * hiddenByHost flag separates a temporary hiding by the host from the user's own.
 */
#include "shell/VantorPalette.h"

#include <algorithm>

#include "core/EventLog.h"
#include "core/LegacyDetector.h"
#include "core/SteadyNs.h"
#include "shell/AboutDialog.h"
#include "shell/HomePage.h"
#include "shell/LegacyPage.h"
#include "shell/MessagesPage.h"
#include "shell/Module.h"
#include "shell/Page.h"

namespace Shell {

// Null before the first Ensure and again after Destroy, so static entry points must test it or go
// through Ensure.
VantorPalette* VantorPalette::sInstance = nullptr;

namespace {

constexpr GSFlags kCheckMark = 2;
// Show's reference window meaning "in front of every other one".
constexpr short kInFrontOfAll = -32768;
// Rail and page area add up to the floating width: 44 + 280 = 324. Change them together, since the
// constructor and ApplySize use all three side by side.
constexpr short kRailWidth = 44;
constexpr short kFloatingWidth = 324;
constexpr short kPageWidth = 280;
constexpr short kMinFloatingHeight = 294;

GS::UniString Text(const char* utf8) { return GS::UniString(utf8); }

}  // namespace

// ---- registration and menus ----------------------------------------------------

const GS::Guid& VantorPalette::PaletteGuid()
{
    static const GS::Guid guid("0AEB8D1C-7E91-4295-8797-A2761ECACDBB");
    return guid;
}

// Adds up the GUID's 32-bit words. The sum is unsigned, so an overflow simply wraps, and it is
// worked out once. Registration, the callback's filter and unregistration all use this value, so
// they agree as long as the GUID stays the same.
Int32 VantorPalette::RefId()
{
    static const Int32 refId = [] {
        UInt32 sum = 0;
        for (UInt32 word : PaletteGuid().Words())
            sum += word;
        return static_cast<Int32>(sum);
    }();
    return refId;
}

void VantorPalette::UpdateMenus()
{
    // A palette that was never built counts as hidden, so this can be called at any time without
    // creating one.
    const bool visible = sInstance != nullptr && sInstance->IsVisible();
    API_MenuItemRef item;
    item.menuResID = kSuiteMenuId;
    item.itemIndex = 1;
    ACAPI_MenuItem_SetMenuItemText(&item, Text(visible ? "Hide KESTRIX Vantor" : "Show KESTRIX Vantor"));
    API_MenuItemRef check;
    check.menuResID = kPalettesMenuId;
    check.itemIndex = 1;
    GSFlags flags = 0;
    // The flags are read first so that only the check mark bit changes: 5 becomes 7 when visible,
    // and 7 becomes 5 when hidden. If reading fails, the item is left as it was.
    if (ACAPI_MenuItem_GetMenuItemFlags(&check, &flags) == NoError) {
        flags = visible ? (flags | kCheckMark) : (flags & ~kCheckMark);
        ACAPI_MenuItem_SetMenuItemFlags(&check, &flags);
    }
}

// ---- life ------------------------------------------------------------------------

VantorPalette& VantorPalette::Ensure(bool* created)
{
    // Must be answered before the next step, because afterwards sInstance is set whether or not
    // this call built the palette.
    if (created != nullptr)
        *created = sInstance == nullptr;
    if (sInstance == nullptr)
        sInstance = new VantorPalette();
    return *sInstance;
}

void VantorPalette::Toggle()
{
    VantorPalette& p = Ensure();
    if (p.IsVisible()) {
        p.Hide();
        p.Log(Text("Menu: hidden"));
    } else {
        p.Show(kInFrontOfAll);
        p.Log(Text("Menu: shown"));
    }
    // An explicit choice by the user overrides a hiding by the host. If the flag stayed set,
    // HidePalette_End would bring back a palette the user had just hidden.
    p.hiddenByHost = false;
    p.UpdateShowing();
    UpdateMenus();
}

void VantorPalette::ShowTool(Core::ToolId tool)
{
    VantorPalette& p = Ensure();
    if (!p.IsVisible())
        p.Show(kInFrontOfAll);
    p.hiddenByHost = false;
    // Tool pages start after Home, so tool 0 is page 1 and tool 3 is page 4.
    const PageId id = static_cast<PageId>(tool + 1);
    if (p.selected != id)
        p.SelectPage(id);
    p.BringToFront();
    p.UpdateShowing();
    UpdateMenus();
}

void VantorPalette::ShowAbout() { ShowAboutDialog(); }

void VantorPalette::Destroy()
{
    delete sInstance;
    sInstance = nullptr;
    ForgetLoggedOffset();
}

// ---- construction and destruction ------------------------------------------------

VantorPalette::VantorPalette()
    : DG::Palette(ACAPI_GetOwnResModule(), ResourceId, ACAPI_GetOwnResModule(), PaletteGuid()),
      rail(*this, 1)
{
    Attach(static_cast<DG::PanelObserver&>(*this));
    rail.Attach(static_cast<DG::UserItemObserver&>(*this));

    const short h = DG::TabPage::GetOriginalHeight(ACAPI_GetOwnResModule(), HomePage::ResourceId);
    // Keeps the rectangle's top above its bottom when h is negative: h = -1 gives top -1 and
    // bottom 0 instead of the reverse.
    const DG::Rect tabRect =
        h < 0 ? DG::Rect(kRailWidth, h, kFloatingWidth, 0) : DG::Rect(kRailWidth, 0, kFloatingWidth, h);
    tabs = new DG::SimpleTab(*this, tabRect, DG::SimpleTab::NoFrame);

    railLeft = rail.GetRect().GetLeft();
    railTop = rail.GetRect().GetTop();
    tabsLeft = tabs->GetRect().GetLeft();
    tabsTop = tabs->GetRect().GetTop();
    Log(GS::UniString::Printf(Text("Layout: rail at %d,%d, page area at %d,%d"), railLeft, railTop, tabsLeft, tabsTop));

    const short before = tabs->GetTabItemCount();
    // Brings the tab control up to six items, one per page; starting with one, it appends five.
    // The break ends the loop when an append fails, since the count would then never grow.
    while (tabs->GetTabItemCount() <= 5)
        if (!tabs->AppendItem())
            break;

    // Entries of pages stay null until the loop below has filled them. ApplySize, PanelResized and
    // UpdateShowing test for that, so they can run before the pages are complete.
    BeginEventProcessing();
    EnableIdleEvent(false);

    Core::RetestLegacy();

    // Page id, tab item and tool run in step: page 0 is Home in item 1, pages 1 to 4 are tools 0
    // to 3 in items 2 to 5, and page 5 is Notifications in item 6.
    for (PageId id = 0; id < kPageCount; ++id) {
        const short tabItem = static_cast<short>(id + 1);
        if (id == kHomePage) {
            pages[id] = new HomePage(*this, *tabs, tabItem);
        } else if (id == kMessagesPage) {
            pages[id] = new MessagesPage(*this, *tabs, tabItem);
        } else {
            Module* module = ModuleFor(static_cast<Core::ToolId>(id - 1));
            // Only a starting value. It reaches LegacyPage solely when the module is paused and
            // StandaloneTool returns true; in any other case the module creates its own page.
            Core::LegacyTool standalone = Core::LegacyTool::Corvane;
            if (module->IsPaused() && module->StandaloneTool(standalone))
                pages[id] = new LegacyPage(*this, *tabs, tabItem, standalone);
            else
                pages[id] = module->CreatePage(*this, *tabs, tabItem);
        }
    }

    tabs->Show();
    tabs->SelectItem(1);
    Log(Text("Palette built: SimpleTab had ") + GS::UniString::Printf(Text("%d"), before) + Text(" items, now ") +
        GS::UniString::Printf(Text("%d"), tabs->GetTabItemCount()));
    LogTabState();

    for (int tool = 0; tool < Core::kToolCount; ++tool)
        if (ModuleFor(static_cast<Core::ToolId>(tool))->IsPaused())
            Log(Text(Core::ToolName(static_cast<Core::ToolId>(tool))) +
                Text(": paused, its standalone add-on is active"));

    // The lambda holds this object's address, so the returned handle is kept for the destructor to
    // remove it. Otherwise an appearance change could call into a deleted palette.
    appearanceHandler = DG::GetAppearanceManager().onAppearanceChanged.Add([this] { OnAppearanceChanged(); });

    // Records the starting state for PanelResized, which logs a change between docked and floating
    // only when it differs from this member.
    docked = IsDocked();
    UpdateTitle();
    ApplySize();
    UpdateShowing();
}

// Takes things down in the reverse of their building order. Event processing and the appearance
// handler stop first, then the pages go, last to first, while the tab control they were built on
// still exists, and only then the tab control itself.
VantorPalette::~VantorPalette()
{
    EndEventProcessing();
    DG::GetAppearanceManager().onAppearanceChanged.Remove(appearanceHandler);
    for (PageId id = kPageCount - 1; id >= 0; --id) {
        delete pages[id];
        pages[id] = nullptr;
    }
    delete tabs;
    tabs = nullptr;
    rail.Detach(static_cast<DG::UserItemObserver&>(*this));
    Detach(static_cast<DG::PanelObserver&>(*this));
}

// ---- page host -------------------------------------------------------------------------

void VantorPalette::Log(const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    Core::WriteEventLog("Palette: " + utf8);
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    DBPrintf("KESTRIX Vantor: %s\n", utf8.c_str());
}

void VantorPalette::PageHeightChanged()
{
    // The height is compared around ApplySize so that a request that changes nothing, as when
    // docked, leaves no log line.
    const short before = GetClientHeight();
    ApplySize();
    if (GetClientHeight() != before)
        Log(GS::UniString::Printf(Text("Height: %d pt"), GetClientHeight()));
}

void VantorPalette::OpenTool(Core::ToolId tool)
{
    const PageId id = static_cast<PageId>(tool + 1);
    if (selected != id)
        SelectPage(id);
}

void VantorPalette::OpenAbout() { ShowAbout(); }

// ---- pages --------------------------------------------------------------------------------

GS::UniString VantorPalette::PageName(PageId id) const
{
    if (id == kHomePage)
        return Text("Home");
    if (id == kMessagesPage)
        return Text("Notifications");
    return Text(Core::ToolName(static_cast<Core::ToolId>(id - 1)));
}

short VantorPalette::PageWantedHeight(PageId id) const
{
    const Page* page = PageAt(id);
    return page == nullptr ? 0 : page->WantedHeight();
}

void VantorPalette::SelectPage(PageId id)
{
    // Set first, because UpdateTitle, ApplySize and UpdateShowing all work from this member.
    selected = id;
    tabs->SelectItem(static_cast<short>(id + 1));
    UpdateTitle();
    ApplySize();
    // ApplySize redraws the rail too, but not when it returns early, and the selection has changed
    // either way.
    RedrawRail();
    UpdateShowing();
    Log(Text("Page: ") + PageName(id) + GS::UniString::Printf(Text(" (%d pt)"), PageWantedHeight(id)));
}

// At most one page is told that it shows: the selected one, while the palette is visible. With the
// palette hidden, all pages get false.
void VantorPalette::UpdateShowing()
{
    const bool visible = IsVisible();
    for (PageId id = 0; id < kPageCount; ++id)
        if (pages[id] != nullptr)
            pages[id]->SetShowing(visible && id == selected);
}

void VantorPalette::UpdateTitle() { SetTitle(Text("KESTRIX Vantor · ") + PageName(selected)); }

void VantorPalette::LogTabState()
{
    const short count = tabs->GetTabItemCount();
    // With a count other than six no page is compared and the answer is NO. Otherwise the loop
    // stops at the first tab item that holds a different page object.
    bool inPlace = count == kPageCount;
    for (PageId id = 0; inPlace && id < kPageCount; ++id)
        inPlace = tabs->GetTabPage(static_cast<short>(id + 1)) == pages[id];
    Log(GS::UniString::Printf(Text("Tab items: %d, pages in place: "), count) + Text(inPlace ? "yes" : "NO"));
}

// ---- size -----------------------------------------------------------------------------------

void VantorPalette::ApplySize()
{
    Page* page = PageAt(selected);
    // Resizing the window below can lead to PanelResized and back here, so a nested call returns
    // at once. The flag must be cleared on every way out after it is set, or sizing would stop for
    // good.
    if (applyingSize || tabs == nullptr || page == nullptr)
        return;
    applyingSize = true;
    short height = 0;
    short pageWidth = kPageWidth;
    // When docked, the host's size is kept and the page takes what the rail leaves: a width of 300
    // gives 300 - 44 = 256. Below 46 the page width is held at 1, so it can't reach zero or go
    // negative.
    if (IsDocked()) {
        const short w = GetClientWidth();
        height = std::max<short>(GetClientHeight(), 1);
        pageWidth = w >= kRailWidth + 2 ? static_cast<short>(w - kRailWidth) : 1;
    } else {
        // When floating, the page decides the height, but not below the minimum: a wish for 200
        // gives 294, a wish for 400 gives 400. The setters run only where a value differs.
        height = std::max<short>(page->WantedHeight(), kMinFloatingHeight);
        if (GetMinClientWidth() != kFloatingWidth || GetMinClientHeight() != height)
            SetMinClientSize(kFloatingWidth, height);
        if (GetClientWidth() != kFloatingWidth)
            SetClientWidth(kFloatingWidth, 1, false);
        if (GetClientHeight() != height)
            SetClientHeight(height, 1, false);
    }
    rail.SetSize(kRailWidth, height);
    tabs->SetSize(pageWidth, height);
    page->SetSize(pageWidth, height);
    applyingSize = false;
    RedrawRail();
}

void VantorPalette::PanelResized(const DG::PanelResizeEvent&)
{
    if (applyingSize)
        return;
    if (IsDocked() != docked) {
        docked = IsDocked();
        Log(Text(docked ? "Docked: " : "Floating: ") +
            GS::UniString::Printf(Text("%dx%d"), GetClientWidth(), GetClientHeight()));
    }
    const Page* page = PageAt(selected);
    if (page == nullptr) {
        pendingResizeLog = GS::UniString();
        return;
    }
    // The size the host gave, taken before ApplySize may change it; the log text below needs both.
    const short w0 = GetClientWidth();
    const short h0 = GetClientHeight();
    ApplySize();
    resizeCheckPending = true;
    const short w = GetClientWidth();
    const short h = GetClientHeight();
    // Only stores the text, replacing an earlier one, so a run of resize events keeps just the
    // last. Floating, a host size of 500x400 with a page wanting 350 is noted as now 324x350. The
    // comparisons with the target also catch a size that ApplySize could not bring about, even if
    // nothing changed.
    if (docked) {
        pendingResizeLog = GS::UniString::Printf(Text("Docked size: %dx%d"), w0, h0);
    } else if (w != w0 || h != h0 || w != kFloatingWidth ||
               h != std::max<short>(page->WantedHeight(), kMinFloatingHeight)) {
        pendingResizeLog = GS::UniString::Printf(Text("Archicad resized to %dx%d; now %dx%d"), w0, h0, w, h);
    } else {
        pendingResizeLog = GS::UniString();
    }
    lastResize = Core::SteadyNs();
}

// ---- host messages and panel events ----------------------------------------------------

void VantorPalette::HideByUser()
{
    Hide();
    // Cleared so that a later HidePalette_End does not show the palette again against the user's
    // wish.
    hiddenByHost = false;
    UpdateShowing();
}

// Messages for another reference number are ignored. OpenPalette is the one message that may
// create the palette and the visibility query also works without one; the remaining messages do
// nothing until it exists.
GSErrCode VantorPalette::PaletteCallback(Int32 referenceID, API_PaletteMessageID messageID, GS::IntPtr param)
{
    if (referenceID != RefId())
        return NoError;
    if (messageID == APIPalMsg_OpenPalette) {
        bool created = false;
        VantorPalette& p = Ensure(&created);
        if (!p.IsVisible())
            p.Show(kInFrontOfAll);
        p.hiddenByHost = false;
        p.Log(Text(created ? "Archicad: OpenPalette (created)" : "Archicad: OpenPalette"));
        p.UpdateShowing();
        UpdateMenus();
        return NoError;
    }
    if (messageID == APIPalMsg_IsPaletteVisible) {
        // A palette the host has hidden for a while still counts as visible, so the host is told
        // it is open although it is off the screen.
        if (auto* answer = reinterpret_cast<bool*>(param))
            *answer = sInstance != nullptr && (sInstance->IsVisible() || sInstance->hiddenByHost);
        return NoError;
    }
    VantorPalette* p = sInstance;
    if (p == nullptr)
        return NoError;
    switch (messageID) {
    case APIPalMsg_DisableItems_Begin:
        p->itemsDisabled = true;
        p->DisableItems();
        break;
    case APIPalMsg_DisableItems_End:
        // Enabling covers the items as a whole, so each page is told afterwards and can restore
        // its own state; SkriboPage, for one, sets its button again by whether the menu command
        // exists.
        p->EnableItems();
        p->itemsDisabled = false;
        for (Page* page : p->pages)
            if (page != nullptr)
                page->ItemsEnabled();
        break;
    case APIPalMsg_ClosePalette:
        p->Log(Text("Archicad: ClosePalette"));
        p->HideByUser();
        UpdateMenus();
        break;
    case APIPalMsg_HidePalette_Begin:
        p->Log(Text("Archicad: HidePalette_Begin"));
        // The flag is set only if the palette was visible, so one the user had closed stays closed
        // at HidePalette_End. A second Begin finds it hidden and leaves the flag alone.
        if (p->IsVisible()) {
            p->Hide();
            p->hiddenByHost = true;
        }
        p->UpdateShowing();
        UpdateMenus();
        break;
    case APIPalMsg_HidePalette_End:
        p->Log(Text("Archicad: HidePalette_End"));
        if (p->hiddenByHost && !p->IsVisible())
            p->Show(kInFrontOfAll);
        p->hiddenByHost = false;
        p->UpdateShowing();
        UpdateMenus();
        break;
    default:
        p->Log(Text("Archicad: other"));
        break;
    }
    return NoError;
}

void VantorPalette::PanelOpened(const DG::PanelOpenEvent&)
{
    ApplySize();
    Log(Text("Palette opened"));
}

void VantorPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    // Accepts the request but only hides the palette. The object, its pages and the selected page
    // remain for the next time it is shown.
    if (accepted != nullptr)
        *accepted = true;
    HideByUser();
    Log(Text("Closed with the close box"));
    UpdateMenus();
}

}  // namespace Shell
