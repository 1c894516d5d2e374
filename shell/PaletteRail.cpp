// The palette's live side: the rail of tiles, clicks on it, the hub hook, the
// background services' callbacks, the appearance change and the idle pump.
#include <cmath>
#include <vector>

#include "core/Messages.h"
#include "core/SteadyNs.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/Updater.h"
#include "core/Worker.h"
#include "shell/Art.h"
#include "shell/Module.h"
#include "shell/Page.h"
#include "shell/VantorPalette.h"

namespace Shell {

namespace {

constexpr short kUpperTiles = 5;  // Home and the four tools
constexpr short kTileStep = 40;
constexpr short kRailTop = 4;
// kRailTop + kUpperTiles * kTileStep = 4 + 5 * 40; change it along with any of them.
constexpr short kUpperEnd = 204;  // the upper tiles end here
constexpr short kLowestBell = 212;
// In nanoseconds: one more than a full second.
constexpr std::int64_t kSettleNs = 1000000001;
constexpr double kPi = 3.14159265358979323846;

// A polyline: foreground colour, width 1.4, butt caps; points closer than
// 0.01 in both x and y to the last point drawn are skipped.
void StrokePoints(NewDisplay::NativeContext& ctx, const std::vector<double>& xy, const Gfx::Color& colour)
{
    // Fewer than two points make no line.
    if (xy.size() < 4)
        return;
    ctx.SetForeColor(colour);
    ctx.SetLineWidth(1.4f);
    ctx.SetLineCap(0);
    double lastX = xy[0];
    double lastY = xy[1];
    ctx.MoveTo(lastX, lastY);
    for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
        if (std::fabs(xy[i] - lastX) < 0.01 && std::fabs(xy[i + 1] - lastY) < 0.01)
            continue;
        lastX = xy[i];
        lastY = xy[i + 1];
        ctx.LineTo(lastX, lastY);
    }
}

// Appends steps + 1 points to `xy`. As y grows downwards, a positive step runs clockwise on
// screen: from kPi it goes left, over the top, to the right.
void Arc(std::vector<double>& xy, double cx, double cy, double r, double from, double step, int steps)
{
    for (int k = 0; k <= steps; ++k) {
        const double a = from + k * step;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
}

}  // namespace

// Drawing and hit testing both take the bell's place from here, so they agree. A rail 400 high
// gives 318; one 280 high would give 198, inside the upper tiles, and is held at 212.
short VantorPalette::BellTop(short railHeight)
{
    const short b = static_cast<short>(railHeight - 82);
    return b < kLowestBell ? kLowestBell : b;
}

// ---- callbacks -----------------------------------------------------------------------------

void VantorPalette::OnHubEvent(const Core::HubEvent& event)
{
    VantorPalette* p = sInstance;
    if (p == nullptr)
        return;
    // Page 0 is refreshed only for project events; the other pages follow every hub event.
    PageId first = 1;
    if (event.kind == Core::HubProject) {
        p->Log(GS::UniString("Archicad: project event ") +
               GS::UniString(Core::Hub::ProjectEventName(event.projectEvent)));
        first = 0;
    }
    for (PageId id = first; id < kPageCount; ++id)
        if (Page* page = p->PageAt(id))
            page->RefreshCounters();
}

void VantorPalette::RefreshIfOpen()
{
    if (VantorPalette* p = sInstance)
        for (Page* page : p->pages)
            if (page != nullptr)
                page->RefreshCounters();
}

void VantorPalette::OnUpdatesChanged()
{
    VantorPalette* p = sInstance;
    if (p == nullptr)
        return;
    if (Page* home = p->PageAt(kHomePage))
        home->RefreshCounters();
    // The mark on the Home tile depends on the update state, so the rail is repainted even when
    // there is no Home page to refresh.
    p->RedrawRail();
}

void VantorPalette::OnMessagesChanged()
{
    VantorPalette* p = sInstance;
    if (p == nullptr)
        return;
    if (Page* messages = p->PageAt(kMessagesPage))
        messages->RefreshCounters();
    // The bell's dot shows the unread count, which may have changed too.
    p->RedrawRail();
}

bool VantorPalette::HomeNeedsLook()
{
    const int download = Core::UpdateDownload::Current().state;
    // Download states 2 and 5 silence an available update, but the last swap is still looked at
    // below: a fresh one that failed asks for attention either way.
    if (Core::UpdateCheck::UpdateAvailable() && download != 2 && download != 5)
        return true;
    const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
    return swap.fresh && !swap.ok;
}

void VantorPalette::OnAppearanceChanged()
{
    Log(GS::UniString("Archicad: appearance changed"));
    // Colours are fetched at each paint through CurrentTheme, so repainting is enough to pick up
    // the new appearance.
    RedrawRail();
    for (Page* page : pages)
        if (page != nullptr)
            page->RedrawDrawnItems();
}

void VantorPalette::RedrawRail() { rail.Redraw(); }

// ---- the idle pump -----------------------------------------------------------------------------

void VantorPalette::PanelIdle(const DG::PanelIdleEvent&)
{
    // The background services are pumped even while the palette is hidden; only the page's own
    // Idle needs it visible and its items enabled.
    Core::Worker::OnIdle();
    Core::UpdateDownload::Poll();
    Core::Messages::OnIdle();
    Page* page = PageAt(selected);
    if (IsVisible() && !itemsDisabled && page != nullptr && page->IsShowing())
        page->Idle();

    const std::int64_t sinceResize = Core::SteadyNs() - lastResize;
    // Waits until more than a second has passed since `lastResize`, then writes the text once and
    // empties it.
    if (!pendingResizeLog.IsEmpty() && sinceResize >= kSettleNs) {
        Log(pendingResizeLog);
        pendingResizeLog = GS::UniString();
    }
    if (resizeCheckPending && sinceResize >= kSettleNs) {
        resizeCheckPending = false;
        // This may raise a repaint request, which the loop below picks up in the same pass.
        if (Page* current = PageAt(selected))
            current->CheckPlacement();
    }

    bool repaint = false;
    // Doesn't stop at the first request: all pages' requests are taken, and a single Redraw
    // answers them together.
    for (Page* each : pages)
        if (each != nullptr && each->TakeRepaintRequest())
            repaint = true;
    if (repaint)
        Redraw();
}

// ---- the rail -------------------------------------------------------------------------------------

void VantorPalette::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    if (ev.GetSource() != &rail)
        return;
    DrawRail(ev.GetNativeContext(), ev.GetClientWidth(), ev.GetClientHeight());
}

void VantorPalette::DrawRail(NewDisplay::NativeContext& ctx, short width, short height)
{
    const Art::Theme theme = Art::CurrentTheme(*this);
    const float w = width;
    const float h = height;
    Art::FillRect(ctx, 0, 0, w, h, theme.railBack);
    Art::FillRect(ctx, w - 1, 0, w, h, theme.railEdge);

    for (short p = 0; p < kUpperTiles; ++p) {
        // Tile p is drawn from 40 * p. For tile 2 that is 80, with its icon at 88 to 120, inside
        // the click range of 84 to 123.
        const float d = static_cast<float>(kTileStep * p);
        if (p == selected) {
            Art::FillRoundRect(ctx, 3, d + 5, 41, d + 43, 7, theme.railSelected);
            Art::FillRoundRect(ctx, 0, d + 14, 3, d + 34, 1.5f, theme.accent);
        }
        // Tile 0 is Home and has no module; tiles 1 to 4 map to tool ids 0 to 3, so the rail's
        // order is that of Core::ToolId.
        const Module* module = p == 0 ? nullptr : ModuleFor(static_cast<Core::ToolId>(p - 1));
        const short icon = module == nullptr ? static_cast<short>(HomeIcon) : module->LogoIcon();
        const auto top = static_cast<short>(d + 8);
        Art::DrawIcon(ctx, DG::Rect(6, top, 38, static_cast<short>(top + 32)), icon);
        if (module == nullptr && HomeNeedsLook()) {
            // The larger circle in the background colour leaves a ring 2 wide that sets the dot
            // off from the icon.
            Art::FillCircle(ctx, 37, 9, 6.5f, theme.railBack);
            Art::FillCircle(ctx, 37, 9, 4.5f, theme.accent);
        }
        if (module != nullptr && module->IsPaused())
            Art::DrawPausedMark(ctx, 37, d + 9, theme, theme.railBack);
    }

    const short b = BellTop(height);
    // The glyph's middle; with b at 318 it is 334.
    const double e = b + 16;
    if (selected == kMessagesPage) {
        Art::FillRoundRect(ctx, 3, b - 3.0f, 41, b + 35.0f, 7, theme.railSelected);
        Art::FillRoundRect(ctx, 0, b + 6.0f, 3, b + 26.0f, 1.5f, theme.accent);
    }
    std::vector<double> bell = {15, e + 5.5, 16.2, e + 3.6, 16.2, e - 1.2};
    // The dome starts at 22 - 5.8 = 16.2, exactly where the left side ended; StrokePoints skips
    // the repeated point.
    Arc(bell, 22, e - 1.2, 5.8, kPi, kPi / 16, 16);
    bell.insert(bell.end(), {27.8, e + 3.6, 29, e + 5.5, 15, e + 5.5});
    StrokePoints(ctx, bell, theme.railGlyph);
    std::vector<double> clapper;
    // The negative step bends this half circle downwards, below the bell's rim.
    Arc(clapper, 22, e + 8, 1.8, kPi, -kPi / 8, 8);
    StrokePoints(ctx, clapper, theme.railGlyph);
    StrokePoints(ctx, {22, e - 8.4, 22, e - 7}, theme.railGlyph);
    const Page* messages = PageAt(kMessagesPage);
    // Messages are marked read only when their page is hidden, so the dot is held back while the
    // user is reading them.
    const bool reading = selected == kMessagesPage && messages != nullptr && messages->IsShowing();
    if (!reading && Core::Messages::Unread() >= 1) {
        Art::FillCircle(ctx, 37, b + 1.0f, 6.5f, theme.railBack);
        Art::FillCircle(ctx, 37, b + 1.0f, 4.5f, theme.accent);
    }

    // The About glyph sits one tile step below the bell: its middle is at 374 when b is 318.
    const double c = b + kTileStep + 16;
    std::vector<double> circle;
    Arc(circle, 22, c, 9, 0, 2 * kPi / 48, 48);
    StrokePoints(ctx, circle, theme.railGlyph);
    Art::FillRect(ctx, 21.1f, static_cast<float>(c - 2), 22.9f, static_cast<float>(c + 5), theme.railGlyph);
    Art::FillCircle(ctx, 22, static_cast<float>(c - 4.6), 1.2f, theme.railGlyph);
}

void VantorPalette::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    if (ev.GetSource() != &rail)
        return;
    // The click is claimed before any tile is looked up, so one that hits no tile counts as
    // handled too.
    if (processed != nullptr)
        *processed = true;
    const short x = ev.GetPosition().GetX();
    const short y = ev.GetPosition().GetY();
    const short b = BellTop(rail.GetClientHeight());
    PageId tile = -1;
    bool about = false;
    if (y >= kRailTop && y < kUpperEnd)
        tile = static_cast<PageId>((y - kRailTop) / kTileStep);
    else if (y >= b - 4 && y < b + 36)
        tile = kMessagesPage;
    else if (y >= b + kTileStep - 4 && y < b + kTileStep + 36)
        about = true;

    if (about) {
        ShowAbout();
    } else if (tile >= 0) {
        // A click on the tile already selected does nothing.
        if (tile != selected)
            SelectPage(tile);
    } else {
        Log(GS::UniString::Printf(GS::UniString("Rail click at %d,%d: no tile"), x, y));
    }
}

}  // namespace Shell
