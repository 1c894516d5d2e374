#pragma once
// Shell::MessagesPage: the palette's Notifications page (dialog resource
// 32240): a header with the count of new messages, up to five message cards
// (folded to one line or open with label, title, body and link button), an
// empty box when there is none, Refresh and the offers check box. It reads and
// drives the feed service only. Main thread only.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/MessagesModel.h"
#include "shell/Page.h"

namespace Shell {

class MessagesPage : public Page,
                     public DG::ButtonItemObserver,
                     public DG::CheckItemObserver,
                     public DG::UserItemObserver {
public:
    enum { ResourceId = 32240 };
    static constexpr int kSlots = 5;

    MessagesPage(PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~MessagesPage() override;

    void RedrawDrawnItems() override;
    void RefreshCounters() override;
    void Shown() override;
    void Hidden() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;

private:
    void Fold();
    short OpenHeight(const Core::MessagesModel::Shown& card) const;
    short CardHeight(size_t slot) const;
    std::string ViewKey() const;
    void Layout();
    int SlotOf(const DG::Item* item) const;
    GS::UniString HeaderMeta() const;
    GS::UniString EmptyText() const;
    void DrawCard(NewDisplay::NativeContext& ctx, size_t slot, float w, float h) const;

    DG::UserItem header;
    DG::UserItem emptyBox;
    DG::Button refresh;
    DG::CheckBox offers;
    std::vector<std::unique_ptr<DG::UserItem>> cards;
    std::vector<std::unique_ptr<DG::Button>> links;

    std::vector<Core::MessagesModel::Shown> shown;
    std::vector<bool> folded;
    std::set<std::string> opened;
    std::set<std::string> seen;
    std::string viewKey;
    short laidOutHeight = 0;
    bool built = false;
};

}  // namespace Shell
