#pragma once
// Skribo::SkriboPage: the palette's page of the separate signature add-on: a
// header, a button that opens Skribo's own palette through its menu command,
// and a link to its course. It holds no state: every show and click searches
// the menus and the host's dialogs again.
#include "dg/DG.h"
#include "shell/Page.h"

namespace Skribo {

class SkriboPage : public Shell::Page, public DG::ButtonItemObserver, public DG::UserItemObserver {
public:
    SkriboPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~SkriboPage() override;

    void RedrawDrawnItems() override;
    void Shown() override;
    void ItemsEnabled() override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;

private:
    DG::UserItem header_;
    DG::Button show_;
    DG::Button course_;
};

// Skribo's palette among the host's dialogs: kPaletteExists, plus
// kPaletteShown when it shows (0 none, 1 hidden, 257 shown).
constexpr unsigned short kPaletteExists = 1;
constexpr unsigned short kPaletteShown = 256;
unsigned short FindPalette();

}  // namespace Skribo
