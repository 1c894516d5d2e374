#pragma once
// Pavox's page in the palette: the "Project Info" section (project card,
// workbook and column pop-ups, Sync, message line) and the "Documentation"
// section (templates and folder pop-ups, Generate and Re-sync, last result),
// each collapsible, and a help button. Tab-page resource 29200; main thread.
// The card's and result's words are in pvx/ui/PvxPageTexts.cpp.
#include <cstdint>
#include <vector>

#include "dg/DG.h"
#include "pvx/BatchRunners.h"
#include "pvx/OpenProject.h"
#include "pvx/WorkbookState.h"
#include "pvx/ui/PaletteArt.h"
#include "shell/Page.h"

namespace Pvx {

// "today 09:05", "yesterday 23:10", "3 Mar 14:00" or "3 Mar 2025"; empty
// for a time below 1.
GS::UniString FormatWhen(std::int64_t when);

class PvxPage : public Shell::Page,
                public DG::ButtonItemObserver,
                public DG::UserItemObserver,
                public DG::PopUpObserver {
public:
    enum { ResourceId = 29200 };
    enum Item : short {
        ProjectBar = 1,
        Card,
        WorkbookIcon,
        WorkbookCaption,
        WorkbookPopup,
        ColumnIcon,
        ColumnCaption,
        ColumnPopup,
        SyncButton,
        MessageLine,
        DocumentationBar,
        TemplatesIcon,
        TemplatesCaption,
        TemplatesPopup,
        FolderIcon,
        FolderCaption,
        FolderPopup,
        GenerateButton,
        ResyncButton,
        ResultLine,
        ShowButton,
        HelpButton
    };

    struct PopupEntry {
        static constexpr int kLabel = 0;
        static constexpr int kRemembered = 1;  // a remembered file or folder
        static constexpr int kChoose = 2;      // the Choose… command
        static constexpr int kProjectColumn = 3;

        int kind = kLabel;
        int index = -1;  // into the remembered list or the columns; -1 for none
    };

    PvxPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem);
    ~PvxPage() override;

    void RedrawDrawnItems() override;
    void Shown() override;
    void ItemsEnabled() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;
    void UserItemMouseEntered(const DG::UserItemMouseEnterEvent& ev) override;
    void UserItemMouseExited(const DG::UserItemMouseExitEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;

    // Re-reads the open project and the workbook and redraws.
    void Refresh();
    void ProjectClosed();
    void RefreshReservation();

    GS::UniString WorkbookPath() const;
    GS::UniString ColumnName() const;
    bool IsOtherProjectsColumn() const;
    bool CanSync() const;
    bool CanMakeDocuments() const;
    GS::UniString LastResultPath() const;

    void ApplyLayout(bool notify);
    void FillPopups();
    void UpdateControls();
    bool ChooseWorkbook();
    bool ChooseTemplates();
    bool ChooseFolder();

    void DoSync();
    void DoGenerate();
    void DoResync();
    void DoShow();
    // Files a finished batch under the project's key, else in the page state.
    void RememberBatch(const BatchSummary& summary, bool resynced);

    PaletteArt::CardContent CardContent() const;
    PaletteArt::Severity MessageSeverity(GS::UniString& text) const;
    PaletteArt::ResultContent ResultContent() const;
    int SectionOfBar(const DG::Item& item) const;
    void LogLayoutOffset();

    OpenProject project;
    WorkbookInfo info;
    int column = kNoColumn;
    bool projectInfoOpen = true;
    bool documentationOpen = true;
    short projectInfoHeight = 240;
    short documentationHeight = 168;
    GenerateSetup generateSetup;  // of the last accepted Generate dialog
    ResyncSetup resyncSetup;      // of the last accepted Re-sync dialog

    const std::vector<PopupEntry>& Entries(short popup) const;

private:
    bool IsMatching(int index) const;
    void RedrawAll();
    void ColumnChosen(int index);
    // Runs the accepted batch with the page busy, logs and files its result.
    void RunAcceptedBatch(bool resynced);

    std::vector<DG::Item*> items_;  // by id - 1
    DG::UserItem projectBar_, card_;
    DG::IconItem workbookIcon_;
    DG::LeftText workbookCaption_;
    DG::PopUp workbookPopup_;
    DG::IconItem columnIcon_;
    DG::LeftText columnCaption_;
    DG::PopUp columnPopup_;
    DG::Button sync_;
    DG::UserItem message_, documentationBar_;
    DG::IconItem templatesIcon_;
    DG::LeftText templatesCaption_;
    DG::PopUp templatesPopup_;
    DG::IconItem folderIcon_;
    DG::LeftText folderCaption_;
    DG::PopUp folderPopup_;
    DG::Button generate_, resync_;
    DG::UserItem result_;
    DG::Button show_;
    DG::IconButton help_;
    std::vector<PopupEntry> workbookEntries_, columnEntries_, templateEntries_, folderEntries_;
    const DG::Item* hoveredBar_ = nullptr;
    int loggedOffset_[2] = {-100000, -100000};
};

}  // namespace Pvx
