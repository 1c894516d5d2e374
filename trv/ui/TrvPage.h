#pragma once
// Trv::TrvPage: Terrivo's page in the suite's palette (dialog resource 31200).
// One button opens the import dialog; the recent DXF files, newest first,
// reopen a file with one click (a file that has gone is taken off the list
// with an explanation); a card shows the last mesh made. Everything comes from
// the tool's settings record; the palette owns the page. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "dg/DG.h"
#include "shell/Page.h"

namespace Trv {

class TrvPage : public Shell::Page,
                public DG::ButtonItemObserver,
                public DG::ListBoxObserver,
                public DG::UserItemObserver {
public:
    enum { ResourceId = 31200, ButtonIcon = 31102, FileIcon = 31141 };

    struct Row {
        std::string path;  // UTF-8, as stored
        std::string name;
        std::string when;
        bool missing = false;
    };

    TrvPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~TrvPage() override;

    void RedrawDrawnItems() override;
    void RefreshCounters() override;
    void Shown() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;

    // After every run of the import dialog: the recent files and the last result again.
    void Reload();
    // Rebuilds the rows from the settings and re-tests every file.
    void FillRecent();
    // A click on list row `row` (from 1).
    void RecentPicked(short row);

    const std::vector<Row>& Rows() const { return rows; }

private:
    DG::LeftText intro;
    DG::Button openButton;
    DG::UserItem recentTitle;
    DG::SingleSelListBox recentList;
    DG::UserItem emptyBox;
    DG::UserItem resultTitle;
    DG::UserItem resultCard;
    std::vector<Row> rows;
};

// "today", "yesterday", "3 Mar" or "28 Dec 2024" in local time, with " 09:05"
// when withTime; empty for t ≤ 0 or a time that cannot be converted.
std::string WhenText(std::int64_t t, bool withTime);

}  // namespace Trv
