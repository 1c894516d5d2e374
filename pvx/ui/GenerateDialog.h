#pragma once
// The Generate Documents dialog: which templates to fill, for which project
// columns, into which folder, under which file-name pattern, and what happens
// to documents that already exist. Every change plans the whole run again for
// the summary line and the Generate button; acceptance fills `setup` and
// stores the choices in the settings. Dialog resource 29300; main thread.
#include <vector>

#include "dg/DG.h"
#include "pvx/BatchRunners.h"
#include "pvx/WorkbookSnapshot.h"
#include "pvx/ui/PaletteArt.h"

namespace Pvx {

class GenerateDialog : public DG::ModalDialog,
                       public DG::PanelObserver,
                       public DG::ButtonItemObserver,
                       public DG::ListBoxObserver,
                       public DG::PopUpObserver,
                       public DG::CheckItemObserver,
                       public DG::TextEditBaseObserver,
                       public DG::UserItemObserver {
public:
    enum { ResourceId = 29300 };
    enum Item : short {
        GenerateButton = 1,
        CancelButton,
        TemplatesBar,
        TemplateList,
        AddButton,
        RemoveButton,
        ProjectsBar,
        ProjectList,
        SelectAllButton,
        OnlyThisButton,
        OutputBar,
        FolderPopup = 13,
        SubfoldersCheck,
        PatternEdit = 16,
        ExampleText,
        TokenText,
        ExistingPopup = 20,
        SummaryItem
    };

    struct Input {
        GS::UniString workbook;
        const WorkbookSnapshot* snapshot = nullptr;  // not owned; outlives the dialog
        std::vector<int> openColumns;                // the open project's columns
        int column = -1;                             // chosen on the page
    };

    struct TemplateRow {
        GS::UniString path;
        bool exists = false;
        bool ticked = false;
    };

    explicit GenerateDialog(const Input& input);
    ~GenerateDialog() override;

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override;
    void ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;

    Batch::GenerateRequest Request() const;

    GS::UniString workbook;
    const WorkbookSnapshot* snapshot = nullptr;
    std::vector<int> openColumns;
    int openColumn = -1;
    std::vector<TemplateRow> rows;
    std::vector<bool> projectTicks;
    GS::UniString folder;
    std::vector<int> folderEntries;
    PaletteArt::Severity summaryKind = PaletteArt::Info;
    GS::UniString summary;
    bool canGenerate = false;
    GenerateSetup setup;

private:
    void LoadTemplates();
    void FillTemplates();
    void FillProjects();
    void FillFolders();
    void Update();
    void ToggleTemplate(short row);
    void ToggleProject(short row);
    void AddTemplates();
    void RemoveTemplate();
    void SaveTemplateSet() const;
    void Accept();
    size_t TickedRows() const;
    size_t ExistingRows() const;
    size_t TickedProjects() const;

    DG::Button generateButton_, cancelButton_;
    DG::UserItem templatesBar_;
    DG::SingleSelListBox templateList_;
    DG::Button addButton_, removeButton_;
    DG::UserItem projectsBar_;
    DG::SingleSelListBox projectList_;
    DG::Button selectAllButton_, onlyThisButton_;
    DG::UserItem outputBar_;
    DG::PopUp folderPopup_;
    DG::CheckBox subfoldersCheck_;
    DG::TextEdit patternEdit_;
    DG::LeftText exampleText_, tokenText_;
    DG::PopUp existingPopup_;
    DG::UserItem summaryItem_;
    bool accepting_ = false;
};

}  // namespace Pvx
