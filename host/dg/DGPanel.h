#pragma once
// DG::Panel: the common base of palettes, modal dialogs and tab pages. A panel
// is built from one dialog resource of a resource module:
//   dialogs/<id>.json  {"kind", "title", "width", "height", "minWidth",
//                       "minHeight", "grow", "items": [...]}
// Each item: {"item": n (1, 2, 3 … in order), "kind" (see DG::ItemKind),
// "rect": [left, top, width, height], and as the kind needs: "text", "icon",
// "group", "min", "max", "value", "checked", "enabled", "visible", "small"}.
// Icons are icons/<id>.png below the same module folder.
//
// The panel keeps every item's state, also for items that only exist in the
// resource; item objects (DG::Button …) are views bound to (panel, number).
#include "dg/DGEvents.h"
#include "dg/DGTypes.h"
#include "gfx/GfxColor.h"
#include "gfx/NativeContext.h"
#include "gs/ResModule.h"
#include "gs/UniString.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace DG {

class Panel;

namespace Detail {

struct ListCell {
    GS::UniString text;
    short icon = 0;
    bool iconEnabled = true;
    std::optional<Gfx::Color> color;
};

struct ListRow {
    std::vector<ListCell> cells;  // one per tab field, 0-based
    std::optional<Gfx::Color> color;
    std::optional<Gfx::Color> background;
};

struct TabField {
    short begin = 0;
    short end = 0;
    short justification = 0;  // 0 left, 256 centre, 512 right
    short truncation = 0;     // 0 none, 4096 end, 8192 middle
    bool separator = false;
    bool enabled = true;
};

struct HeaderItem {
    GS::UniString text;
    short size = 0;
    short justification = 0;
    short truncation = 0;
    short icon = 0;
    short arrow = 0;  // 0 none, 1 up, 2 down
};

struct ListModel {
    std::vector<TabField> fields;
    std::vector<HeaderItem> header;
    bool headerSynchronised = true;
    bool headerButtons = false;
    bool hasHeader = false;
    short headerHeight = 0;
    short rowHeight = 16;
    std::vector<ListRow> rows;  // row r is rows[r - 1]
    short selected = 0;         // 0 none
    short scroll = 1;           // the first row shown
    int drawDisabled = 0;
};

struct PopUpEntry {
    GS::UniString text;
    short icon = 0;
    bool separator = false;
};

struct ItemState {
    short number = 0;
    ItemKind kind = ItemKind::UserItem;
    Rect rect;  // in the panel's coordinates
    GS::UniString text;
    short icon = 0;
    bool visible = true;
    bool enabled = true;
    bool checked = false;  // checks and radios
    short group = 0;       // radio group
    double value = 0.0;    // sliders, real edits
    double min = 0.0;
    double max = 100.0;
    bool small = false;    // small font
    bool vCenter = false;  // a one-line static text on the baseline of a field of its height
    short alignment = 0;
    bool mouseMoveEvents = false;
    bool dynamic = false;  // made at run time, not in the resource
    int redraws = 0;       // redraw and invalidate requests, for tests
    ListModel list;
    std::vector<PopUpEntry> popUp;
    short popUpSelected = 0;
    std::vector<GS::UniString> tabs;  // tab control titles
    short tabSelected = 0;
    std::vector<Panel*> tabPages;  // page of tab item k is tabPages[k - 1]
    std::vector<std::pair<Item*, ItemObserver*>> observers;
    // A user item's last drawing. Each redraw starts it afresh in the storage
    // of the one before, as a window keeps its backing store.
    NewDisplay::NativeContext drawing;
};

enum class PanelKind { Modal, Palette, Modeless, TabPage };

struct HotKey {
    short id = 0;
    short key = 0;
    short modifiers = 0;
};

}  // namespace Detail

class Panel {
public:
    virtual ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The host's dialog id, unique while the panel lives.
    short GetId() const { return id_; }
    GSResID GetResourceId() const { return resId_; }
    GSResModule GetResourceModule() const { return module_; }
    GSResModule GetIconModule() const { return iconModule_; }
    // False when the resource could not be read; LoadError says why.
    bool IsValid() const { return valid_; }
    const std::string& LoadError() const { return loadError_; }

    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);

    short RegisterHotKey(Key::Code key, Key::Modifier modifiers = Key::NoModifier);
    void UnregisterHotKey(short id);

    // Disables every item for a while; EnableItems ends it.
    void DisableItems();
    void EnableItems();
    bool ItemsDisabled() const { return itemsDisabled_; }

    short GetItemCount() const { return static_cast<short>(items_.size()); }

    // The host side, for items, the driver and the renderer.
    Detail::ItemState* FindItem(short number);
    const Detail::ItemState* FindItem(short number) const;
    const std::map<short, Detail::ItemState>& Items() const { return items_; }
    std::map<short, Detail::ItemState>& MutableItems() { return items_; }
    short AddDynamicItem(ItemKind kind, const Rect& rect);
    void RemoveDynamicItem(short number);
    Detail::PanelKind Kind() const { return kind_; }
    const std::vector<PanelObserver*>& PanelObservers() const { return panelObservers_; }
    const std::vector<Detail::HotKey>& HotKeys() const { return hotKeys_; }
    const GS::UniString& Title() const { return title_; }
    short DesignWidth() const { return designWidth_; }
    short DesignHeight() const { return designHeight_; }
    // Directions the user may resize it in: 0 none, 1 horizontal, 2 vertical, 3 both.
    short GrowDirections() const { return grow_; }

protected:
    Panel(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule, short shiftX = 0,
          short shiftY = 0);

    GS::UniString title_;
    short designWidth_ = 0;
    short designHeight_ = 0;
    short minWidth_ = 0;
    short minHeight_ = 0;
    short grow_ = 0;  // 0 none, 1 horizontal, 2 vertical, 3 both

private:
    Detail::PanelKind kind_;
    short id_ = 0;
    GSResModule module_;
    GSResID resId_;
    GSResModule iconModule_;
    bool valid_ = false;
    std::string loadError_;
    bool itemsDisabled_ = false;
    short nextHotKey_ = 1;
    std::map<short, Detail::ItemState> items_;
    std::vector<PanelObserver*> panelObservers_;
    std::vector<Detail::HotKey> hotKeys_;
};

namespace Detail {

// Every living panel by its dialog id, in creation order.
const std::vector<Panel*>& LivePanels();
bool IsAlive(const Panel* panel);
Panel* PanelById(short id);

// Calls fn(observer) for each panel observer attached when the call began and
// still attached, while the panel lives.
template <typename Fn> void ForEachPanelObserver(Panel& panel, Fn fn)
{
    const std::vector<PanelObserver*> observers = panel.PanelObservers();
    for (PanelObserver* observer : observers) {
        if (!IsAlive(&panel))
            return;
        const auto& now = panel.PanelObservers();
        if (std::find(now.begin(), now.end(), observer) != now.end())
            fn(*observer);
    }
}

// Calls fn(observer, sourceItem) for each observer of item `number` that is an
// ObserverT, on a copy of the list, skipping those detached meanwhile.
template <typename ObserverT, typename Fn> void ForEachItemObserver(Panel& panel, short number, Fn fn)
{
    ItemState* state = panel.FindItem(number);
    if (state == nullptr)
        return;
    const auto observers = state->observers;
    for (const auto& entry : observers) {
        if (!IsAlive(&panel))
            return;
        state = panel.FindItem(number);
        if (state == nullptr)
            return;
        if (std::find(state->observers.begin(), state->observers.end(), entry) == state->observers.end())
            continue;
        if (auto* typed = dynamic_cast<ObserverT*>(entry.second))
            fn(*typed, entry.first);
    }
}

}  // namespace Detail

}  // namespace DG
