#pragma once
// Lmn::LmnPage: Lumeno's page in the palette. Three sections under drawn bars:
// Draw Order (the selection card, the order and select buttons, the
// stack-at-point switch), the stack list, and View State (cut plane, structure
// display, renovation filter, layer combination, move to layer). Host events
// reach it through the module; every action runs through Lmn::RunCommand.
#include <array>
#include <cstdint>
#include <vector>

#include "dg/DG.h"
#include "lmn/CutPlaneControl.h"
#include "lmn/DrawOrderUtils.h"
#include "lmn/GuidSet.h"
#include "lmn/LayerActions.h"
#include "lmn/LmnArt.h"
#include "lmn/ViewStatePopups.h"
#include "shell/Page.h"

namespace Lmn {

class LmnPage : public Shell::Page,
                public DG::ButtonItemObserver,
                public DG::CheckItemObserver,
                public DG::UserItemObserver,
                public DG::ListBoxObserver,
                public DG::PopUpObserver,
                public DG::RealEditObserver {
public:
    enum Command { BringToFront, SendToBack, BringForward, SendBackward, ResetOrder, SelectAbove, SelectBelow };
    enum PopUpKind { StructureKind, RenovationKind, LayerCombKind, MoveToLayerKind };
    // Pending refresh: 1 the stack and the card, 2 everything.
    enum Refresh : int { kRefreshNone = 0, kRefreshStack = 1, kRefreshAll = 2 };

    LmnPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~LmnPage() override;

    void RedrawDrawnItems() override;
    void Idle() override;
    void Shown() override;
    void ItemsEnabled() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;
    void UserItemMouseEntered(const DG::UserItemMouseEnterEvent& ev) override;
    void UserItemMouseExited(const DG::UserItemMouseExitEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

    // The road of host events (the module calls these).
    void QueueRefresh(int level);
    void SelectionChanged();
    void ProjectChanged();
    void ElementsCreated();

    void ApplyLayout(bool notify);
    void SetUpStackColumns();
    void RefreshAll();
    void RefreshStackIfChanged();
    void ShowStack(const GS::Array<DrawOrderUtils::StackItem>& stack);
    void FillList();
    void Update();
    void ApplyRowTints(const GS::Array<API_Guid>& selected);
    void RefreshSelectedElevations(const GS::Array<API_Guid>& selected);
    GS::Array<API_Guid> GetSelectedGuids() const;
    void RunOrderCommand(Command command);
    void PickInspectPoint();
    void ApplyPopUp(PopUpKind kind);
    void ApplyCutPlane();
    void LogLayoutOffset();

    // What the page shows, for its tests and pictures.
    int PendingRefresh() const { return pending_; }
    const GS::Array<DrawOrderUtils::StackItem>& ViewStack() const { return viewStack_; }
    const GS::Array<DrawOrderUtils::StackItem>& ListStack() const { return listStack_; }
    const Art::CardContent& Card() const { return card_; }
    GS::UniString BarTitle(short bar) const;
    GS::UniString BarNote(short bar) const;

private:
    void RefreshViewState();
    // Rows of the list: the list stack's, up to the list box's limit.
    USize ListRows() const;
    GS::UniString LevelText(const GS::Array<API_Guid>& guids) const;
    // Tints the list's rows of the chosen elements; `byRow`, when given,
    // tells that for each row of the view's stack, which the list shows.
    void TintRows(const GuidSet& chosen, const std::vector<char>* byRow);
    void RefreshElevations(const GuidSet& chosen);

    DG::UserItem orderBar_, card_item_;
    DG::Button front_, back_, forward_, backward_, reset_;
    DG::Separator separator_;
    DG::Button above_, below_;
    DG::PushCheck pick_;
    DG::UserItem stackBar_;
    DG::SingleSelListBox list_;
    DG::UserItem viewBar_;
    DG::IconItem cutIcon_;
    DG::LeftText cutLabel_;
    CutPlaneControl cut_;
    DG::IconItem structureIcon_;
    DG::LeftText structureLabel_;
    StructureDisplayPopup structure_;
    DG::IconItem renovationIcon_;
    DG::LeftText renovationLabel_;
    RenovationQuickSwitch renovation_;
    DG::IconItem combinationIcon_;
    DG::LeftText combinationLabel_;
    LayerCombQuickSwitch combinations_;
    DG::IconItem layerIcon_;
    DG::LeftText layerLabel_;
    LayerActions layers_;
    DG::Button course_;

    std::array<DG::Item*, 31> items_{};  // by item number
    int pending_ = kRefreshNone;
    GS::Array<DrawOrderUtils::StackItem> viewStack_;
    GS::Array<DrawOrderUtils::StackItem> listStack_;
    GuidSet selection_;               // the selection as last read, for look-ups by GUID
    std::vector<char> viewSelected_;  // by index of the view stack, as of the last Update
    bool listIsView_ = false;         // the list shows the view stack (not the stack at a point)
    GS::Array<short> tintedRows_;     // rows with the selection's tint, as last applied
    bool elevationColumn_ = false;
    Art::CardContent card_;
    GS::Array<DG::Icon> listIcons_;
    short sectionHeights_[3] = {221, 230, 249};
    DG::UserItem* hovered_ = nullptr;
    int loggedDx_ = -100000, loggedDy_ = -100000;
    std::int64_t lastPeriodic_ = 0;
    bool periodicRan_ = false;
};

}  // namespace Lmn
