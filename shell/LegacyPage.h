#pragma once
// Shell::LegacyPage: the palette's still-installed page (dialog resource
// 32230), shown in a tool's slot while the tool's standalone add-on keeps it
// paused: which add-on, what happens next, Show in Finder, and the flag that
// retires it when Archicad quits. The palette creates it and owns it. Main
// thread only.
#include "core/LegacyDetector.h"
#include "shell/Page.h"

namespace Shell {

class LegacyPage : public Page, public DG::ButtonItemObserver, public DG::UserItemObserver {
public:
    enum { ResourceId = 32230 };
    LegacyPage(PageHost& host, const DG::TabControl& tabs, short tabItem, Core::LegacyTool tool);
    ~LegacyPage() override;

    void RedrawDrawnItems() override;
    void RefreshCounters() override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;

private:
    void Layout();

    Core::LegacyTool tool;
    DG::UserItem title;
    DG::LeftText path;
    DG::LeftText body;
    DG::Button showInFinder;
    DG::Button retire;
    bool built = false;
};

}  // namespace Shell
