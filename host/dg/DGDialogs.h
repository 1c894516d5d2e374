#pragma once
// Dialogs: modal dialogs (Invoke runs the host's modal loop, answered by the
// driver's script), modeless palettes, tab controls and their tab pages.
#include "dg/DGItems.h"
#include "gs/Guid.h"

#include <deque>

namespace DG {

class Dialog : public Panel {
public:
    ~Dialog() override;
    short GetClientWidth() const { return width_; }
    short GetClientHeight() const { return height_; }
    // The fix point (1 top left … 9 bottom right, row by row) stays in place
    // on the screen; sizes below the minimum are raised to it.
    enum FixPoint {
        TopLeft = 1,
        TopCenter,
        TopRight,
        CenterLeft,
        Center,
        CenterRight,
        BottomLeft,
        BottomCenter,
        BottomRight
    };
    void SetClientWidth(short width, short fixPoint = TopLeft, bool keepOld = false);
    void SetClientHeight(short height, short fixPoint = TopLeft, bool keepOld = false);
    void SetClientSize(short width, short height, short fixPoint = TopLeft);
    // A minimum above the current size grows the window, top left kept.
    void SetMinClientSize(short width, short height);
    // The client area's top-left corner on the screen.
    short GetClientLeft() const { return left_; }
    short GetClientTop() const { return top_; }
    short GetMinClientWidth() const { return minWidth_; }
    short GetMinClientHeight() const { return minHeight_; }
    void SetTitle(const GS::UniString& title) { title_ = title; }
    GS::UniString GetTitle() const { return title_; }
    // Idle events then arrive with the host's idle ticks (HostApp::TickIdle).
    void EnableIdleEvent(bool sendForInactiveApp = false);
    bool IdleEnabled() const { return idleListener_ != 0; }
    void Redraw() { ++redraws_; }
    int RedrawCount() const { return redraws_; }

    // The host changes the size (a user drag, docking); raises PanelResized.
    // The host owns a docked size, so no minimum applies here.
    void HostResize(short width, short height, bool byUser, short fixPoint = TopLeft);

protected:
    Dialog(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule);

private:
    short width_ = 0;
    short height_ = 0;
    short left_ = 100;
    short top_ = 100;
    int idleListener_ = 0;
    int redraws_ = 0;
};

class ModalDialog : public Dialog {
public:
    enum ModalResponse { Accept = 1, Cancel = 2 };

    ModalDialog(GSResModule module, GSResID resId, GSResModule iconModule);

    // Runs the modal loop until a close request is accepted; true when the
    // dialog closed with Accept. Without a script the run ends as a cancel.
    bool Invoke();
    // Queues a close request; the modal loop handles the queue in order,
    // never inside the call.
    void PostCloseRequest(ModalResponse response);
    bool IsRunning() const { return running_; }
    // The oldest request waiting; 0 for none.
    short PendingClose() const { return pendingCloses_.empty() ? 0 : pendingCloses_.front(); }

private:
    bool running_ = false;
    std::deque<short> pendingCloses_;
};

class ModelessBase : public Dialog {
public:
    // Once it processes events, showing a hidden window raises PanelOpened and
    // hiding a shown one PanelClosed, at once.
    void Show(short refDialId = -32768);
    void Hide();
    bool IsVisible() const { return visible_; }
    // Raises a shown window; a hidden one stays hidden.
    void BringToFront();
    int FrontRaises() const { return frontRaises_; }
    void BeginEventProcessing();
    void EndEventProcessing();
    bool ProcessesEvents() const { return processing_; }
    void SendCloseRequest();

protected:
    ModelessBase(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule);

private:
    bool visible_ = false;
    bool processing_ = false;
    int frontRaises_ = 0;
};

class ModelessDialog : public ModelessBase {
public:
    ModelessDialog(GSResModule module, GSResID resId, GSResModule iconModule);
};

class Palette : public ModelessBase {
public:
    Palette(GSResModule module, GSResID resId, GSResModule iconModule, const GS::Guid& guid);
    const GS::Guid& GetGuid() const { return guid_; }
    bool IsDocked() const { return docked_; }
    // The host docks or undocks it; the size then follows from the host.
    void HostSetDocked(bool docked) { docked_ = docked; }

private:
    GS::Guid guid_;
    bool docked_ = false;
};

class TabPage;

// A tab control; tab items are 1-based.
class TabControl : public Item {
public:
    using Item::Item;
    short GetTabItemCount() const;
    // False when the host refuses another tab item (see Host::FailNextAppendTab).
    bool AppendItem();
    void SetItemText(short tabItem, const GS::UniString& text);
    GS::UniString GetItemText(short tabItem) const;
    void SelectItem(short tabItem);
    short GetSelectedItem() const;
    TabPage* GetTabPage(short tabItem) const;
};

// A tab control made at run time in a panel.
class SimpleTab : public TabControl {
public:
    enum FrameType { NoFrame = 0, Frame = 1 };
    SimpleTab(const Panel& panel, const Rect& rect, FrameType frame = NoFrame);
    ~SimpleTab() override;
};

// The page on one tab item; its items' rectangles are in the page's own
// coordinates, with (0, 0) at the tab control's top left.
class TabPage : public Panel {
public:
    TabPage(const TabControl& tabControl, short tabItem, GSResModule module, GSResID resId, GSResModule iconModule);
    ~TabPage() override;

    // The designed height of a page resource; 0 when it cannot be read.
    static short GetOriginalHeight(GSResModule module, GSResID resId);

    short GetFixPoint() const { return fixPoint_; }
    void SetFixPoint(short fixPoint) { fixPoint_ = fixPoint; }
    // In the parent panel's coordinates.
    Rect GetRect() const;
    void SetSize(short width, short height);
    Panel* GetParentPanel() const { return parent_; }
    short GetTabControlItem() const { return tabItemNumber_; }
    short GetTabItem() const { return tabItem_; }

private:
    Panel* parent_;
    short tabItemNumber_;
    short tabItem_;
    short fixPoint_ = Center;
    short width_ = 0;
    short height_ = 0;
};

}  // namespace DG
