/*
 * Lets the user tick templates and projects, choose a folder and naming rules, and turns the
 * result into a setup for generating documents. The ticks live in `rows` and `projectTicks`; the
 * list boxes only mirror them, row n showing element n - 1. Each handler changes that state and
 * then calls Update(), which builds a request from it, plans the documents and sets the summary,
 * the example and the Generate button. Accept() goes through the same steps once more before it
 * fills `setup`, stores the settings and closes. The templates and folders come from the settings,
 * the projects from the caller's snapshot.
 */
#include "pvx/ui/GenerateDialog.h"

#include <algorithm>
#include <initializer_list>

#include "api/ACAPinc.h"
#include "pvx/BatchNames.h"
#include "pvx/DocxPackage.h"
#include "pvx/Settings.h"
#include "pvx/WorkbookState.h"
#include "pvx/ui/DialogKit.h"
#include "pvx/ui/DialogTexts.h"
#include "pvx/ui/IconIds.h"

namespace Pvx {

namespace {

using DialogTexts::Count;
using DialogTexts::Ellipsis;

constexpr unsigned kRecentTemplates = 20;
constexpr unsigned kRecentFolders = 6;
constexpr short kDocumentIcon = IconIds::kDocument;
constexpr short kOpenProjectIcon = IconIds::kGreenDocument;
// Used when the settings hold no pattern.
const char* const kDefaultPattern = "{project} - {template}";

// Appends one path unless it is already in the list, which keeps the order of first appearance.
void AddAll(GS::Array<GS::UniString>& list, const GS::UniString& path)
{
    if (!list.Contains(path))
        list.Push(path);
}

}  // namespace

GenerateDialog::GenerateDialog(const Input& input)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), ResourceId, ACAPI_GetOwnResModule()),
      generateButton_(*this, GenerateButton),
      cancelButton_(*this, CancelButton),
      templatesBar_(*this, TemplatesBar),
      templateList_(*this, TemplateList),
      addButton_(*this, AddButton),
      removeButton_(*this, RemoveButton),
      projectsBar_(*this, ProjectsBar),
      projectList_(*this, ProjectList),
      selectAllButton_(*this, SelectAllButton),
      onlyThisButton_(*this, OnlyThisButton),
      outputBar_(*this, OutputBar),
      folderPopup_(*this, FolderPopup),
      subfoldersCheck_(*this, SubfoldersCheck),
      patternEdit_(*this, PatternEdit),
      exampleText_(*this, ExampleText),
      tokenText_(*this, TokenText),
      existingPopup_(*this, ExistingPopup),
      summaryItem_(*this, SummaryItem)
{
    Attach(static_cast<DG::PanelObserver&>(*this));
    for (DG::Button* b :
         {&generateButton_, &cancelButton_, &addButton_, &removeButton_, &selectAllButton_, &onlyThisButton_})
        b->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    templateList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    projectList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    folderPopup_.Attach(static_cast<DG::PopUpObserver&>(*this));
    existingPopup_.Attach(static_cast<DG::PopUpObserver&>(*this));
    subfoldersCheck_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    patternEdit_.Attach(static_cast<DG::TextEditBaseObserver&>(*this));
    for (DG::UserItem* u : {&templatesBar_, &projectsBar_, &outputBar_, &summaryItem_})
        u->Attach(static_cast<DG::UserItemObserver&>(*this));

    workbook = input.workbook;
    snapshot = input.snapshot;
    openColumns = input.openColumns;
    // The column for Only This Project: the first one that belongs to the open project, else the
    // column handed in.
    openColumn = openColumns.empty() ? input.column : openColumns.front();

    const std::pair<DG::Button*, std::pair<GS::UniString, short>> captions[] = {
        {&addButton_, {Ellipsis("Add Templates"), IconIds::kAddTemplates}},
        {&removeButton_, {"Remove", IconIds::kRemove}},
        {&selectAllButton_, {"Select All", IconIds::kSelectAll}},
        {&onlyThisButton_, {"Only This Project", IconIds::kOnlyThisProject}},
    };
    for (const auto& [button, caption] : captions) {
        button->SetText(caption.first);
        button->SetIcon(DialogKit::OwnIcon(caption.second));
        button->SetAlignment(DG::ButtonItem::Left);
    }
    tokenText_.SetText("Tokens: {project}  {template}  {date}, and any Excel field as {{Field Name}}");

    DialogKit::SetUpList(templateList_, {{28, ""}, {300, "Template"}, {0, "Folder"}});
    DialogKit::SetUpList(projectList_, {{28, ""}, {300, "Excel column"}, {130, "Project Number"}, {0, ""}});

    LoadTemplates();
    const size_t projects = snapshot != nullptr ? snapshot->projects.size() : 0;
    // One tick for each column of the snapshot, and none without a snapshot. Code that loops over
    // the ticks can therefore use `snapshot` without testing it for null.
    projectTicks.assign(projects, false);
    // The column may be negative or beyond the snapshot; then no project starts out ticked.
    if (input.column >= 0 && static_cast<size_t>(input.column) < projects)
        projectTicks[static_cast<size_t>(input.column)] = true;
    FillTemplates();
    FillProjects();

    const Settings& s = Settings::Get();
    folder = s.folders.IsEmpty() ? GS::UniString() : s.folders[0];
    FillFolders();

    subfoldersCheck_.SetState(s.generateSubfolders);
    patternEdit_.SetText(s.generatePattern.IsEmpty() ? GS::UniString(kDefaultPattern) : s.generatePattern);
    existingPopup_.DeleteAllItems();
    for (const char* text : {"Skip them", "Replace, keep a backup", "Add a number"}) {
        existingPopup_.AppendItem();
        existingPopup_.SetItemText(existingPopup_.GetItemCount(), text);
    }
    // The stored values 0 to 2 are the items 1 to 3. A value outside that range selects the first
    // item, which skips existing files.
    existingPopup_.SelectItem(
        static_cast<short>(s.generateExisting >= 0 && s.generateExisting <= 2 ? s.generateExisting + 1 : 1));
    Update();
}

// Undoes each Attach() of the constructor, so an item attached there needs its Detach() here.
GenerateDialog::~GenerateDialog()
{
    for (DG::Button* b :
         {&generateButton_, &cancelButton_, &addButton_, &removeButton_, &selectAllButton_, &onlyThisButton_})
        b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    templateList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    projectList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    folderPopup_.Detach(static_cast<DG::PopUpObserver&>(*this));
    existingPopup_.Detach(static_cast<DG::PopUpObserver&>(*this));
    subfoldersCheck_.Detach(static_cast<DG::CheckItemObserver&>(*this));
    patternEdit_.Detach(static_cast<DG::TextEditBaseObserver&>(*this));
    for (DG::UserItem* u : {&templatesBar_, &projectsBar_, &outputBar_, &summaryItem_})
        u->Detach(static_cast<DG::UserItemObserver&>(*this));
    Detach(static_cast<DG::PanelObserver&>(*this));
}

// ---- lists ------------------------------------------------------------------------------------------

void GenerateDialog::LoadTemplates()
{
    // Rebuilds the rows from the settings, so ticks that were not stored there are lost. A missing
    // file keeps its row but is never ticked.
    const Settings& s = Settings::Get();
    rows.clear();
    for (const GS::UniString& path : s.templates) {
        const bool exists = FileExists(path);
        rows.push_back({path, exists, exists && s.generateTemplates.Contains(path)});
    }
    // With nothing ticked the first row is taken, provided its file exists; later rows are not
    // tried.
    if (!rows.empty() && TickedRows() == 0 && rows.front().exists)
        rows.front().ticked = true;
}

size_t GenerateDialog::TickedRows() const
{
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const TemplateRow& r) { return r.ticked; }));
}

// The number of rows that can be ticked, which SetHeaderTick() needs to tell a full tick from a
// partial one.
size_t GenerateDialog::ExistingRows() const
{
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const TemplateRow& r) { return r.exists; }));
}

size_t GenerateDialog::TickedProjects() const
{
    return static_cast<size_t>(std::count(projectTicks.begin(), projectTicks.end(), true));
}

// Appends the rows in the order of `rows`, because the click and remove handlers turn a list row
// straight into an index.
void GenerateDialog::FillTemplates()
{
    const PaletteArt::Theme theme = PaletteArt::CurrentTheme(*this);
    templateList_.DisableDraw();
    templateList_.DeleteAllItems();
    for (const TemplateRow& r : rows) {
        templateList_.AppendItem();
        const short row = templateList_.GetItemCount();
        templateList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(r.ticked, r.exists)));
        templateList_.SetTabItemIcon(row, 2, DialogKit::OwnIcon(kDocumentIcon));
        templateList_.SetTabItemText(row, 2, FileNameOf(r.path));
        if (r.exists) {
            templateList_.SetTabItemText(row, 3, DialogKit::ShortPath(FolderOf(r.path)));
        } else {
            // The folder column carries the advice for a missing file. The row stays in the list
            // so that it can be selected and removed.
            templateList_.SetTabItemText(row, 3, "Not found: remove it, then add it again");
            templateList_.SetTabItemColor(row, 2, theme.dimText);
            templateList_.SetTabItemColor(row, 3, theme.warning);
        }
    }
    DialogKit::SetHeaderTick(templateList_, TickedRows(), ExistingRows());
    templateList_.EnableDraw();
    templateList_.Redraw();
}

// Unlike the templates, each project can be ticked, so the icon is always the enabled one and the
// header counts against all of them.
void GenerateDialog::FillProjects()
{
    projectList_.DisableDraw();
    projectList_.DeleteAllItems();
    for (size_t i = 0; i < projectTicks.size(); ++i) {
        const Batch::Project& p = snapshot->projects[i];
        projectList_.AppendItem();
        const short row = projectList_.GetItemCount();
        projectList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(projectTicks[i], true)));
        projectList_.SetTabItemText(row, 2, DialogKit::Uni(p.column));
        projectList_.SetTabItemText(row, 3, DialogKit::Uni(p.number));
        // More than one column may belong to the open project, and each of them gets the mark.
        for (int open : openColumns) {
            if (open == static_cast<int>(i)) {
                projectList_.SetTabItemIcon(row, 4, DialogKit::OwnIcon(kOpenProjectIcon));
                projectList_.SetTabItemText(row, 4, "Open project");
                break;
            }
        }
    }
    DialogKit::SetHeaderTick(projectList_, TickedProjects(), projectTicks.size());
    projectList_.EnableDraw();
    projectList_.Redraw();
}

// The codes must be replaced with every refill, as PopUpChanged() reads the selection through
// them. The single extra item gets the code -100.
void GenerateDialog::FillFolders()
{
    folderEntries = DialogKit::FillFolderPopup(folderPopup_, Settings::Get().folders, folder,
                                               {Ellipsis("Choose Folder")}, GS::UniString());
}

// ---- the plan ------------------------------------------------------------------------------------------

Batch::GenerateRequest GenerateDialog::Request() const
{
    // Reads the current state of the dialog without changing it. Update() uses the result for the
    // plan and Accept() for the setup, so both see the same rules.
    Batch::GenerateRequest request;
    for (const TemplateRow& r : rows) {
        // A missing file is left out here as well, whatever its tick says.
        if (r.ticked && r.exists) {
            const std::string path = DialogKit::U8(r.path);
            request.templates.push_back({path, Batch::BaseName(path)});
        }
    }
    for (size_t i = 0; i < projectTicks.size(); ++i)
        if (projectTicks[i])
            request.projects.push_back(snapshot->projects[i]);
    request.folder = DialogKit::U8(folder);
    request.subfolders = subfoldersCheck_.IsChecked();
    request.pattern = DialogKit::U8(patternEdit_.GetText());
    const short existing = existingPopup_.GetSelectedItem();
    // Items 1, 2 and 3 become 0, 1 and 2. No selection also becomes 0, where subtracting one would
    // give -1.
    request.existing = existing == 2 ? 1 : existing == 3 ? 2 : 0;
    return request;
}

// Must run after each change to the ticks, the folder or the naming rules. It starts from
// `canGenerate` false, and only a plan without a problem and with something to make sets it to
// true.
void GenerateDialog::Update()
{
    const Batch::GenerateRequest request = Request();
    canGenerate = false;
    GS::UniString example = "\xE2\x80\x94";
    // The inputs are checked before any planning: first the folder, then the ticks. The summary
    // thus names one missing thing at a time, and the example stays a dash.
    if (folder.IsEmpty()) {
        summaryKind = PaletteArt::Info;
        summary = "Choose the folder for the documents.";
    } else if (request.templates.empty() || request.projects.empty()) {
        summaryKind = PaletteArt::Info;
        summary = rows.empty() ? Ellipsis("Add the templates to fill with Add Templates")
                               : GS::UniString("Tick at least one template and one project.");
    } else {
        static const std::vector<std::string> kNoFields;
        const Batch::GeneratePlan plan =
            Batch::PlanGenerate(request, snapshot != nullptr ? snapshot->fieldNames : kNoFields);
        if (!plan.problem.empty()) {
            summaryKind = PaletteArt::Error;
            summary = DialogKit::Uni(plan.problem);
        } else {
            const int toMake = plan.ToMake();
            // For two templates and three projects with six planned documents this reads "2
            // templates × 3 projects = 6 documents."
            summary = Count(static_cast<unsigned>(request.templates.size()), "template", "templates") + " \xC3\x97 " +
                      Count(static_cast<unsigned>(request.projects.size()), "project", "projects") + " = " +
                      Count(static_cast<unsigned>(plan.documents.size()), "document", "documents") + ".";
            // The ending follows the choice for existing files, and the text before it leaves the
            // sentence open: "2 already exist" goes on with ": the new ones get a number." or "
            // and will be skipped."
            if (plan.existingCount > 0) {
                summary += GS::UniString::Printf(" %u ", static_cast<unsigned>(plan.existingCount)) +
                           (plan.existingCount == 1 ? "already exists" : "already exist");
                if (request.existing == 1) {
                    summary += ": replaced, the old files kept in \xE2\x80\x9CPvx Backups\xE2\x80\x9D.";
                    if (plan.openInWordCount >= 1)
                        summary += " " + Count(static_cast<unsigned>(plan.openInWordCount), "is", "are") +
                                   " open in Word and will be skipped.";
                } else if (request.existing == 2) {
                    summary += ": the new ones get a number.";
                } else {
                    summary += " and will be skipped.";
                }
            }
            // Documents open in Word raise a warning even when others can still be made.
            summaryKind = plan.openInWordCount > 0 || toMake == 0 ? PaletteArt::Warning : PaletteArt::Info;
            if (toMake == 0)
                summary += " Nothing to generate.";
            canGenerate = toMake > 0;
            // The example is the name of the first planned document, so it shows the pattern with
            // real values.
            if (!plan.documents.empty())
                example = DialogKit::Uni(plan.documents.front().name);
            generateButton_.SetText("Generate " + Count(static_cast<unsigned>(toMake), "Document", "Documents"));
        }
    }
    // While the folder or a tick is missing there is no count to show, so the caption goes back to
    // the plain one.
    if (!canGenerate && (folder.IsEmpty() || request.templates.empty() || request.projects.empty()))
        generateButton_.SetText("Generate Documents");
    generateButton_.SetStatus(canGenerate);
    // Depends on the rows and not on the ticks, so a missing template can be removed too.
    removeButton_.SetStatus(!rows.empty());
    onlyThisButton_.SetStatus(openColumn >= 0 && static_cast<size_t>(openColumn) < projectTicks.size());
    exampleText_.SetText("Example: " + example);
    // The bars take their text from the dialog's state when they are drawn, so new counts show
    // only after a redraw.
    for (DG::UserItem* u : {&templatesBar_, &projectsBar_, &outputBar_, &summaryItem_})
        u->Redraw();
}

// ---- ticks ----------------------------------------------------------------------------------------------

void GenerateDialog::ToggleTemplate(short row)
{
    // List rows count from 1; a click that hits no row is ignored.
    if (row < 1 || static_cast<size_t>(row) > rows.size())
        return;
    TemplateRow& r = rows[static_cast<size_t>(row - 1)];
    // Keeps missing files unticked, which the comparison of TickedRows() with ExistingRows()
    // depends on.
    if (!r.exists)
        return;
    r.ticked = !r.ticked;
    // Only this icon and the header change, so the list is not filled again.
    templateList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(r.ticked, true)));
    DialogKit::SetHeaderTick(templateList_, TickedRows(), ExistingRows());
    templateList_.RedrawItem(row);
    Update();
}

void GenerateDialog::ToggleProject(short row)
{
    if (row < 1 || static_cast<size_t>(row) > projectTicks.size())
        return;
    const size_t i = static_cast<size_t>(row - 1);
    // `projectTicks` is a vector of bool, so the element is written by index and not through a
    // bool reference.
    projectTicks[i] = !projectTicks[i];
    projectList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(projectTicks[i], true)));
    DialogKit::SetHeaderTick(projectList_, TickedProjects(), projectTicks.size());
    projectList_.RedrawItem(row);
    Update();
}

// Only the tick column toggles on a single click; a click on the other columns leaves the ticks
// alone.
void GenerateDialog::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    if (ev.GetTabFieldIndex() != 1)
        return;
    if (ev.GetSource()->GetId() == TemplateList)
        ToggleTemplate(ev.GetListItem());
    else
        ToggleProject(ev.GetListItem());
}

// A double click beside the tick column toggles the row. The tick column itself is left to
// ListBoxClicked(), so that this handler does not toggle it again.
void GenerateDialog::ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev)
{
    if (ev.GetTabFieldIndex() == 1 || ev.GetListItem() < 1)
        return;
    if (ev.GetSource()->GetId() == TemplateList)
        ToggleTemplate(ev.GetListItem());
    else
        ToggleProject(ev.GetListItem());
}

// The header tick clears the list when everything is ticked and otherwise ticks everything: with 2
// of 3 ticked, a click gives 3, and the next one 0.
void GenerateDialog::ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev)
{
    if (ev.GetHeaderItem() != 1)
        return;
    if (ev.GetSource()->GetId() == TemplateList) {
        const bool all = TickedRows() == ExistingRows();
        // "All" means all files that exist; the missing ones stay off in both directions.
        for (TemplateRow& r : rows)
            r.ticked = !all && r.exists;
        FillTemplates();
    } else {
        const bool all = !projectTicks.empty() && TickedProjects() == projectTicks.size();
        projectTicks.assign(projectTicks.size(), !all);
        FillProjects();
    }
    Update();
}

// ---- buttons and pop-ups ------------------------------------------------------------------------------

void GenerateDialog::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    switch (ev.GetSource()->GetId()) {
    case GenerateButton:
        Accept();
        break;
    case CancelButton:
        PostCloseRequest(DG::ModalDialog::Cancel);
        break;
    case AddButton:
        AddTemplates();
        break;
    case RemoveButton:
        RemoveTemplate();
        break;
    case SelectAllButton:
    case OnlyThisButton:
        // Select All sets each tick and Only This Project clears them, after which the one column
        // is ticked. The range is checked again here because the index is about to be used.
        projectTicks.assign(projectTicks.size(), ev.GetSource()->GetId() == SelectAllButton);
        if (ev.GetSource()->GetId() == OnlyThisButton && openColumn >= 0 &&
            static_cast<size_t>(openColumn) < projectTicks.size())
            projectTicks[static_cast<size_t>(openColumn)] = true;
        FillProjects();
        Update();
        break;
    default:
        break;
    }
}

void GenerateDialog::AddTemplates()
{
    // The chooser starts in the folder of the first template in the list.
    const GS::UniString start = rows.empty() ? GS::UniString() : FolderOf(rows.front().path);
    const GS::Array<GS::UniString> chosen = ChooseDocuments(true, "Add Templates (.dotx, .docx)", start);
    if (chosen.IsEmpty())
        return;
    // A file that is no Word document is not added, and the summary says
    // why. The next redraw of the summary replaces that line, so the report
    // window keeps each refusal too.
    GS::Array<GS::UniString> added;
    std::string refused;
    for (const GS::UniString& path : chosen) {
        DocxPackage package;
        // Opening the file is the test; the package is dropped at the end of each round and only
        // the path is kept.
        if (package.Open(DialogKit::U8(path), DocxPackage::Generate)) {
            added.Push(path);
        } else {
            refused += refused.empty() ? "" : " ";
            refused += package.error;
            ACAPI_WriteReport("Generate Documents: %s", false, package.error.c_str());
        }
    }
    if (!added.IsEmpty()) {
        Settings& s = Settings::Get();
        // LoadTemplates() below takes its ticks from the settings. The current ticks are therefore
        // collected first, or those made since the last save would be lost; the added files join
        // them and so start out ticked.
        GS::Array<GS::UniString> set;
        for (const TemplateRow& r : rows)
            if (r.ticked)
                AddAll(set, r.path);
        for (const GS::UniString& path : added)
            AddAll(set, path);
        s.generateTemplates = set;
        // The test comes before the decrement, so the unsigned index runs 2, 1, 0 for three files
        // and does not wrap below zero.
        for (USize i = added.GetSize(); i-- > 0;)
            Settings::PushRecent(s.templates, added[i], kRecentTemplates);
        s.Save();
        LoadTemplates();
        FillTemplates();
    }
    // Has to come before the refusals are shown, since it writes its own text into the summary. It
    // also runs when all files were refused.
    Update();
    if (!refused.empty()) {
        summaryKind = PaletteArt::Error;
        summary = DialogKit::Uni(refused);
        summaryItem_.Redraw();
    }
}

void GenerateDialog::RemoveTemplate()
{
    // Acts on the selected row, not on the ticked ones.
    const short selected = templateList_.GetSelectedItem();
    if (selected < 1 || static_cast<size_t>(selected) > rows.size())
        return;
    Settings& s = Settings::Get();
    const GS::UniString path = rows[static_cast<size_t>(selected - 1)].path;
    // Counts down so that a deletion does not shift entries still to be visited; each entry equal
    // to the path goes.
    for (USize i = s.templates.GetSize(); i-- > 0;)
        if (s.templates[i] == path)
            s.templates.Delete(i);
    rows.erase(rows.begin() + (selected - 1));
    // Runs after the row is gone, so the path leaves the stored ticks too. The rows are not loaded
    // again, which keeps the other ticks as they are.
    SaveTemplateSet();
    s.Save();
    FillTemplates();
    // The selection stays at the same position, now the row that followed, or moves to the new
    // last row: after removing row 3 of 3, row 2 is selected.
    if (!rows.empty())
        templateList_.SelectItem(static_cast<size_t>(selected) <= rows.size() ? selected
                                                                              : static_cast<short>(rows.size()));
    Update();
}

// Changes the settings in memory only; the callers save them afterwards.
void GenerateDialog::SaveTemplateSet() const
{
    GS::Array<GS::UniString> set;
    for (const TemplateRow& r : rows)
        if (r.ticked)
            set.Push(r.path);
    Settings::Get().generateTemplates = set;
}

void GenerateDialog::PopUpChanged(const DG::PopUpChangeEvent& ev)
{
    // Only the folder pop-up needs work of its own. A new choice for existing files goes straight
    // to Update(), which reads it from the control.
    if (ev.GetSource()->GetId() == FolderPopup) {
        const int entry = DialogKit::SelectedEntry(folderPopup_, folderEntries);
        Settings& s = Settings::Get();
        if (entry == -100) {
            const GS::UniString chosen = ChooseFolder("Choose the Folder for the Documents", folder);
            // After a cancelled chooser `folder` is unchanged, and the refill below moves the
            // selection from the command back to a folder.
            if (!chosen.IsEmpty()) {
                Settings::PushRecent(s.folders, chosen, kRecentFolders);
                s.Save();
                folder = chosen;
            }
        } else if (entry >= 0 && static_cast<USize>(entry) < s.folders.GetSize()) {
            folder = s.folders[static_cast<USize>(entry)];
        }
        // Storing a folder can change the list in the settings, and the codes are indexes into it,
        // so the pop-up is filled again before the next choice.
        FillFolders();
    }
    Update();
}

void GenerateDialog::CheckItemChanged(const DG::CheckItemChangeEvent&) { Update(); }

void GenerateDialog::TextEditChanged(const DG::TextEditChangeEvent&) { Update(); }

// ---- closing ------------------------------------------------------------------------------------------

void GenerateDialog::Accept()
{
    // Plans once more, so the decision rests on the state at this moment and not on the last edit.
    Update();
    if (!canGenerate)
        return;
    const Batch::GenerateRequest request = Request();
    // `setup` is the result for the caller. It keeps the column names of the projects, not the
    // copies of their fields that the request holds.
    setup.workbook = workbook;
    setup.templates = request.templates;
    setup.folder = request.folder;
    setup.subfolders = request.subfolders;
    setup.pattern = request.pattern;
    setup.existing = request.existing;
    setup.projects.clear();
    for (const Batch::Project& p : request.projects)
        setup.projects.push_back(p.column);

    // The pattern, the subfolder choice and the rule for existing files are stored only here, so
    // Cancel drops them. Added or removed templates and a newly chosen folder were saved when they
    // changed.
    Settings& s = Settings::Get();
    SaveTemplateSet();
    s.generatePattern = patternEdit_.GetText();
    s.generateSubfolders = request.subfolders;
    s.generateExisting = request.existing;
    Settings::PushRecent(s.folders, folder, kRecentFolders);
    s.Save();
    // Must be set before the close request: PanelCloseRequested() refuses an accepting close
    // without it and would call Accept() again.
    accepting_ = true;
    PostCloseRequest(DG::ModalDialog::Accept);
}

// A close that is not accepting passes through unchanged, so Cancel needs no check.
void GenerateDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    // Enter asks to close as accepted: that is a click on Generate, which
    // fills the setup first, or nothing while Generate is off.
    if (ev.IsAccepted() && !accepting_) {
        *accepted = false;
        Accept();
    }
}

// Draws the three heading bars and the summary, told apart by item id. The counts are worked out
// at each drawing, so no stored text can fall behind the ticks.
void GenerateDialog::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::NativeContext& ctx = ev.GetNativeContext();
    const PaletteArt::Theme theme = PaletteArt::CurrentTheme(*this);
    const float w = ev.GetClientWidth(), h = ev.GetClientHeight();
    switch (ev.GetSource()->GetId()) {
    case TemplatesBar:
        // The total includes missing files, unlike the tick in the list header, which compares
        // with the existing ones only.
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Templates",
                                   GS::UniString::Printf("%u of %u ticked", static_cast<unsigned>(TickedRows()),
                                                         static_cast<unsigned>(rows.size())));
        break;
    case ProjectsBar:
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Projects",
                                   GS::UniString::Printf("%u of %u ticked", static_cast<unsigned>(TickedProjects()),
                                                         static_cast<unsigned>(projectTicks.size())));
        break;
    case OutputBar:
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Output", DialogKit::ShortPath(folder));
        break;
    case SummaryItem:
        PaletteArt::DrawMessage(ctx, w, h, theme, summaryKind, summary, true);
        break;
    default:
        break;
    }
}

}  // namespace Pvx
