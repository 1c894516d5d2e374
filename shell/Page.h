#pragma once
// Shell::Page: the base of every palette page, a tab page of the palette's tab
// control built from the page's own dialog resource. It keeps the height the
// page wants the palette to have, places items relative to where the host
// actually put the page (the layout offset, measured on an anchor item), and
// queues placements made while the page is hidden until it is next shown.
// Main thread only.
#include "dg/DG.h"
#include "shell/PageHost.h"

#include <vector>

namespace Shell {

// The layout offset is logged when it changes; the palette's end (FreeData)
// forgets the last one, so the next load logs its first offset again.
void ForgetLoggedOffset();

class Page : public DG::TabPage {
public:
    struct Placement {
        DG::Item* item = nullptr;
        short x = 0;
        short y = 0;
        short width = 0;
        short height = 0;
        bool hasSize = false;
    };

    Page(PageHost& host, const DG::TabControl& tabs, short tabItem, short resId);
    ~Page() override;

    virtual void RedrawDrawnItems() { }
    virtual void RefreshCounters() { }
    virtual void Idle() { }
    virtual void Shown() { }
    virtual void Hidden() { }
    virtual void ItemsEnabled() { }

    short WantedHeight() const { return wantedHeight; }
    // Stores a new height; with notify, the palette resizes now.
    void SetWantedHeight(short height, bool notify);
    // The item whose designed top left (x, y) measures the layout offset.
    void SetLayoutAnchor(const DG::Item& item, short x, short y);
    // Moves the item now when showing, otherwise at the next show.
    void Place(DG::Item& item, short x, short y);
    void Place(DG::Item& item, short x, short y, short width, short height);
    bool IsShowing() const { return showing; }
    // Called only by the palette.
    void SetShowing(bool on);
    // Called by the palette once a resize has settled.
    void CheckPlacement();
    bool TakeRepaintRequest();

    const std::vector<Placement>& QueuedPlacements() const { return placements; }

protected:
    PageHost& host;

private:
    void MeasureOffset();
    void ApplyPlacement(const Placement& p);
    void Queue(const Placement& p);

    bool showing = false;
    short wantedHeight = 0;
    const DG::TabControl* tabs = nullptr;
    const DG::Item* anchor = nullptr;
    short anchorX = 0;
    short anchorY = 0;
    short offsetX = 0;
    short offsetY = 0;
    std::vector<Placement> placements;
    short savedFixPoint = 0;
    bool repaintRequest = false;
};

}  // namespace Shell
