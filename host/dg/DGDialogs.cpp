/*
 * Models dialog windows as plain state and tells their observers synchronously when that state
 * changes. Dialog size changes pass through HostResize, which moves the corner, stores the size
 * and raises the event. A modal run is a loop that handles queued close requests first and
 * otherwise applies one action from the driver's script, cancelling itself when the script runs
 * dry. Modeless windows combine a visible flag and a processing flag to decide whether opening and
 * closing are announced. Tab controls keep texts and pages in parallel lists, and a page enters
 * and leaves its slot with its own lifetime.
 */
#include "dg/DGDialogs.h"

#include "app/Host.h"
#include "dg/DGHost.h"

#include <rapidjson/document.h>

#include <algorithm>

namespace DG {

// Dialog ---------------------------------------------------------------------

Dialog::Dialog(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule)
    : Panel(kind, module, resId, iconModule),
      width_(designWidth_),
      height_(designHeight_)
{
}

namespace {

// How far the left (or top) edge moves when the size changes by `change`
// with this fix point held: 0, half or all of the change.
short EdgeShift(short change, short fixPoint, bool horizontal)
{
    // Needs a fix point from 1 to 9, which HostResize makes sure of. For 6 (right, centre row)
    // column is 5 % 3 = 2 and row is 5 / 3 = 1.
    const int column = (fixPoint - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (fixPoint - 1) / 3;     // 0 top, 1 centre, 2 bottom
    const int part = horizontal ? column : row;
    // Half of an odd change rounds toward zero: growing by 5 about the centre shifts the edge by 2
    // and leaves 3 for the far side.
    return static_cast<short>(part == 0 ? 0 : part == 1 ? change / 2 : change);
}

}  // namespace

void Dialog::SetClientWidth(short width, short fixPoint, bool) { SetClientSize(width, height_, fixPoint); }

void Dialog::SetClientHeight(short height, short fixPoint, bool) { SetClientSize(width_, height, fixPoint); }

void Dialog::SetClientSize(short width, short height, short fixPoint)
{
    HostResize(std::max(width, minWidth_), std::max(height, minHeight_), false, fixPoint);
}

void Dialog::SetMinClientSize(short width, short height)
{
    // Stored before any resize, so a handler that sets the size again is already held to the new
    // minimum.
    minWidth_ = width;
    minHeight_ = height;
    if (width_ < width || height_ < height)
        HostResize(std::max(width_, width), std::max(height_, height), false);
}

Dialog::~Dialog()
{
    // The listener holds a raw this, so it has to go before the dialog does.
    if (idleListener_ != 0)
        HostApp::RemoveIdleListener(idleListener_);
}

void Dialog::EnableIdleEvent(bool)
{
    if (idleListener_ != 0)
        return;
    idleListener_ = HostApp::AddIdleListener([this] {
        // Modeless windows are filtered by Host::IdleReaches at each tick; a modal dialog fails
        // the cast and gets the event unfiltered.
        auto* modeless = dynamic_cast<ModelessBase*>(this);
        if (modeless != nullptr && !Host::IdleReaches(*modeless))
            return;
        Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) { o.PanelIdle(PanelIdleEvent(this)); });
    });
}

void Dialog::HostResize(short width, short height, bool byUser, short fixPoint)
{
    const short dx = static_cast<short>(width - width_);
    const short dy = static_cast<short>(height - height_);
    if (dx == 0 && dy == 0)
        return;
    if (fixPoint < TopLeft || fixPoint > BottomRight)
        fixPoint = TopLeft;
    // The corner moves against the growth so that the fix point stays put: 200 to 240 wide with
    // BottomRight held takes left_ from 100 to 60.
    left_ = static_cast<short>(left_ - EdgeShift(dx, fixPoint, true));
    top_ = static_cast<short>(top_ - EdgeShift(dy, fixPoint, false));
    width_ = width;
    height_ = height;
    // Raised at once, as the strictest host does; handlers must guard re-entry.
    Detail::ForEachPanelObserver(*this,
                                 [&](PanelObserver& o) { o.PanelResized(PanelResizeEvent(this, dx, dy, byUser)); });
}

// ModalDialog ----------------------------------------------------------------

ModalDialog::ModalDialog(GSResModule module, GSResID resId, GSResModule iconModule)
    : Dialog(Detail::PanelKind::Modal, module, resId, iconModule)
{
}

// Invoke clears the queue as it starts, so a request posted before the run has no effect.
void ModalDialog::PostCloseRequest(ModalResponse response) { pendingCloses_.push_back(static_cast<short>(response)); }

bool ModalDialog::Invoke()
{
    Host::CheckMainThread("DG::ModalDialog::Invoke");
    if (running_) {
        Host::RecordError("A modal dialog was invoked while it runs.");
        return false;
    }
    running_ = true;
    // Emptied before PanelOpened is raised, so that a handler of the opening can already ask for a
    // close.
    pendingCloses_.clear();
    Host::PushModal(this);
    Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) { o.PanelOpened(PanelOpenEvent(this)); });

    bool askedToCancel = false;
    short result = Cancel;
    for (;;) {
        // Closes come before script actions: once one is accepted, the remaining actions stay in
        // the script for whatever takes from it next.
        if (!pendingCloses_.empty()) {
            const short request = pendingCloses_.front();
            pendingCloses_.pop_front();
            bool accepted = true;
            Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) {
                o.PanelCloseRequested(PanelCloseRequestEvent(this, request), &accepted);
            });
            if (accepted) {
                result = request;
                pendingCloses_.clear();  // the dialog is gone; later requests die with it
                break;
            }
            continue;
        }
        std::optional<Host::Action> action = Host::TakeForDialog();
        if (!action) {
            if (askedToCancel) {
                // The unscripted cancel was refused: end the run anyway.
                Host::RecordError("An unscripted modal run refused its cancel; it was ended.");
                break;
            }
            // Allows one automatic cancel per run. If it is refused and the script still gives
            // nothing, the loop ends with result at its initial Cancel instead of spinning.
            askedToCancel = true;
            pendingCloses_.push_back(Cancel);
            continue;
        }
        if (!Host::Apply(*this, *action))
            Host::RecordError("A script action did not fit modal dialog " + std::to_string(GetResourceId()) + ".");
    }
    // Raised while running_ is still set and the dialog is on the modal stack, so a handler
    // invoking this dialog again gets the error path.
    Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) { o.PanelClosed(PanelCloseEvent(this, result)); });
    Host::PopModal(this);
    running_ = false;
    return result == Accept;
}

// Modeless -------------------------------------------------------------------

ModelessBase::ModelessBase(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule)
    : Dialog(kind, module, resId, iconModule)
{
}

void ModelessBase::Show(short)
{
    if (visible_)
        return;
    // Set before the event, so a Show from within a handler returns at once.
    visible_ = true;
    // A window shown before processing begins is announced by BeginEventProcessing instead.
    if (processing_)
        Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) { o.PanelOpened(PanelOpenEvent(this)); });
}

void ModelessBase::Hide()
{
    if (!visible_)
        return;
    visible_ = false;
    if (processing_)
        Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) {
            o.PanelClosed(PanelCloseEvent(this, ModalDialog::Cancel));
        });
}

void ModelessBase::BringToFront()
{
    if (visible_)
        ++frontRaises_;
}

void ModelessBase::BeginEventProcessing()
{
    if (processing_)
        return;
    processing_ = true;
    if (visible_)
        Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) { o.PanelOpened(PanelOpenEvent(this)); });
}

// Raises no PanelClosed and leaves the window visible; later Show and Hide calls change the flag
// silently.
void ModelessBase::EndEventProcessing() { processing_ = false; }

// The close box: the handler may refuse; an accepted close hides the window
// unless the handler has hidden it already.
void ModelessBase::SendCloseRequest()
{
    bool accepted = true;
    Detail::ForEachPanelObserver(*this, [&](PanelObserver& o) {
        o.PanelCloseRequested(PanelCloseRequestEvent(this, ModalDialog::Cancel), &accepted);
    });
    // A handler may have destroyed the window, so IsAlive has to be asked before Hide reads any
    // member.
    if (accepted && Detail::IsAlive(this))
        Hide();
}

ModelessDialog::ModelessDialog(GSResModule module, GSResID resId, GSResModule iconModule)
    : ModelessBase(Detail::PanelKind::Modeless, module, resId, iconModule)
{
}

Palette::Palette(GSResModule module, GSResID resId, GSResModule iconModule, const GS::Guid& guid)
    : ModelessBase(Detail::PanelKind::Palette, module, resId, iconModule),
      guid_(guid)
{
}

// Tab controls -----------------------------------------------------------------

short TabControl::GetTabItemCount() const
{
    const Detail::ItemState* s = HostState();
    return s != nullptr ? static_cast<short>(s->tabs.size()) : 0;
}

bool TabControl::AppendItem()
{
    Detail::ItemState* s = HostState();
    // With no item state the test stops early, and a failure armed for the next append stays
    // armed.
    if (s == nullptr || Host::TakeAppendTabFailure())
        return false;
    // Both lists grow together because a tab number indexes either one; the page stays null until
    // a TabPage registers itself.
    s->tabs.emplace_back();
    s->tabPages.push_back(nullptr);
    if (s->tabSelected == 0)
        s->tabSelected = 1;
    return true;
}

void TabControl::SetItemText(short tabItem, const GS::UniString& text)
{
    Detail::ItemState* s = HostState();
    if (s != nullptr && tabItem >= 1 && static_cast<std::size_t>(tabItem) <= s->tabs.size())
        s->tabs[tabItem - 1] = text;
}

GS::UniString TabControl::GetItemText(short tabItem) const
{
    const Detail::ItemState* s = HostState();
    if (s != nullptr && tabItem >= 1 && static_cast<std::size_t>(tabItem) <= s->tabs.size())
        return s->tabs[tabItem - 1];
    return GS::UniString();
}

void TabControl::SelectItem(short tabItem)
{
    Detail::ItemState* s = HostState();
    if (s != nullptr && tabItem >= 1 && static_cast<std::size_t>(tabItem) <= s->tabs.size())
        s->tabSelected = tabItem;
}

short TabControl::GetSelectedItem() const
{
    const Detail::ItemState* s = HostState();
    return s != nullptr ? s->tabSelected : 0;
}

TabPage* TabControl::GetTabPage(short tabItem) const
{
    const Detail::ItemState* s = HostState();
    if (s == nullptr || tabItem < 1 || static_cast<std::size_t>(tabItem) > s->tabPages.size())
        return nullptr;
    return static_cast<TabPage*>(s->tabPages[tabItem - 1]);
}

SimpleTab::SimpleTab(const Panel& panel, const Rect& rect, FrameType)
    : TabControl(panel, const_cast<Panel&>(panel).AddDynamicItem(ItemKind::TabControl, rect))
{
}

SimpleTab::~SimpleTab()
{
    // The panel may have been destroyed first.
    if (Detail::IsAlive(panel_))
        panel_->RemoveDynamicItem(item_);
}

// Tab pages --------------------------------------------------------------------

TabPage::TabPage(const TabControl& tabControl, short tabItem, GSResModule module, GSResID resId, GSResModule iconModule)
    : Panel(Detail::PanelKind::TabPage, module, resId, iconModule, Host::TabPageShiftX(), Host::TabPageShiftY()),
      parent_(tabControl.GetPanel()),
      tabItemNumber_(tabControl.GetId()),
      tabItem_(tabItem)
{
    // The page starts at the control's size; SetSize can change it later without touching the
    // control.
    const Rect r = tabControl.GetRect();
    width_ = r.GetWidth();
    height_ = r.GetHeight();
    Detail::ItemState* s = tabControl.HostState();
    if (s != nullptr && tabItem >= 1 && static_cast<std::size_t>(tabItem) <= s->tabPages.size())
        s->tabPages[tabItem - 1] = this;
    else
        Host::RecordError("A tab page was built on a tab item that does not exist.");
}

TabPage::~TabPage()
{
    if (!Detail::IsAlive(parent_))
        return;
    if (Detail::ItemState* s = parent_->FindItem(tabItemNumber_)) {
        // Matched by address, not by tab number, so a newer page that took over the slot stays
        // registered.
        for (Panel*& page : s->tabPages) {
            if (page == this)
                page = nullptr;
        }
    }
}

short TabPage::GetOriginalHeight(GSResModule module, GSResID resId)
{
    std::string json;
    if (!RS::ReadResourceFile(module, "dialogs/" + std::to_string(resId) + ".json", &json))
        return 0;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    // The order matters: RapidJSON asserts on HasMember for a non-object and on reading a member
    // that is absent.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("height") || !doc["height"].IsInt())
        return 0;
    return static_cast<short>(doc["height"].GetInt());
}

Rect TabPage::GetRect() const
{
    // Position follows the control, size is the page's own; with the parent gone the position is
    // that of a default Rect.
    Rect control;
    if (Detail::IsAlive(parent_)) {
        if (const Detail::ItemState* s = parent_->FindItem(tabItemNumber_))
            control = s->rect;
    }
    return Rect(control.GetLeft(), control.GetTop(), static_cast<short>(control.GetLeft() + width_),
                static_cast<short>(control.GetTop() + height_));
}

void TabPage::SetSize(short width, short height)
{
    width_ = width;
    height_ = height;
}

}  // namespace DG
