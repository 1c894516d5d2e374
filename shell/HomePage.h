#pragma once
// Shell::HomePage: the palette's Home page (dialog resource 32210): the four
// tools with the state of their standalone add-ons, one text on the suite's
// own version, its updates and its copies in other Archicads, and the
// buttons that drive them. The palette creates it and owns it. Main thread
// only. The suite text is composed in shell/HomeStatusText.cpp.
#include <array>
#include <string>

#include "gs/UniString.h"
#include "shell/Page.h"

namespace Shell {

class HomePage : public Page, public DG::ButtonItemObserver, public DG::UserItemObserver {
public:
    enum { ResourceId = 32210 };
    // The page's items, as its dialog resource numbers them.
    enum Item : short {
        kHeader = 1,
        kToolsTitle = 2,
        kFirstRow = 3,  // four rows, one per tool
        kUpdatesTitle = 7,
        kUpdatesText = 8,
        kDownload = 9,
        kInstall = 10,
        kGoBack = 11,
        kInstallIn = 12,
        kCorvane = 13,
        kPutBack = 14,
        kRefresh = 15,
    };
    HomePage(PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~HomePage() override;

    void RedrawDrawnItems() override;
    void RefreshCounters() override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;

    // The text under "Updates": version, last swap, update check, download,
    // Go Back, the installer and the standalone Corvane, one line each.
    GS::UniString UpdatesText() const;
    // The installer's lines, each beginning with a line feed; empty when none applies.
    std::string InstallerText() const;

private:
    void Layout();
    void DrawToolRow(const DG::UserItemUpdateEvent& ev, int tool) const;

    DG::UserItem header;
    DG::UserItem toolsTitle;
    std::array<DG::UserItem*, 4> rows{};
    DG::UserItem updatesTitle;
    DG::LeftText updatesText;
    DG::Button download;
    DG::Button install;
    DG::Button goBack;
    DG::Button installIn;
    DG::Button corvane;
    DG::Button putBack;
    DG::Button refresh;
    std::string note;  // the message of the last Put Back
    short lastWantedHeight = 0;
    bool built = false;
};

}  // namespace Shell
