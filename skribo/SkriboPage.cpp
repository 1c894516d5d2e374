/*
 * Shows a page with a header and two buttons, one picking the menu command that opens another
 * add-on's palette, the other opening a course page on the web. FindPalette looks through the
 * host's dialogs for that palette, and ButtonClicked calls it before and after the pick, first to
 * decide whether to act and then to log what came of it. The button is enabled only while the menu
 * command can be found.
 */
#include "skribo/SkriboPage.h"

#include "core/Links.h"
#include "core/MakerServer.h"
#include "shell/Art.h"
#include "shell/ModalScope.h"
#include "skribo/SkriboMenu.h"

namespace Skribo {

namespace {

constexpr short kResource = 28200;
constexpr short kLogo = 28100;
// Bounds the walk in FindPalette, so a dialog list that never returns 0 can't hang the host.
constexpr int kMaxDialogs = 1000;
// The third argument of the dialog manager's walk, as it is always passed.
constexpr short kWalkKind = 16;
// The GUID under which Skribo registers its palette with the dialog manager.
const GS::Guid kPaletteGuid("3F1C9A52-7D4E-4B8A-9E21-5C0D6A7B8E93");

}  // namespace

unsigned short FindPalette()
{
    short id = DGGetDialogId(0, DG_ALL_DIALOGS, kWalkKind);
    for (int walked = 0; id != 0 && walked < kMaxDialogs; ++walked) {
        GS::Guid guid;
        // The GUID is compared only when the call delivered one; a dialog without it is passed
        // over and the walk goes on.
        if (DGGetDialogGuid(id, &guid) && guid == kPaletteGuid)
            return DGIsModelessDialogVisible(id) ? kPaletteExists | kPaletteShown : kPaletteExists;
        id = DGGetDialogId(id, DG_NEXT_DIALOG, kWalkKind);
    }
    return 0;
}

SkriboPage::SkriboPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Shell::Page(host, tabs, tabItem, kResource),
      header_(*this, 1),
      show_(*this, 3),
      course_(*this, 4)
{
    show_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    course_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    header_.Attach(static_cast<DG::UserItemObserver&>(*this));
}

// Detaches the observers here, while the items are still alive; as members they are destroyed
// after this body.
SkriboPage::~SkriboPage()
{
    show_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    course_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    header_.Detach(static_cast<DG::UserItemObserver&>(*this));
}

void SkriboPage::RedrawDrawnItems() { header_.Redraw(); }

void SkriboPage::Shown() { show_.SetStatus(HasPaletteItem()); }

// Enabling the palette's items may have switched the button on, so its state is worked out again
// from the menus.
void SkriboPage::ItemsEnabled() { show_.SetStatus(HasPaletteItem()); }

void SkriboPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &course_) {
        host.Log("Skribo: course opened");
        Core::OpenURL(GS::UniString(Core::MakerServer::DownloadServer() + "/courses/skribo/"));
        return;
    }
    if (ev.GetSource() != &show_)
        return;
    // The command shows or hides by turns, so picking it with the palette already shown would
    // close it. Only the shown bit counts: 257 has it, 1 does not.
    if ((FindPalette() & kPaletteShown) != 0) {
        host.Log("Skribo: its palette is shown already");
        return;
    }
    std::string text;
    {
        Shell::ModalScope modal;
        text = ShowPalette();
    }
    // Picking the item returns no result, so the dialogs are searched again. The log then tells
    // apart no palette, a hidden one and a shown one.
    const unsigned short after = FindPalette();
    if ((after & kPaletteExists) == 0)
        text += "; no Skribo palette yet";
    else if ((after & kPaletteShown) == 0)
        text += "; palette still hidden";
    else
        text += "; palette shown";
    host.Log(GS::UniString(text));
}

void SkriboPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    if (ev.GetSource() != &header_)
        return;
    Shell::Art::DrawHeaderBar(ev.GetNativeContext(), ev.GetClientWidth(), ev.GetClientHeight(),
                              Shell::Art::CurrentTheme(*this), "Skribo", kLogo);
}

}  // namespace Skribo
