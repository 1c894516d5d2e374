#pragma once
// The Re-sync Documents dialog: which Word documents to update from the
// workbook (a folder's .docx files or documents picked one by one), the
// project column for documents that record none, and whether they are
// updated in place or saved as copies elsewhere. The documents are scanned
// and classified on opening and after every change of the source; the
// summary line says what a run would do. Dialog resource 29310; main thread.
#include <string>
#include <vector>

#include "dg/DG.h"
#include "gs/Array.h"
#include "pvx/BatchRunners.h"
#include "pvx/DocumentSearch.h"
#include "pvx/WorkbookSnapshot.h"
#include "pvx/ui/PaletteArt.h"

namespace Pvx {

class ResyncDialog : public DG::ModalDialog,
                     public DG::PanelObserver,
                     public DG::ButtonItemObserver,
                     public DG::ListBoxObserver,
                     public DG::PopUpObserver,
                     public DG::CheckItemObserver,
                     public DG::RadioItemObserver,
                     public DG::UserItemObserver {
public:
    enum { ResourceId = 29310 };
    enum Item : short {
        ResyncButton = 1,
        CancelButton,
        SourceBar,
        SourcePopup = 5,
        SubfoldersCheck,
        DocumentsBar,
        DocumentList,
        ColumnPopup = 10,
        SavingBar,
        InPlaceRadio,
        CopiesRadio,
        CopiesPopup,
        SummaryItem
    };
    static constexpr size_t kMaxDocuments = 500;

    struct Input {
        GS::UniString workbook;
        const WorkbookSnapshot* snapshot = nullptr;  // not owned; outlives the dialog
        int column = -1;                             // chosen on the page
        GS::UniString folder;                        // to start with
    };

    struct Row {
        std::string path;
        std::string name;  // relative to the scanned folder, or the file name
        Batch::Classified classified;
        bool ticked = false;
    };

    explicit ResyncDialog(const Input& input);
    ~ResyncDialog() override;

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override;
    void ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;

    std::string ColumnOf(const Row& row) const;
    GS::UniString CopiesFolderProblem() const;

    GS::UniString workbook;
    const WorkbookSnapshot* snapshot = nullptr;
    std::vector<Batch::Column> columns;
    GS::UniString sourceFolder;
    GS::Array<GS::UniString> chosenDocuments;
    GS::Array<GS::UniString> sources;
    std::vector<int> sourceEntries;
    GS::UniString copiesFolder;
    GS::Array<GS::UniString> copyFolders;
    std::vector<int> copyEntries;
    std::vector<Row> rows;
    bool truncated = false;
    bool scanning = false;
    GS::UniString scanMessage;
    PaletteArt::Severity summaryKind = PaletteArt::Info;
    GS::UniString summary;
    bool canResync = false;
    ResyncSetup setup;

private:
    void FillSources();
    void FillCopyFolders();
    void Scan();
    void FillDocuments();
    void Update();
    void Toggle(short row);
    void Accept();
    void ToggleHeader();
    GS::UniString PopupColumnName() const;
    size_t TickedRows() const;
    size_t MadeRows() const;

    DG::Button resyncButton_, cancelButton_;
    DG::UserItem sourceBar_;
    DG::PopUp sourcePopup_;
    DG::CheckBox subfoldersCheck_;
    DG::UserItem documentsBar_;
    DG::SingleSelListBox documentList_;
    DG::PopUp columnPopup_;
    DG::UserItem savingBar_;
    DG::RadioButton inPlaceRadio_, copiesRadio_;
    DG::PopUp copiesPopup_;
    DG::UserItem summaryItem_;
    bool accepting_ = false;
};

}  // namespace Pvx
