#pragma once
// Shell::VantorPalette: the suite's single modeless palette. A rail of tiles
// on the left (drawn by the palette), a tab control with the six pages on the
// right. Created on first need, destroyed at shut-down; answers the host's
// palette messages and keeps the suite's menus in step with its visibility.
// Its idle event is the pump of the background services. Main thread only.
// The rail, the services' callbacks and the idle pump are in
// shell/PaletteRail.cpp.
#include <chrono>
#include <cstdint>

#include "api/ACAPinc.h"
#include "core/NotificationHub.h"
#include "core/ToolTable.h"
#include "dg/DG.h"
#include "gs/Guid.h"
#include "shell/PageHost.h"

namespace Shell {

class Page;

// 0 Home, tool id + 1 for the tools, 5 Notifications; page p sits in tab item p + 1.
using PageId = short;
constexpr PageId kHomePage = 0;
constexpr PageId kMessagesPage = 5;
constexpr int kPageCount = 6;

// The suite's menu and its entry in Window > Palettes.
constexpr GSResID kSuiteMenuId = 32500;
constexpr GSResID kPalettesMenuId = 32501;

class VantorPalette : public DG::Palette, public DG::PanelObserver, public DG::UserItemObserver, public PageHost {
public:
    enum { ResourceId = 32200, HomeIcon = 32100 };

    // Registration and menus.
    static const GS::Guid& PaletteGuid();
    static Int32 RefId();
    static GSErrCode PaletteCallback(Int32 referenceID, API_PaletteMessageID messageID, GS::IntPtr param);
    static void UpdateMenus();

    // Life.
    static void Toggle();
    static void ShowTool(Core::ToolId tool);
    static void ShowAbout();
    static void Destroy();
    // The palette, or null while it does not exist.
    static VantorPalette* Instance() { return sInstance; }

    // Callbacks of the hub and the background services; nothing without a palette.
    static void OnHubEvent(const Core::HubEvent& event);
    static void RefreshIfOpen();
    static void OnUpdatesChanged();
    static void OnMessagesChanged();
    // The Home tile's dot (works without a palette).
    static bool HomeNeedsLook();

    ~VantorPalette() override;

    // Page host.
    virtual void Log(const GS::UniString& text) override;
    virtual void PageHeightChanged() override;
    virtual void OpenTool(Core::ToolId tool) override;
    virtual void OpenAbout() override;

    // Panel and rail events.
    virtual void PanelOpened(const DG::PanelOpenEvent& ev) override;
    virtual void PanelResized(const DG::PanelResizeEvent& ev) override;
    virtual void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    virtual void PanelIdle(const DG::PanelIdleEvent& ev) override;
    virtual void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    virtual void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;

    void SelectPage(PageId id);
    PageId Selected() const { return selected; }
    Page* PageAt(PageId id) const { return id >= 0 && id < kPageCount ? pages[id] : nullptr; }
    DG::TabControl* Tabs() const { return tabs; }

    // The rail's bell and About tops for a rail of height h.
    static short BellTop(short railHeight);

private:
    VantorPalette();

    static VantorPalette& Ensure(bool* created = nullptr);
    void UpdateTitle();
    void LogTabState();
    void ApplySize();
    void UpdateShowing();
    void HideByUser();
    void RedrawRail();
    void OnAppearanceChanged();
    void DrawRail(NewDisplay::NativeContext& ctx, short width, short height);
    GS::UniString PageName(PageId id) const;
    short PageWantedHeight(PageId id) const;

    DG::UserItem rail;
    short railLeft = 0;
    short railTop = 0;
    short tabsLeft = 0;
    short tabsTop = 0;
    DG::TabControl* tabs = nullptr;
    Page* pages[kPageCount] = {};
    bool itemsDisabled = false;
    GS::UniString pendingResizeLog;
    std::int64_t lastResize = 0;
    bool resizeCheckPending = false;
    PageId selected = kHomePage;
    bool hiddenByHost = false;
    bool applyingSize = false;
    bool docked = false;
    int appearanceHandler = 0;

    static VantorPalette* sInstance;
};

}  // namespace Shell
