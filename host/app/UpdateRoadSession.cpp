/*
 * Works the palette's Home page through simulated mouse input and records what it shows as notes
 * and pictures. Both steps go through ShowHome, which waits for the update check, opens the
 * palette and selects the page; when it returns null it has already left a note, so the steps
 * simply stop. The Go Back step then presses the button and reads the same page again.
 */
#include "app/UpdateRoadSession.h"

#include <string>

#include "app/Host.h"
#include "app/SessionPictures.h"
#include "app/UpdateSession.h"

namespace HostApp {

namespace {

constexpr GSResID kHomePage = 32210;
constexpr short kUpdatesText = 8;
constexpr short kFirstButton = 9;
constexpr short kGoBack = 11;
constexpr short kRefresh = 15;

// The palette on its Home page, once the update check has answered.
DG::Panel* ShowHome(SessionContext& context)
{
    WaitForUpdateAnswer(context);
    DG::Panel* palette = OpenPalette();
    DG::Panel* home = FindLivePanel(DG::Detail::PanelKind::TabPage, kHomePage);
    if (palette == nullptr || home == nullptr) {
        context.notes.push_back("vantor-host: no palette for the Home page");
        return nullptr;
    }
    DG::Host::Apply(*palette, DG::Host::MouseDown(1, 22, 24));  // the rail's Home tile
    // Each simulated press is followed by an idle tick before the page is read or pictured.
    TickIdle();
    return palette;
}

// What the user reads on the Home page's updates section, as notes.
void NoteHome(SessionContext& context, DG::Panel& home)
{
    const std::string text = DG::LeftText(home, kUpdatesText).GetText().ToUtf8();
    // Splits the text into one note per line. The "<=" lets an empty text still give one empty
    // note. For "a\nb" start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        context.notes.push_back("vantor-host: Home: " + text.substr(start, end - start));
        start = end + 1;
    }
    std::string buttons;
    // Goes through the whole item range, both ends included, and lists only the visible ones, so
    // the note shows what the user could press.
    for (short item = kFirstButton; item <= kRefresh; ++item) {
        DG::Button button(home, item);
        if (button.IsVisible())
            buttons += (buttons.empty() ? "" : " | ") + button.GetText().ToUtf8();
    }
    context.notes.push_back("vantor-host: Home buttons: " + buttons);
}

}  // namespace

void RoadHomePage(SessionContext& context)
{
    DG::Panel* palette = ShowHome(context);
    if (palette == nullptr)
        return;
    DG::Panel& home = *FindLivePanel(DG::Detail::PanelKind::TabPage, kHomePage);
    NoteHome(context, home);
    PicturesLightAndDark(context, *palette, "home");
}

void RoadGoBack(SessionContext& context)
{
    DG::Panel* palette = ShowHome(context);
    if (palette == nullptr)
        return;
    DG::Panel& home = *FindLivePanel(DG::Detail::PanelKind::TabPage, kHomePage);
    DG::Button goBack(home, kGoBack);
    // The text is checked as well as the visibility, so the click happens only on a button that
    // names something to go back to.
    if (!goBack.IsVisible() || !goBack.GetText().ToUtf8().starts_with("Go Back to ")) {
        context.notes.push_back("vantor-host: the Home page offers no Go Back");
        return;
    }
    DG::Host::Apply(home, DG::Host::Click(kGoBack));
    TickIdle();
    NoteHome(context, home);
    PicturesLightAndDark(context, *palette, "home-go-back");
}

}  // namespace HostApp
