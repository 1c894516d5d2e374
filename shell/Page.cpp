/*
 * Turns the positions a page was designed with into real ones by adding an offset measured on the
 * anchor item. SetShowing drives it: measure, apply the queued placements, then call Shown, so
 * that placements made in Shown act at once with the right offset. CheckPlacement measures again
 * after a resize and leaves a repaint request, which the palette collects with TakeRepaintRequest.
 */
#include "shell/Page.h"

#include "api/ACAPinc.h"

#include <algorithm>

namespace Shell {

namespace {

// The last layout offset written to the log, shared by all pages so that a
// new offset is logged once, not once per page.
constexpr int kNothingLogged = -32768;  // before the first offset is logged
int gLoggedOffsetX = kNothingLogged;
int gLoggedOffsetY = kNothingLogged;

short Sum(int a, int b) { return static_cast<short>(a + b); }

}  // namespace

Page::Page(PageHost& host, const DG::TabControl& tabs, short tabItem, short resId)
    : DG::TabPage(tabs, tabItem, ACAPI_GetOwnResModule(), resId, ACAPI_GetOwnResModule()),
      host(host),
      wantedHeight(DG::TabPage::GetOriginalHeight(ACAPI_GetOwnResModule(), resId)),
      tabs(&tabs)
{
    // The old fix point is kept only for the log line in MeasureOffset.
    savedFixPoint = GetFixPoint();
    SetFixPoint(DG::TopLeft);
}

Page::~Page() { placements.clear(); }

void Page::SetWantedHeight(short height, bool notify)
{
    if (height == wantedHeight)
        return;
    // Stored before the host is told, so that it can read the new value through WantedHeight.
    wantedHeight = height;
    if (notify)
        host.PageHeightChanged();
}

void Page::SetLayoutAnchor(const DG::Item& item, short x, short y)
{
    // Only the address is kept: the item must live as long as the page is shown or checked.
    anchor = &item;
    anchorX = x;
    anchorY = y;
}

void Page::Place(DG::Item& item, short x, short y)
{
    const Placement p{&item, x, y, 0, 0, false};
    if (showing)
        ApplyPlacement(p);
    else
        Queue(p);
}

void Page::Place(DG::Item& item, short x, short y, short width, short height)
{
    const Placement p{&item, x, y, width, height, true};
    if (showing)
        ApplyPlacement(p);
    else
        Queue(p);
}

// Keeps one entry per item, so the last placement made while hidden wins, with its size or lack of
// one.
void Page::Queue(const Placement& p)
{
    for (Placement& queued : placements) {
        if (queued.item == p.item) {
            queued = p;
            return;
        }
    }
    placements.push_back(p);
}

void Page::ApplyPlacement(const Placement& p)
{
    if (!p.hasSize) {
        p.item->SetPosition(Sum(p.x, offsetX), Sum(p.y, offsetY));
        return;
    }
    const short l = Sum(p.x, offsetX);
    const short t = Sum(p.y, offsetY);
    const short r = Sum(Sum(p.x, p.width), offsetX);
    const short b = Sum(Sum(p.y, p.height), offsetY);
    // A designed x of 12 and width of 256 with an offset of 3 give 15 to 271. Sorting the edges
    // keeps the rectangle upright if a width or height is negative.
    p.item->SetRect(DG::Rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)));
}

void ForgetLoggedOffset()
{
    gLoggedOffsetX = kNothingLogged;
    gLoggedOffsetY = kNothingLogged;
}

void Page::MeasureOffset()
{
    // Without an anchor the offset stays 0 and items go to their designed positions.
    offsetX = 0;
    offsetY = 0;
    if (anchor == nullptr)
        return;
    const DG::Rect r = anchor->GetRect();
    // An anchor designed at 12,12 and found at 15,40 gives the offset 3,28.
    offsetX = static_cast<short>(r.GetLeft() - anchorX);
    offsetY = static_cast<short>(r.GetTop() - anchorY);
    if (offsetX == gLoggedOffsetX && offsetY == gLoggedOffsetY)
        return;
    gLoggedOffsetX = offsetX;
    gLoggedOffsetY = offsetY;
    const DG::Rect t = tabs->GetRect();
    host.Log(GS::UniString::Printf("Pages: layout offset %d,%d (tab control at %d,%d; fix point was %d, now top left)",
                                   static_cast<int>(offsetX), static_cast<int>(offsetY), static_cast<int>(t.GetLeft()),
                                   static_cast<int>(t.GetTop()), static_cast<int>(savedFixPoint)));
}

void Page::SetShowing(bool on)
{
    // Repeated calls stop here, so Shown and Hidden run only on a real change.
    if (on == showing)
        return;
    showing = on;
    if (!on) {
        Hidden();
        return;
    }
    // Must come before the queue is applied, since each placement adds the offset.
    MeasureOffset();
    for (const Placement& p : placements)
        ApplyPlacement(p);
    placements.clear();
    Shown();
}

void Page::CheckPlacement()
{
    if (!showing || anchor == nullptr)
        return;
    const DG::Rect r = anchor->GetRect();
    const auto x = static_cast<short>(r.GetLeft() - anchorX);
    const auto y = static_cast<short>(r.GetTop() - anchorY);
    if (x == offsetX && y == offsetY)
        return;
    const DG::Rect t = tabs->GetRect();
    const DG::Rect page = GetRect();
    host.Log(GS::UniString::Printf("Pages: after the resize the layout offset is %d,%d, was %d,%d (tab control at "
                                   "%d,%d %dx%d, page at %d,%d %dx%d)",
                                   static_cast<int>(x), static_cast<int>(y), static_cast<int>(offsetX),
                                   static_cast<int>(offsetY), static_cast<int>(t.GetLeft()),
                                   static_cast<int>(t.GetTop()), static_cast<int>(t.GetWidth()),
                                   static_cast<int>(t.GetHeight()), static_cast<int>(page.GetLeft()),
                                   static_cast<int>(page.GetTop()), static_cast<int>(page.GetWidth()),
                                   static_cast<int>(page.GetHeight())));
    // Items already placed aren't moved here; the new offset serves later placements.
    offsetX = x;
    offsetY = y;
    repaintRequest = true;
}

bool Page::TakeRepaintRequest()
{
    // Reading clears the request, so each one is answered once.
    const bool request = repaintRequest;
    repaintRequest = false;
    return request;
}

}  // namespace Shell
