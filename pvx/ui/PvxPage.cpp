/*
 * Builds and runs the tool's page: one section syncs a workbook column into the open project's
 * Project Info, the other makes documents from the workbook or re-syncs them. Refresh is the
 * centre: it reads project and workbook, picks the column, then refills the pop-ups, switches the
 * controls and redraws. Choices go either into Settings, which are saved, or into PageState, which
 * lasts until the module stops. The engines run inside a BusyScope, and Refresh returns at once
 * while the busy flag is set, so the refresh that shows a result has to come after that scope has
 * ended.
 */
#include "pvx/ui/PvxPage.h"

#include <ctime>

#include "api/ACAPinc.h"
#include "core/EventLog.h"
#include "core/Links.h"
#include "core/MakerServer.h"
#include "dg/DGFileDialogs.h"
#include "pvx/ProjectInfoSync.h"
#include "pvx/Settings.h"
#include "pvx/WorkbookSnapshot.h"
#include "pvx/ui/DialogKit.h"
#include "pvx/ui/GenerateDialog.h"
#include "pvx/ui/IconIds.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/ResyncDialog.h"
#include "pvx/ui/WarningAlerts.h"
#include "shell/ModalScope.h"

namespace Pvx {

namespace {

constexpr unsigned kRecentWorkbooks = 6;
constexpr unsigned kRecentFolders = 6;
constexpr unsigned kRecentTemplates = 20;
const char* const kEllipsis = "\xE2\x80\xA6";

void Log(const std::string& text) { Core::WriteEventLog("Pvx: " + text); }

GS::UniString Q(const GS::UniString& text) { return GS::UniString("\"") + text + "\""; }

// The whole workbook for a batch dialog; false after telling the user why
// it can't be read.
bool ReadForDialog(const GS::UniString& workbook, WorkbookSnapshot& snapshot)
{
    // The snapshot is overwritten even when reading fails, because it also carries the message for
    // the alert. Callers must not use its contents after a false return.
    snapshot = ReadWorkbookSnapshot(workbook);
    if (!snapshot.ok)
        DG::WarningAlert("The workbook can't be read.", snapshot.message, "OK");
    return snapshot.ok;
}

// Runs a batch dialog once; its setup is copied when it was accepted.
template <class Dialog, class Setup> bool RunBatchDialog(const typename Dialog::Input& input, Setup& setup)
{
    // The dialog lives only inside this call, so its setup has to be copied out before the return.
    // After a cancel the caller's setup still holds what was accepted last.
    Dialog dialog(input);
    const bool accepted = dialog.Invoke();
    if (accepted)
        setup = dialog.setup;
    return accepted;
}

// The page is busy while an engine runs; cleared however the engine call
// ends, so that an error inside it never leaves the page switched off.
class BusyScope {
public:
    // The flag is set before UpdateControls, which reads it to switch the buttons and pop-ups off.
    // The destructor clears the flag but leaves the controls alone, so the code after the scope
    // must call UpdateControls or Refresh.
    explicit BusyScope(PvxPage& page) : page_(page)
    {
        State().busy = true;
        page_.UpdateControls();
    }
    ~BusyScope() { State().busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    PvxPage& page_;
};

// Where an item stands when both sections are open. The item number is its dialog number, counted
// from 1.
struct Placed {
    short item;
    short x;
    short y;
    bool documentation;  // which section's flag shows it
};
// The two section bars are not listed: the first is the layout anchor and the second is placed by
// ApplyLayout itself. Documentation rows carry the y they have below an open Project Info section;
// ApplyLayout subtracts the height of a closed one.
constexpr Placed kPlaces[] = {
    {2, 10, 40, false},  {3, 10, 117, false},  {4, 52, 112, false}, {5, 52, 131, false},  {6, 10, 166, false},
    {7, 52, 161, false}, {8, 52, 180, false},  {9, 10, 212, false}, {10, 10, 242, false}, {12, 10, 319, true},
    {13, 52, 314, true}, {14, 52, 333, true},  {15, 10, 368, true}, {16, 52, 363, true},  {17, 52, 382, true},
    {18, 10, 414, true}, {19, 142, 414, true}, {20, 10, 444, true}, {21, 198, 447, true},
};

}  // namespace

PvxPage::PvxPage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Shell::Page(host, tabs, tabItem, ResourceId),
      projectBar_(*this, ProjectBar),
      card_(*this, Card),
      workbookIcon_(*this, WorkbookIcon),
      workbookCaption_(*this, WorkbookCaption),
      workbookPopup_(*this, WorkbookPopup),
      columnIcon_(*this, ColumnIcon),
      columnCaption_(*this, ColumnCaption),
      columnPopup_(*this, ColumnPopup),
      sync_(*this, SyncButton),
      message_(*this, MessageLine),
      documentationBar_(*this, DocumentationBar),
      templatesIcon_(*this, TemplatesIcon),
      templatesCaption_(*this, TemplatesCaption),
      templatesPopup_(*this, TemplatesPopup),
      folderIcon_(*this, FolderIcon),
      folderCaption_(*this, FolderCaption),
      folderPopup_(*this, FolderPopup),
      generate_(*this, GenerateButton),
      resync_(*this, ResyncButton),
      result_(*this, ResultLine),
      show_(*this, ShowButton),
      help_(*this, HelpButton)
{
    // The order must follow the dialog's item numbers, because ApplyLayout finds item n at index n
    // - 1. Item 12 in kPlaces, for example, is items_[11], the templates icon. An item added in
    // the middle shifts all those after it.
    items_ = {&projectBar_,
              &card_,
              &workbookIcon_,
              &workbookCaption_,
              &workbookPopup_,
              &columnIcon_,
              &columnCaption_,
              &columnPopup_,
              &sync_,
              &message_,
              &documentationBar_,
              &templatesIcon_,
              &templatesCaption_,
              &templatesPopup_,
              &folderIcon_,
              &folderCaption_,
              &folderPopup_,
              &generate_,
              &resync_,
              &result_,
              &show_,
              &help_};
    const std::pair<DG::Button*, short> icons[] = {{&sync_, IconIds::kSync},
                                                   {&generate_, IconIds::kGenerate},
                                                   {&resync_, IconIds::kResync},
                                                   {&show_, IconIds::kShow}};
    for (const auto& [button, icon] : icons) {
        button->SetIcon(DialogKit::OwnIcon(icon));
        button->SetAlignment(DG::ButtonItem::Left);
        button->Attach(*this);
    }
    help_.SetIcon(DialogKit::OwnIcon(IconIds::kHelp));
    help_.Attach(*this);
    // Whatever is attached here and above is detached in the destructor; a new control needs
    // adding in both places.
    for (DG::UserItem* user : {&projectBar_, &card_, &message_, &documentationBar_, &result_})
        user->Attach(*this);
    for (DG::PopUp* popup : {&workbookPopup_, &columnPopup_, &templatesPopup_, &folderPopup_})
        popup->Attach(*this);
    // Only the two bars have a hover look, so only they ask for mouse move events.
    projectBar_.EnableMouseMoveEvent();
    documentationBar_.EnableMouseMoveEvent();
    // The same 10 and 8 are subtracted in LogLayoutOffset; change them together.
    SetLayoutAnchor(projectBar_, 10, 8);
    const Settings& settings = Settings::Get();
    // The flags must be loaded before ApplyLayout, which decides from them what is visible and how
    // high the page is.
    projectInfoOpen = settings.sectionProjectInfo;
    documentationOpen = settings.sectionDocumentation;
    SetPage(this);
    ApplyLayout(false);
    // No workbook has been read at this point: the pop-ups get their first contents from the saved
    // settings and the initial info. Shown does the first full Refresh.
    FillPopups();
    UpdateControls();
}

PvxPage::~PvxPage()
{
    ForgetPage(this);
    for (DG::Button* button : {&sync_, &generate_, &resync_, &show_})
        button->Detach(*this);
    help_.Detach(*this);
    for (DG::UserItem* user : {&projectBar_, &card_, &message_, &documentationBar_, &result_})
        user->Detach(*this);
    for (DG::PopUp* popup : {&workbookPopup_, &columnPopup_, &templatesPopup_, &folderPopup_})
        popup->Detach(*this);
}

void PvxPage::RedrawDrawnItems() { RedrawAll(); }

void PvxPage::RedrawAll()
{
    for (DG::UserItem* user : {&projectBar_, &card_, &message_, &documentationBar_, &result_})
        user->Redraw();
}

void PvxPage::Shown()
{
    // The constructor's layout call may have run while the page wasn't showing, when no item is
    // moved, so the places are set here.
    ApplyLayout(true);
    Refresh();
}

void PvxPage::ItemsEnabled() { UpdateControls(); }

// ---- layout ---------------------------------------------------------------------------------

void PvxPage::ApplyLayout(bool notify)
{
    // c is the height lost to closed sections. At first it holds only the Project Info part, since
    // that is what moves the documentation items up; the height of a closed Documentation section
    // is added below, once everything is placed.
    short c = projectInfoOpen ? 0 : projectInfoHeight;
    for (const Placed& p : kPlaces) {
        DG::Item& item = *items_[static_cast<size_t>(p.item - 1)];
        const bool shown = p.documentation ? documentationOpen : projectInfoOpen;
        // Positions are set only on a showing page and only for items of an open section.
        // Visibility is set in every case, so a hidden page still has the right items switched on
        // when it appears.
        if (IsShowing() && shown)
            Place(item, p.x, static_cast<short>(p.documentation ? p.y - c : p.y));
        item.SetVisibility(shown);
    }
    if (IsShowing()) {
        Place(documentationBar_, 10, static_cast<short>(282 - c));
        LogLayoutOffset();
    }
    if (!documentationOpen)
        c = static_cast<short>(c + documentationHeight);
    // 486 is the height with both sections open. With Project Info closed it is 486 less
    // projectInfoHeight; with both closed, documentationHeight goes off as well.
    SetWantedHeight(static_cast<short>(486 - c), notify);
}

// Logs how far the page's items sit from their designed places, measured on the project bar. A bar
// found at 14,40 gives an offset of 4,32. An unchanged offset is not logged again, so repeated
// layout calls don't fill the log.
void PvxPage::LogLayoutOffset()
{
    const DG::Rect r = projectBar_.GetRect();
    const int x = r.GetLeft() - 10, y = r.GetTop() - 8;
    if (x == loggedOffset_[0] && y == loggedOffset_[1])
        return;
    loggedOffset_[0] = x;
    loggedOffset_[1] = y;
    Log("layout offset " + std::to_string(x) + "," + std::to_string(y) + " (DG coordinates of the page's items)");
}

// Gives 0 for the Project Info bar, 1 for the Documentation bar and 2 for any other item, so
// callers test for a bar with "< 2".
int PvxPage::SectionOfBar(const DG::Item& item) const
{
    return &item == &projectBar_ ? 0 : &item == &documentationBar_ ? 1 : 2;
}

// ---- reading ----------------------------------------------------------------------------------

void PvxPage::Refresh()
{
    PageState& state = State();
    // While an engine runs, the page keeps the data it was started with. Project events can also
    // arrive here, so the test can't be left to the buttons.
    if (state.busy)
        return;
    // With no project open the members keep what they hold, which after a close is the empty
    // project set by ProjectClosed.
    if (state.projectOpen)
        project = ReadOpenProject();
    info = ReadWorkbook(WorkbookPath(), project);
    column = kNoColumn;
    if (info.state == WorkbookInfo::kRead) {
        const int count = static_cast<int>(info.projects.GetSize());
        // The column is picked in this order: a choice made by hand for this same project, then
        // the first column matching the open project, then the column name saved for the project.
        // The hand choice comes first so that a deliberate choice of another project's column
        // survives a refresh. It counts only while its index still fits the workbook and its key
        // equals the project's.
        if (state.column >= 0 && state.column < count && state.columnKey == project.key) {
            column = state.column;
        } else if (!info.matchingColumns.IsEmpty()) {
            column = info.matchingColumns[0];
        } else if (const Settings::ProjectRecord* record = Settings::Get().FindProject(project.key)) {
            // The saved record holds a column name, not an index, so it still finds its column
            // after columns were moved in the workbook.
            for (int i = 0; i < count; ++i)
                if (info.projects[static_cast<USize>(i)] == record->column)
                    column = i;
        }
    }
    // A hand choice that belongs to another project, or that has no readable workbook behind it,
    // is dropped here so that it can't come back on a later refresh.
    if (info.state != WorkbookInfo::kRead || column == kNoColumn || state.columnKey != project.key)
        state.column = kNoColumn;
    FillPopups();
    UpdateControls();
    RedrawAll();
}

void PvxPage::ProjectClosed()
{
    // Only the project is emptied. The workbook data and the column stay, since they don't depend
    // on an open project; CanSync and CanMakeDocuments go false through the projectOpen flag,
    // which the caller clears first.
    project = OpenProject();
    UpdateControls();
    RedrawAll();
}

void PvxPage::RefreshReservation()
{
    // Copies just the two reservation fields and leaves the key and the picked column alone. The
    // workbook isn't read again, which keeps the reaction to a lock change light.
    const OpenProject now = ReadOpenProject();
    project.reservation = now.reservation;
    project.reservedBy = now.reservedBy;
    UpdateControls();
    RedrawAll();
}

GS::UniString PvxPage::WorkbookPath() const
{
    // The first entry of the recent list is the workbook in use; choosing another one means moving
    // it to the front. An empty path stands for no workbook.
    const Settings& s = Settings::Get();
    return s.workbooks.IsEmpty() ? GS::UniString() : s.workbooks[0];
}

GS::UniString PvxPage::ColumnName() const
{
    // Covers kNoColumn as well as an index left over from a workbook with more columns; both give
    // an empty name.
    if (column < 0 || static_cast<USize>(column) >= info.projects.GetSize())
        return GS::UniString();
    return info.projects[static_cast<USize>(column)];
}

bool PvxPage::IsMatching(int index) const { return info.matchingColumns.Contains(index); }

bool PvxPage::IsOtherProjectsColumn() const
{
    // Needs at least one matching column: when none is known, a choice can't be called wrong and
    // DoSync asks nothing. With column 1 matching, column 3 gives true and column 1 gives false.
    return column >= 0 && !info.matchingColumns.IsEmpty() && !IsMatching(column);
}

bool PvxPage::CanSync() const
{
    const PageState& s = State();
    // Syncing writes Project Info, so in a shared project it must be reserved for this user; a
    // project that isn't shared needs no reservation.
    return !s.busy && s.projectOpen && info.state == WorkbookInfo::kRead && column >= 0 &&
           (project.reservation == OpenProject::kNotShared || project.reservation == OpenProject::kReservedForMe);
}

bool PvxPage::CanMakeDocuments() const
{
    const PageState& s = State();
    // Unlike a sync, documents need neither a picked column nor a reservation: the column is only
    // a starting value handed to the dialogs.
    return !s.busy && s.projectOpen && info.state == WorkbookInfo::kRead;
}

GS::UniString PvxPage::LastResultPath() const
{
    GS::UniString report, folder;
    // A project's saved record goes before the unsaved last batch, which RememberBatch fills only
    // for a project without a key.
    if (const Settings::ProjectRecord* r = Settings::Get().FindProject(project.key); r != nullptr && r->hasDocument) {
        report = r->documentReport;
        folder = r->documentPath;
    } else if (State().lastBatch.valid) {
        report = State().lastBatch.report;
        folder = State().lastBatch.path;
    } else {
        return GS::UniString();
    }
    // If the report has been deleted or moved, the batch's folder is offered in its place.
    return FileExists(report) ? report : folder;
}

void PvxPage::UpdateControls()
{
    // The single place where the controls are switched. It reads the busy flag, the project and
    // the workbook state, so it has to run after each change to one of them. Show also depends on
    // the disk, through FileExists.
    const bool busy = State().busy;
    sync_.SetStatus(CanSync());
    generate_.SetStatus(CanMakeDocuments());
    resync_.SetStatus(CanMakeDocuments());
    show_.SetStatus(!busy && FileExists(LastResultPath()));
    for (DG::Item* item : std::initializer_list<DG::Item*>{&workbookPopup_, &templatesPopup_, &folderPopup_, &help_})
        item->SetStatus(!busy);
    columnPopup_.SetStatus(!busy && info.state == WorkbookInfo::kRead);
}

// ---- pop-ups ------------------------------------------------------------------------------------

const std::vector<PvxPage::PopupEntry>& PvxPage::Entries(short popup) const
{
    // Each pop-up has a list that runs in step with its items: item n is described by entry n - 1.
    // The folder list is also the answer for an unknown number.
    switch (popup) {
    case WorkbookPopup:
        return workbookEntries_;
    case ColumnPopup:
        return columnEntries_;
    case TemplatesPopup:
        return templateEntries_;
    default:
        return folderEntries_;
    }
}

namespace {

// Adds the item and its entry together, which keeps the two lists in step. Items must not be
// appended to these pop-ups in another way, or PopUpChanged would read the wrong entry.
void Add(DG::PopUp& popup, std::vector<PvxPage::PopupEntry>& entries, const GS::UniString& text, short icon, int kind,
         int index)
{
    popup.AppendItem();
    // The new item is the last one, so the count is also its number.
    const short item = popup.GetItemCount();
    popup.SetItemText(item, text);
    if (icon != 0)
        popup.SetItemIcon(item, DialogKit::OwnIcon(icon));
    entries.push_back({kind, index});
}

void AddSeparator(DG::PopUp& popup, std::vector<PvxPage::PopupEntry>& entries)
{
    popup.AppendSeparator();
    // A separator takes up an item number too, so it needs an entry of its own.
    entries.push_back({PvxPage::PopupEntry::kLabel, -1});
}

// Builds a pop-up from a recent list: the remembered paths by file name, a separator, then the
// command that opens the chooser. The first item, which is the path in use, is selected. An empty
// list gets a label there, so item 1 exists in either case.
void FillRecent(DG::PopUp& popup, std::vector<PvxPage::PopupEntry>& entries, const GS::Array<GS::UniString>& list,
                const char* none, short icon, const char* choose)
{
    // Drawing is off while the items are replaced, so the half-filled pop-up isn't seen.
    popup.DisableDraw();
    popup.DeleteAllItems();
    entries.clear();
    if (list.IsEmpty())
        Add(popup, entries, none, 0, PvxPage::PopupEntry::kLabel, -1);
    for (USize i = 0; i < list.GetSize(); ++i)
        Add(popup, entries, FileNameOf(list[i]), icon, PvxPage::PopupEntry::kRemembered, static_cast<int>(i));
    AddSeparator(popup, entries);
    Add(popup, entries, GS::UniString(choose) + kEllipsis, 0, PvxPage::PopupEntry::kChoose, -1);
    popup.SelectItem(1);
    popup.EnableDraw();
}

}  // namespace

void PvxPage::FillPopups()
{
    const Settings& s = Settings::Get();
    FillRecent(workbookPopup_, workbookEntries_, s.workbooks, "No workbook", IconIds::kWorkbook, "Choose Workbook");
    FillRecent(folderPopup_, folderEntries_, s.folders, "No folder", IconIds::kFolder, "Choose Folder");

    templatesPopup_.DisableDraw();
    templatesPopup_.DeleteAllItems();
    templateEntries_.clear();
    GS::Array<GS::UniString> ticked;
    // Only ticked templates that are still in the known list count; a path that dropped out of
    // that list is passed over here, though it stays in the settings.
    for (const GS::UniString& t : s.generateTemplates)
        if (s.templates.Contains(t))
            ticked.Push(t);
    if (!ticked.IsEmpty()) {
        GS::UniString summary = FileNameOf(ticked[0]);
        // Three ticked templates read as the first one's name followed by " + 2 more".
        if (ticked.GetSize() >= 2)
            summary += GS::UniString::Printf(" + %u more", static_cast<unsigned>(ticked.GetSize() - 1));
        Add(templatesPopup_, templateEntries_, summary, IconIds::kDocument, PvxPage::PopupEntry::kLabel, -1);
    } else {
        // The summary is only a label, and it is the selected item. Choosing it changes nothing,
        // while the templates below it can all be chosen.
        Add(templatesPopup_, templateEntries_, s.templates.IsEmpty() ? "No template" : "No template ticked", 0,
            PvxPage::PopupEntry::kLabel, -1);
    }
    if (!s.templates.IsEmpty()) {
        AddSeparator(templatesPopup_, templateEntries_);
        for (USize i = 0; i < s.templates.GetSize(); ++i)
            Add(templatesPopup_, templateEntries_, FileNameOf(s.templates[i]),
                ticked.Contains(s.templates[i]) ? IconIds::kGreenDocument : IconIds::kDocument,
                PvxPage::PopupEntry::kRemembered, static_cast<int>(i));
    }
    AddSeparator(templatesPopup_, templateEntries_);
    Add(templatesPopup_, templateEntries_, GS::UniString("Choose Templates") + kEllipsis, 0,
        PvxPage::PopupEntry::kChoose, -1);
    templatesPopup_.SelectItem(1);
    templatesPopup_.EnableDraw();

    columnPopup_.DisableDraw();
    columnPopup_.DeleteAllItems();
    columnEntries_.clear();
    // Item 1 is right for the two cases without a column: the dash when no workbook is read, and
    // the request to choose one.
    short selected = 1;
    if (info.state != WorkbookInfo::kRead) {
        Add(columnPopup_, columnEntries_, "\xE2\x80\x94", 0, PvxPage::PopupEntry::kLabel, -1);
    } else {
        if (column == kNoColumn) {
            Add(columnPopup_, columnEntries_, GS::UniString("Choose a column") + kEllipsis, 0,
                PvxPage::PopupEntry::kLabel, -1);
            AddSeparator(columnPopup_, columnEntries_);
        }
        // Entries store the column's index because item numbers shift: with a column picked,
        // column 0 is item 1, but below the "Choose a column" label and the separator it is item
        // 3.
        for (USize i = 0; i < info.projects.GetSize(); ++i) {
            Add(columnPopup_, columnEntries_, info.projects[i],
                IsMatching(static_cast<int>(i)) ? IconIds::kGreenDocument : 0, PvxPage::PopupEntry::kProjectColumn,
                static_cast<int>(i));
            if (static_cast<int>(i) == column)
                selected = columnPopup_.GetItemCount();
        }
    }
    columnPopup_.SelectItem(selected);
    columnPopup_.EnableDraw();
}

void PvxPage::PopUpChanged(const DG::PopUpChangeEvent& ev)
{
    DG::PopUp& popup = *static_cast<DG::PopUp*>(ev.GetSource());
    const std::vector<PopupEntry>& entries = Entries(popup.GetId());
    const short n = popup.GetSelectedItem();
    // Item numbers start at 1. A selection outside the list, such as 0 for none, gives a default
    // entry instead of an access past the end.
    const PopupEntry entry =
        n >= 1 && static_cast<size_t>(n) <= entries.size() ? entries[static_cast<size_t>(n - 1)] : PopupEntry();
    Settings& s = Settings::Get();
    switch (popup.GetId()) {
    case WorkbookPopup:
        // Index 0 is already the workbook in use, so only later entries are moved to the front.
        // The hand-chosen column is dropped with the old workbook, since its index means nothing
        // in the new one.
        if (entry.kind == PopupEntry::kRemembered && entry.index >= 1) {
            Settings::PushRecent(s.workbooks, s.workbooks[static_cast<USize>(entry.index)], kRecentWorkbooks);
            s.Save();
            State().column = kNoColumn;
        } else if (entry.kind == PopupEntry::kChoose) {
            ChooseWorkbook();
        }
        // Runs after a cancelled chooser and after a click on a label too: it fills the pop-up
        // again, which puts the selection back on the workbook in use.
        Refresh();
        break;
    case ColumnPopup:
        if (entry.kind == PopupEntry::kProjectColumn) {
            ColumnChosen(entry.index);
            FillPopups();
            UpdateControls();
            RedrawAll();
        } else {
            // The user picked the label or a separator; filling again restores the proper
            // selection.
            FillPopups();
        }
        break;
    case TemplatesPopup:
        if (entry.kind == PopupEntry::kRemembered && entry.index >= 0 &&
            static_cast<USize>(entry.index) < s.templates.GetSize()) {
            // Picking one template replaces the whole ticked set with it. Several can be ticked at
            // once through the chooser.
            s.generateTemplates = {s.templates[static_cast<USize>(entry.index)]};
            s.Save();
        } else if (entry.kind == PopupEntry::kChoose) {
            ChooseTemplates();
        }
        FillPopups();
        UpdateControls();
        break;
    default:
        if (entry.kind == PopupEntry::kRemembered && entry.index >= 1) {
            Settings::PushRecent(s.folders, s.folders[static_cast<USize>(entry.index)], kRecentFolders);
            s.Save();
        } else if (entry.kind == PopupEntry::kChoose) {
            ChooseFolder();
        }
        FillPopups();
        UpdateControls();
        break;
    }
}

// Where a choice is kept depends on what is known of the project. With matching columns, a
// matching choice needs no memory, as Refresh finds it again, and another one is held in PageState
// with the project's key. Without a match it is saved by name under the key. Without a key it is
// held in PageState under an empty key, which equals the empty project key in Refresh.
void PvxPage::ColumnChosen(int index)
{
    column = index;
    PageState& state = State();
    if (!info.matchingColumns.IsEmpty()) {
        if (IsMatching(index)) {
            state.column = kNoColumn;
        } else {
            state.column = index;
            state.columnKey = project.key;
        }
    } else if (!project.key.IsEmpty()) {
        Settings& s = Settings::Get();
        s.Project(project.key).column = info.projects[static_cast<USize>(index)];
        s.Save();
        state.column = kNoColumn;
    } else {
        state.column = index;
        state.columnKey = GS::UniString();
    }
}

// ---- choosers -----------------------------------------------------------------------------------

bool PvxPage::ChooseWorkbook()
{
    Shell::ModalScope modal;
    Settings& s = Settings::Get();
    // The chooser starts in the folder of the current workbook. With no workbook yet, start is
    // empty and a null pointer is passed instead of it.
    const IO::Location start(s.workbooks.IsEmpty() ? GS::UniString() : FolderOf(s.workbooks[0]));
    IO::Location chosen;
    if (!DGGetOpenFile(&chosen, "Choose the Project Info Workbook", {"Excel Files (*.xlsx)", "xlsx"},
                       s.workbooks.IsEmpty() ? nullptr : &start))
        return false;
    GS::UniString path;
    chosen.ToPath(&path);
    Settings::PushRecent(s.workbooks, path, kRecentWorkbooks);
    s.Save();
    State().column = kNoColumn;
    return true;
}

bool PvxPage::ChooseTemplates()
{
    Shell::ModalScope modal;
    Settings& s = Settings::Get();
    const GS::Array<GS::UniString> chosen =
        Pvx::ChooseDocuments(true, "Choose the Templates (.dotx, .docx)",
                             s.templates.IsEmpty() ? GS::UniString() : FolderOf(s.templates[0]));
    if (chosen.IsEmpty())
        return false;
    // Pushed from last to first, because each push goes to the front: A, B, C are pushed as C, B,
    // A and end up as A, B, C. The test "i-- > 0" lets the unsigned index reach 0 and stop without
    // wrapping round.
    for (USize i = chosen.GetSize(); i-- > 0;)
        Settings::PushRecent(s.templates, chosen[i], kRecentTemplates);
    s.generateTemplates = chosen;
    s.Save();
    return true;
}

bool PvxPage::ChooseFolder()
{
    Shell::ModalScope modal;
    Settings& s = Settings::Get();
    // The Pvx:: is needed: inside this method the plain name finds the member function, not the
    // free function that shows the chooser.
    const GS::UniString folder = Pvx::ChooseFolder("Choose the Output Folder for Documents",
                                                   s.folders.IsEmpty() ? GS::UniString() : s.folders[0]);
    if (folder.IsEmpty())
        return false;
    Settings::PushRecent(s.folders, folder, kRecentFolders);
    s.Save();
    return true;
}

// ---- drawing and mouse -------------------------------------------------------------------------------

void PvxPage::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::NativeContext& ctx = ev.GetNativeContext();
    const PaletteArt::Theme theme = PaletteArt::CurrentTheme(*this);
    const float w = ev.GetClientWidth(), h = ev.GetClientHeight();
    switch (ev.GetSource()->GetId()) {
    case Card:
        PaletteArt::DrawCard(ctx, w, h, theme, CardContent());
        break;
    case MessageLine: {
        GS::UniString text;
        const PaletteArt::Severity severity = MessageSeverity(text);
        PaletteArt::DrawMessage(ctx, w, h, theme, severity, text, false);
        break;
    }
    case ResultLine:
        PaletteArt::DrawResult(ctx, w, h, theme, ResultContent());
        break;
    case ProjectBar: {
        // The bar's note changes with the section. Open, it warns only of a Project Info nobody
        // has reserved; closed, it names the picked column, which can't be seen otherwise.
        GS::UniString note;
        if (projectInfoOpen)
            note = project.reservation == OpenProject::kFree ? "Not reserved" : "";
        else if (info.state == WorkbookInfo::kRead)
            note = column < 0 ? GS::UniString("No column") : ColumnName();
        PaletteArt::DrawSectionBar(ctx, w, h, theme, "Project Info", note, projectInfoOpen,
                                   hoveredBar_ == &projectBar_);
        break;
    }
    case DocumentationBar: {
        const PaletteArt::ResultContent r = ResultContent();
        PaletteArt::DrawSectionBar(ctx, w, h, theme, "Documentation",
                                   documentationOpen || r.empty ? GS::UniString() : r.headline, documentationOpen,
                                   hoveredBar_ == &documentationBar_);
        break;
    }
    default:
        break;
    }
}

void PvxPage::UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed)
{
    DG::Item& item = *ev.GetSource();
    // A click on the card asks for a workbook if there is none and otherwise just reads everything
    // again. During a run it does nothing, unlike the bars below, which can still be opened and
    // closed.
    if (&item == &card_) {
        if (State().busy)
            return;
        if (info.state == WorkbookInfo::kNoWorkbook)
            ChooseWorkbook();
        Refresh();
        *processed = true;
    } else if (SectionOfBar(item) < 2) {
        (SectionOfBar(item) == 0 ? projectInfoOpen : documentationOpen) ^= true;
        Settings& s = Settings::Get();
        s.sectionProjectInfo = projectInfoOpen;
        s.sectionDocumentation = documentationOpen;
        s.Save();
        // The layout is applied after the flag has changed, and with notify set, as the page's
        // wanted height has changed too.
        ApplyLayout(true);
        item.Redraw();
        *processed = true;
    }
}

void PvxPage::UserItemMouseEntered(const DG::UserItemMouseEnterEvent& ev)
{
    if (SectionOfBar(*ev.GetSource()) < 2) {
        hoveredBar_ = ev.GetSource();
        ev.GetSource()->Redraw();
    }
}

void PvxPage::UserItemMouseExited(const DG::UserItemMouseExitEvent& ev)
{
    // The test keeps a late exit event from clearing the hover of a bar the mouse has entered
    // since.
    if (hoveredBar_ == ev.GetSource()) {
        hoveredBar_ = nullptr;
        ev.GetSource()->Redraw();
    }
}

// ---- commands -------------------------------------------------------------------------------------

void PvxPage::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    // Guards every button in one place. The commands test the flag again because they are public
    // to RunCommand and can be started without a click.
    if (State().busy)
        return;
    switch (ev.GetSource()->GetId()) {
    case SyncButton:
        RunCommand([](PvxPage& page) { page.DoSync(); });
        break;
    case GenerateButton:
        RunCommand([](PvxPage& page) { page.DoGenerate(); });
        break;
    case ResyncButton:
        RunCommand([](PvxPage& page) { page.DoResync(); });
        break;
    case ShowButton:
        DoShow();
        break;
    case HelpButton:
        Core::OpenURL((Core::MakerServer::DownloadServer() + "/courses/pavox/").c_str());
        break;
    default:
        break;
    }
}

void PvxPage::DoShow()
{
    // The path is tested again, since the file may have gone after the button was last switched
    // on. The current output folder is then shown, if there is one.
    const GS::UniString last = LastResultPath();
    if (FileExists(last))
        RevealInFileBrowser(last);
    else if (!Settings::Get().folders.IsEmpty())
        RevealInFileBrowser(Settings::Get().folders[0]);
}

// Reads everything anew, finds the column the user saw by its name, checks that it belongs to the
// open project, and only then runs the engine. The result goes into the project's record and into
// PageState, and a last Refresh shows it.
void PvxPage::DoSync()
{
    PageState& state = State();
    if (state.busy)
        return;
    Shell::ModalScope modal;
    // Both values must be taken before Refresh, which may pick another column and clear the hand
    // choice.
    const GS::UniString header = ColumnName();
    const bool handChosen = state.column >= 0;
    Refresh();
    if (info.state != WorkbookInfo::kRead)
        return;
    // The workbook may have been edited since it was last read, so the index can't be relied on.
    // If the chosen header stood at index 2 and a column was inserted before it, it is found at 3
    // and the sync goes there.
    int found = -1;
    for (USize i = 0; i < info.projects.GetSize(); ++i)
        if (info.projects[i] == header)
            found = static_cast<int>(i);
    if (found < 0) {
        DG::WarningAlert("The column isn't in the workbook any more.",
                         Q(header) + " was not found. Choose the column again, then sync.", "OK");
        return;
    }
    if (found != column) {
        column = found;
        // The new index is stored as a hand choice only if Refresh would not come to it unaided:
        // the user had chosen it, or it is not among the matching columns.
        if (handChosen || (!info.matchingColumns.IsEmpty() && !IsMatching(found))) {
            state.column = found;
            state.columnKey = project.key;
        }
        FillPopups();
        UpdateControls();
        RedrawAll();
    }
    // Asked again because Refresh has just read the project: the reservation may have changed
    // since the button was switched on.
    if (!CanSync())
        return;
    GS::UniString check;
    if (!info.warning.IsEmpty())
        check = GS::UniString("Project check skipped: ") + info.warning + ".";
    if (IsOtherProjectsColumn()) {
        const GS::UniString match = info.projects[static_cast<USize>(info.matchingColumns[0])];
        // The alert answers with its button's number, 0 when closed.
        constexpr short kUseMatchingColumn = 1, kSyncAnyway = 3;
        const short answer = DG::WarningAlert("Sync another project into this one?",
                                              GS::UniString("The open Archicad project has the ") + info.matchRow +
                                                  " " + Q(info.matchValue) + " of the Excel column " + Q(match) +
                                                  ", but you chose " + Q(header) +
                                                  ".\n\nSync Anyway replaces "
                                                  "this project's Project Info with the values of " +
                                                  Q(header) +
                                                  ". Project Info changes can't be "
                                                  "undone.",
                                              "Use the Matching Column", "Cancel", "Sync Anyway");
        // This only switches the selection; nothing is written. The user sees the new column and
        // has to click Sync again.
        if (answer == kUseMatchingColumn) {
            state.column = kNoColumn;
            column = info.matchingColumns[0];
            FillPopups();
            UpdateControls();
            RedrawAll();
            Log("Sync: switched to the matching column");
            return;
        }
        // Cancel gives 2 and closing the alert gives 0; both end here, so only an explicit Sync
        // Anyway goes on to write.
        if (answer != kSyncAnyway) {
            ACAPI_WriteReport("Project Info sync cancelled: the open project is \"%s\" in the Excel, not \"%s\". "
                              "Nothing was changed.",
                              false, match, header);
            Log("Sync cancelled at the project check");
            return;
        }
        check = GS::UniString("Project check: the open project is ") + Q(match) +
                " in the Excel; Sync Anyway was "
                "chosen for " +
                Q(header) + ".";
        Log("Sync Anyway into another project's column");
    }
    SyncResult result;
    {
        // The inner block ends the busy state before the Refresh at the end, which would otherwise
        // return without doing anything.
        BusyScope busy(*this);
        result = RunSync(WorkbookPath(), column, header, check, WarningAlerts());
    }
    if (result.ok) {
        Log("Sync done: " + std::to_string(result.updated) + " updated, " + std::to_string(result.created) +
            " created, " + std::to_string(result.cleared) + " cleared, " + std::to_string(result.toCheck) +
            " to check, " + std::to_string(result.errors) + " errors");
        // The sync has just written Project Info, so the key is read again and the record is filed
        // under the one the project has now. If none can be read, the key from before the sync is
        // used; if that is empty too, nothing is saved in the settings.
        GS::UniString key = ReadOpenProject().key;
        if (key.IsEmpty())
            key = project.key;
        if (!key.IsEmpty()) {
            Settings& s = Settings::Get();
            Settings::ProjectRecord& r = s.Project(key);
            r.hasSync = true;
            r.syncTime = static_cast<std::int64_t>(std::time(nullptr));
            r.syncColumn = header;
            r.syncUpdated = result.updated;
            r.syncUnchanged = result.unchanged;
            r.syncToCheck = result.toCheck;
            r.syncErrors = result.errors;
            s.Save();
            state.syncedKeys.insert(key.ToUtf8());
        }
        state.lastSync = result;
        state.lastSyncKey = key;
        // A hand choice is good for one successful sync. After it Refresh goes back to the
        // matching or saved column, so that syncing another project's column again has to be
        // chosen again. A sync that stopped early keeps the choice for another try.
        state.column = kNoColumn;
    } else {
        Log("Sync stopped before writing" +
            (result.message.IsEmpty() ? std::string() : ": " + result.message.ToUtf8()));
    }
    Refresh();
}

void PvxPage::DoGenerate()
{
    if (State().busy)
        return;
    // The scope lasts to the end of the method, so it covers the dialog and the batch that
    // follows.
    Shell::ModalScope modal;
    const GS::UniString workbook = WorkbookPath();
    WorkbookSnapshot snapshot;
    if (!ReadForDialog(workbook, snapshot))
        return;
    GenerateDialog::Input input;
    input.workbook = workbook;
    // The dialog gets a pointer to this local snapshot, which therefore has to outlive the
    // dialog's run.
    input.snapshot = &snapshot;
    for (int open : info.matchingColumns)
        input.openColumns.push_back(open);
    input.column = column;
    const bool accepted = RunBatchDialog<GenerateDialog>(input, generateSetup);
    // Done after a cancel as well, so the pop-ups show whatever the settings hold once the dialog
    // has closed.
    FillPopups();
    if (accepted)
        RunAcceptedBatch(false);
}

void PvxPage::DoResync()
{
    if (State().busy)
        return;
    Shell::ModalScope modal;
    const GS::UniString workbook = WorkbookPath();
    WorkbookSnapshot snapshot;
    if (!ReadForDialog(workbook, snapshot))
        return;
    // Follows DoGenerate step by step, but hands over the current output folder as the starting
    // folder, and passes no list of matching columns.
    const Settings& s = Settings::Get();
    ResyncDialog::Input input;
    input.workbook = workbook;
    input.snapshot = &snapshot;
    input.column = column;
    input.folder = s.folders.IsEmpty() ? GS::UniString() : s.folders[0];
    const bool accepted = RunBatchDialog<ResyncDialog>(input, resyncSetup);
    FillPopups();
    if (accepted)
        RunAcceptedBatch(true);
}

// Runs the engine with the setup that was copied from the accepted dialog: resyncSetup or
// generateSetup, by the flag. Call it only after an accept, as it doesn't ask anything itself.
void PvxPage::RunAcceptedBatch(bool resynced)
{
    BatchSummary summary;
    {
        BusyScope busy(*this);
        summary = resynced ? RunResyncBatch(resyncSetup) : RunGenerateBatch(generateSetup);
    }
    const auto n = [](int value) { return std::to_string(value); };
    // jobFailed has to be tested before the normal cases: such a summary also has ok set and would
    // otherwise be logged as done.
    if (summary.ok && summary.jobFailed)
        Log(resynced ? "Re-sync stopped on an unexpected error" : "Generate stopped on an unexpected error");
    else if (summary.ok && resynced)
        Log("Re-sync done: " + n(summary.done) + " updated, " + n(summary.upToDate) + " up to date, " +
            n(summary.skipped) + " skipped, " + n(summary.failed) + " failed");
    else if (summary.ok)
        Log("Generate done: " + n(summary.done) + " made, " + n(summary.skipped) + " skipped, " + n(summary.failed) +
            " failed, " + n(summary.attention) + " to check");
    else
        Log(resynced ? "Re-sync: nothing was done" : "Generate: nothing was done");
    // Must come before UpdateControls, because the Show button depends on the path remembered
    // here.
    RememberBatch(summary, resynced);
    FillPopups();
    UpdateControls();
    RedrawAll();
}

void PvxPage::RememberBatch(const BatchSummary& summary, bool resynced)
{
    // A batch that stopped on an error has counts that say nothing of what
    // was written: it is not shown as a result.
    if (!summary.ok || summary.jobFailed)
        return;
    BatchRecord record;
    record.valid = true;
    record.time = static_cast<std::int64_t>(std::time(nullptr));
    record.path = summary.folder;
    record.resynced = resynced;
    record.made = summary.done;
    record.upToDate = summary.upToDate;
    record.skipped = summary.skipped;
    record.failed = summary.failed;
    record.attention = summary.attention;
    record.report = summary.report;
    // Without a key there is nothing to file the batch under, so it stays in PageState until
    // another project is opened or the module stops. LastResultPath looks there when it finds no
    // saved record.
    if (project.key.IsEmpty()) {
        State().lastBatch = record;
        return;
    }
    Settings& s = Settings::Get();
    // The project has one document record, so each completed batch replaces the one before,
    // whether it was made or re-synced. The sync fields of the same record are left as they are.
    Settings::ProjectRecord& r = s.Project(project.key);
    r.hasDocument = true;
    r.documentTime = record.time;
    r.documentPath = record.path;
    r.documentResynced = record.resynced;
    r.documentMade = record.made;
    r.documentUpToDate = record.upToDate;
    r.documentSkipped = record.skipped;
    r.documentFailed = record.failed;
    r.documentAttention = record.attention;
    r.documentReport = record.report;
    s.Save();
}

}  // namespace Pvx
