/*
 * Shows the About box from start to finish: the constructor binds the dialog items, registers
 * Escape and fills the three text lines once, while the logo and both link lines are painted
 * whenever their items ask for an update. Clicks on the link items go out through Core::OpenURL
 * and leave the dialog open; OK and Escape post a close request. Addresses and notice come from
 * AboutLinks::Current(), and the destructor undoes the attachments in reverse.
 */
#include "shell/AboutDialog.h"

#include "api/ACAPinc.h"
#include "core/Links.h"
#include "core/Version.h"
#include "shell/AboutLinks.h"
#include "shell/Art.h"
#include "shell/ModalScope.h"

namespace Shell {

namespace {
// Item numbers in the dialog resource; the constructor binds by them, so a renumbered resource
// needs the same change here.
enum Items : short { kOk = 1, kLogo = 2, kVersion = 4, kBuild = 5, kNotice = 9, kHome = 10, kSupport = 11 };
}  // namespace

AboutDialog::AboutDialog()
    : DG::ModalDialog(ACAPI_GetOwnResModule(), ResourceId, ACAPI_GetOwnResModule()),
      okButton(*this, kOk),
      logo(*this, kLogo),
      versionText(*this, kVersion),
      buildText(*this, kBuild),
      noticeText(*this, kNotice),
      homeLink(*this, kHome),
      supportLink(*this, kSupport)
{
    Attach(static_cast<DG::PanelObserver&>(*this));
    okButton.Attach(*this);
    logo.Attach(*this);
    homeLink.Attach(*this);
    supportLink.Attach(*this);
    // The returned id is kept because PanelHotkeyPressed compares with it and the destructor
    // unregisters by it.
    escapeKey = RegisterHotKey(DG::Key::Code(DG::Key::Escape), DG::Key::NoModifier);

    versionText.SetText(Art::U("Version ") + Core::AddOnVersion() + Art::U(" for Archicad ") +
                        GS::UniString::Printf("%d", Core::ArchicadVersion()));
    buildText.SetText(Art::U("Build ") + Core::BuildCommit());
    noticeText.SetText(Art::U(AboutLinks::Current().notice.c_str()));
}

AboutDialog::~AboutDialog()
{
    UnregisterHotKey(escapeKey);
    supportLink.Detach(*this);
    homeLink.Detach(*this);
    logo.Detach(*this);
    okButton.Detach(*this);
    Detach(static_cast<DG::PanelObserver&>(*this));
}

void AboutDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) { *accepted = true; }

void AboutDialog::PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed)
{
    // Other hot keys return with processed untouched, so this handler does not claim them.
    if (ev.GetKeyId() != escapeKey)
        return;
    PostCloseRequest(Cancel);
    *processed = true;
}

void AboutDialog::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &okButton)
        PostCloseRequest(Accept);
}

void AboutDialog::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    NewDisplay::NativeContext& ctx = plane.GetContext();
    const Art::Theme theme = Art::CurrentTheme(*this);
    const short w = ev.GetClientWidth();
    const short h = ev.GetClientHeight();
    const AboutLinks::Values& links = AboutLinks::Current();
    if (ev.GetSource() == &logo)
        Art::DrawIcon(ctx, DG::Rect(0, 0, w, h), LogoIcon);
    else if (ev.GetSource() == &homeLink)
        Art::DrawLinkLine(ctx, w, h, theme, Art::U("Home:   "), Art::U(links.homeText.c_str()), GS::UniString());
    else if (ev.GetSource() == &supportLink)
        Art::DrawLinkLine(ctx, w, h, theme, Art::U("Info/Contact/Support:   "), Art::U(links.supportAddress.c_str()),
                          GS::UniString());
}

void AboutDialog::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    // A press on the logo matches neither branch and leaves processed as it was.
    const AboutLinks::Values& links = AboutLinks::Current();
    if (ev.GetSource() == &homeLink) {
        Core::OpenURL(Art::U(links.homeAddress.c_str()));
        *processed = true;
    } else if (ev.GetSource() == &supportLink) {
        Core::OpenURL(Art::U(("mailto:" + links.supportAddress).c_str()));
        *processed = true;
    }
}

void ShowAboutDialog()
{
    // Declared before the dialog so that it is destroyed after it: the scope still holds while the
    // dialog's destructor detaches and unregisters.
    ModalScope scope;
    AboutDialog dialog;
    dialog.Invoke();
}

}  // namespace Shell
