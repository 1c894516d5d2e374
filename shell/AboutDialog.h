#pragma once
// Shell::AboutDialog: the suite's modal About box (dialog resource 32300): the
// logo, version and build lines, a notice and two link lines that open the
// maker's home page and a new e-mail to the maker's support address. Openers
// construct it on the stack, hold a ModalScope while it runs and destroy it
// afterwards; it keeps no state between showings.
#include "dg/DG.h"

namespace Shell {

class AboutDialog : public DG::ModalDialog,
                    public DG::PanelObserver,
                    public DG::ButtonItemObserver,
                    public DG::UserItemObserver {
public:
    enum { ResourceId = 32300, LogoIcon = 32101 };

    AboutDialog();
    ~AboutDialog() override;

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;

private:
    DG::Button okButton;
    DG::UserItem logo;
    DG::LeftText versionText;
    DG::LeftText buildText;
    DG::LeftText noticeText;
    DG::UserItem homeLink;
    DG::UserItem supportLink;
    short escapeKey = 0;
};

// What every opener does: the dialog on the stack, run inside a ModalScope.
void ShowAboutDialog();

}  // namespace Shell
