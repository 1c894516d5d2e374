/*
 * Fills a tool's page while its standalone add-on stands in the way: a painted title with a
 * warning sign, an explanation, and buttons to retire the add-on or show it in the Finder. Layout
 * is the centre: it reads the add-on's state from Core, chooses the text, measures it and stacks
 * the items below it. The constructor, RefreshCounters and a click on the retire button all go
 * through it, so text, button and height stay in step.
 */
#include "shell/LegacyPage.h"

#include "core/Links.h"
#include "core/Updater.h"
#include "shell/Art.h"

namespace Shell {

namespace {

enum Items : short { kTitle = 1, kPath = 2, kBody = 3, kShowInFinder = 4, kRetire = 5 };

constexpr short kLeft = 12;
constexpr short kWidth = 256;
// The width of the item less the 34 points where UserItemUpdate starts the text: 256 - 34 = 222.
// Both must agree, or the title wraps differently from the height measured for it.
constexpr double kTitleWidth = 222;
constexpr double kBodyWidth = 248;
constexpr short kButtonHeight = 28;

std::string TitleOf(const Core::LegacyInfo& info)
{
    return std::string("The standalone ") + info.name + " is still installed";
}

// The order of the tests matters: a switch awaiting a restart comes first, then a planned
// retirement, and only then whether the folder can be changed. The first test is also the one for
// which Layout hides the retire button.
const char* BodyText(const Core::LegacyInfo& info, bool retiring)
{
    if (info.found && info.disabledNow != info.disabledAtStart)
        return "You switched it off in the Add-On Manager. Archicad applies that when it starts again: restart "
               "Archicad, and this page works.";
    if (retiring)
        return "It moves to KESTRIX/Retired when you quit Archicad. From the next start this page works. Put Back "
               "on Home brings it back for 30 days.";
    if (info.writable)
        return "It keeps working from its own menu. This page waits until it’s gone, so the two never both react "
               "to your selection. Retire It When I Quit moves it aside when you quit Archicad; Put Back on Home "
               "brings it back for 30 days.";
    return "It keeps working from its own menu. KESTRIX Vantor can’t move it: your macOS account can’t change its "
           "folder. Switch it off in the Add-On Manager (Options > Add-On Manager), or ask whoever manages this Mac "
           "to remove it, then restart Archicad.";
}

}  // namespace

// The path is set once here, while the title, body and retire button are set up by Layout. The
// flag is raised after that first layout, so only later heights are reported with true.
LegacyPage::LegacyPage(PageHost& host, const DG::TabControl& tabs, short tabItem, Core::LegacyTool tool)
    : Page(host, tabs, tabItem, ResourceId),
      tool(tool),
      title(*this, kTitle),
      path(*this, kPath),
      body(*this, kBody),
      showInFinder(*this, kShowInFinder),
      retire(*this, kRetire)
{
    path.SetText(Art::U(Core::Legacy(tool).path.c_str()));
    title.Attach(static_cast<DG::UserItemObserver&>(*this));
    showInFinder.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    retire.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    SetLayoutAnchor(title, kLeft, 12);
    Layout();
    built = true;
}

LegacyPage::~LegacyPage()
{
    retire.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    showInFinder.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    title.Detach(static_cast<DG::UserItemObserver&>(*this));
}

void LegacyPage::Layout()
{
    const Core::LegacyInfo& info = Core::Legacy(tool);
    const bool retiring = Core::Updater::IsRetiring(tool);
    const auto d = static_cast<short>(
        std::max(Art::WrappedHeight(Art::U(TitleOf(info).c_str()), true, false, kTitleWidth), 26.0) + 4);
    Place(title, kLeft, 12, kWidth, d);
    const GS::UniString text = Art::U(BodyText(info, retiring));
    body.SetText(text);
    const auto f = static_cast<short>(Art::NativeTextHeight(text, true, kBodyWidth) + 6);
    Place(body, kLeft, static_cast<short>(d + 20), kWidth, f);
    // Not offered when the folder can't be changed, nor while a switch in the Add-On Manager
    // awaits a restart.
    const bool offerRetire = info.writable && (!info.found || info.disabledNow == info.disabledAtStart);
    retire.SetVisibility(offerRetire);
    short y = static_cast<short>(d + 20 + f + 10);
    if (offerRetire) {
        retire.SetText(Art::U(retiring ? "Keep It" : "Retire It When I Quit"));
        Place(retire, kLeft, y, kWidth, kButtonHeight);
        // The button's 28 points and a gap of 8 are added to y. With d = 30 and f = 90, y goes
        // from 150 to 186, the path is at 226 and the wanted height is 278; without the button
        // everything sits 36 higher.
        y = static_cast<short>(d + 20 + f + 46);
    }
    Place(showInFinder, kLeft, y, kWidth, kButtonHeight);
    Place(path, kLeft, static_cast<short>(y + 40), kWidth, 44);
    SetWantedHeight(static_cast<short>(y + 92), built);
    // The title is painted, not set as text, so it needs its own redraw after a layout.
    title.Redraw();
}

void LegacyPage::RefreshCounters() { Layout(); }

void LegacyPage::RedrawDrawnItems() { title.Redraw(); }

// Showing the folder changes nothing on the page. The retire button toggles: the earlier state is
// read first, for the new value and the log line, and Layout then exchanges label and body text.
void LegacyPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    const Core::LegacyInfo& info = Core::Legacy(tool);
    if (ev.GetSource() == &showInFinder) {
        Core::RevealInFinder(info.path);
        host.Log(Art::U((std::string(info.shortCode) + ": Show in Finder").c_str()));
    } else if (ev.GetSource() == &retire) {
        const bool wasRetiring = Core::Updater::IsRetiring(tool);
        Core::Updater::SetRetire(tool, !wasRetiring);
        host.Log(
            Art::U((std::string(info.shortCode) + (wasRetiring ? ": kept" : ": will be retired when Archicad quits"))
                       .c_str()));
        Layout();
    }
}

void LegacyPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    if (ev.GetSource() != &title)
        return;
    // The context is a reference obtained from this plane, so the plane has to live until the last
    // drawing call.
    NewDisplay::UserItemUpdateNatPlane plane(ev);
    NewDisplay::NativeContext& ctx = plane.GetContext();
    const Art::Theme theme = Art::CurrentTheme(*this);
    const Gfx::Color white(255, 255, 255);
    // A triangle 24 wide from y 2 to 24, with the bar and dot of an exclamation mark painted over
    // it; the order of the three calls keeps the mark on top.
    Art::FillPolygon(ctx, {12, 2, 24, 24, 0, 24}, theme.accent);
    Art::FillRect(ctx, 11, 9, 13, 17, white);
    Art::FillCircle(ctx, 12, 20.5f, 1.2f, white);
    Art::DrawWrapped(ctx, Art::U(TitleOf(Core::Legacy(tool)).c_str()), 34, 2, true, false, theme.text,
                     ev.GetClientWidth() - 34);
}

}  // namespace Shell
