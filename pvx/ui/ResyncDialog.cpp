#include "pvx/ui/ResyncDialog.h"

#include <algorithm>
#include <initializer_list>

#include "api/ACAPinc.h"
#include "pvx/OnlineOnly.h"
#include "pvx/Settings.h"
#include "pvx/WorkbookState.h"
#include "pvx/ui/DialogKit.h"
#include "pvx/ui/DialogTexts.h"
#include "pvx/ui/IconIds.h"

namespace Pvx {

namespace {

using DialogTexts::Count;
using DialogTexts::Ellipsis;
using DialogTexts::Quoted;

constexpr short kDocumentIcon = IconIds::kDocument;
constexpr int kChooseFolder = -100;
constexpr int kChooseDocuments = -99;

// Paths compared as the user means them: "\" as "/", ASCII case ignored, no
// trailing "/".
std::string NormalForm(const GS::UniString& path)
{
    std::string text = path.ToUtf8();
    for (char& c : text) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

short StatusIcon(Batch::Status status)
{
    switch (status) {
    case Batch::WillUpdate:
        return IconIds::kWillUpdate;
    case Batch::OpenInWord:
        return IconIds::kOpenInWord;
    case Batch::NotFromPvx:
        return IconIds::kNotFromPvx;
    case Batch::OnlineOnly:
        return IconIds::kOnlineOnly;
    case Batch::CantBeRead:
        return IconIds::kCantBeRead;
    default:
        return IconIds::kWarning;
    }
}

bool IsFolder(const GS::UniString& path) { return FileExists(path); }

}  // namespace

ResyncDialog::ResyncDialog(const Input& input)
    : DG::ModalDialog(ACAPI_GetOwnResModule(), ResourceId, ACAPI_GetOwnResModule()),
      resyncButton_(*this, ResyncButton),
      cancelButton_(*this, CancelButton),
      sourceBar_(*this, SourceBar),
      sourcePopup_(*this, SourcePopup),
      subfoldersCheck_(*this, SubfoldersCheck),
      documentsBar_(*this, DocumentsBar),
      documentList_(*this, DocumentList),
      columnPopup_(*this, ColumnPopup),
      savingBar_(*this, SavingBar),
      inPlaceRadio_(*this, InPlaceRadio),
      copiesRadio_(*this, CopiesRadio),
      copiesPopup_(*this, CopiesPopup),
      summaryItem_(*this, SummaryItem)
{
    Attach(static_cast<DG::PanelObserver&>(*this));
    resyncButton_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    cancelButton_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    documentList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    for (DG::PopUp* p : {&sourcePopup_, &columnPopup_, &copiesPopup_})
        p->Attach(static_cast<DG::PopUpObserver&>(*this));
    subfoldersCheck_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    inPlaceRadio_.Attach(static_cast<DG::RadioItemObserver&>(*this));
    copiesRadio_.Attach(static_cast<DG::RadioItemObserver&>(*this));
    for (DG::UserItem* u : {&sourceBar_, &documentsBar_, &savingBar_, &summaryItem_})
        u->Attach(static_cast<DG::UserItemObserver&>(*this));

    workbook = input.workbook;
    snapshot = input.snapshot;
    sourceFolder = input.folder;
    if (snapshot != nullptr)
        for (const Batch::Project& p : snapshot->projects)
            columns.push_back({p.column, p.number});
    inPlaceRadio_.SetText("Update in place and keep a backup in \xE2\x80\x9CPvx Backups\xE2\x80\x9D");

    columnPopup_.DisableDraw();
    columnPopup_.DeleteAllItems();
    for (const Batch::Column& c : columns) {
        columnPopup_.AppendItem();
        columnPopup_.SetItemText(columnPopup_.GetItemCount(), DialogKit::Uni(c.name));
    }
    columnPopup_.SelectItem(static_cast<short>(
        input.column >= 0 && static_cast<size_t>(input.column) < columns.size() ? input.column + 1 : 1));
    columnPopup_.EnableDraw();

    const Settings& s = Settings::Get();
    subfoldersCheck_.SetState(s.resyncSubfolders);
    copiesFolder =
        !s.resyncCopiesFolder.IsEmpty() && FileExists(s.resyncCopiesFolder) ? s.resyncCopiesFolder : GS::UniString();
    if (s.resyncCopies)
        copiesRadio_.Select();
    else
        inPlaceRadio_.Select();

    DialogKit::SetUpList(documentList_, {{28, ""}, {268, "Document"}, {150, "Project"}, {0, "Status"}});
    FillSources();
    FillCopyFolders();
    Scan();
}

ResyncDialog::~ResyncDialog()
{
    resyncButton_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    cancelButton_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    documentList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    for (DG::PopUp* p : {&sourcePopup_, &columnPopup_, &copiesPopup_})
        p->Detach(static_cast<DG::PopUpObserver&>(*this));
    subfoldersCheck_.Detach(static_cast<DG::CheckItemObserver&>(*this));
    inPlaceRadio_.Detach(static_cast<DG::RadioItemObserver&>(*this));
    copiesRadio_.Detach(static_cast<DG::RadioItemObserver&>(*this));
    for (DG::UserItem* u : {&sourceBar_, &documentsBar_, &savingBar_, &summaryItem_})
        u->Detach(static_cast<DG::UserItemObserver&>(*this));
    Detach(static_cast<DG::PanelObserver&>(*this));
}

// ---- sources and the scan ----------------------------------------------------------------------------

void ResyncDialog::FillSources()
{
    sources = Settings::Get().folders;
    if (!sourceFolder.IsEmpty() && !sources.Contains(sourceFolder))
        sources.Insert(0, sourceFolder);
    const GS::UniString pinned = chosenDocuments.IsEmpty() ? GS::UniString()
                                                           : Count(static_cast<unsigned>(chosenDocuments.GetSize()),
                                                                   "chosen document", "chosen documents");
    sourceEntries = DialogKit::FillFolderPopup(sourcePopup_, sources, sourceFolder,
                                               {Ellipsis("Choose Folder"), Ellipsis("Choose Documents")}, pinned);
}

void ResyncDialog::FillCopyFolders()
{
    copyFolders = Settings::Get().folders;
    if (!copiesFolder.IsEmpty() && !copyFolders.Contains(copiesFolder))
        copyFolders.Insert(0, copiesFolder);
    if (copiesFolder.IsEmpty()) {
        const std::string source = NormalForm(sourceFolder);
        for (const GS::UniString& f : copyFolders) {
            if (NormalForm(f) != source) {
                copiesFolder = f;
                break;
            }
        }
    }
    copyEntries = DialogKit::FillFolderPopup(copiesPopup_, copyFolders, copiesFolder, {Ellipsis("Choose Folder")},
                                             GS::UniString());
}

void ResyncDialog::Scan()
{
    if (scanning)
        return;
    scanning = true;
    rows.clear();
    scanMessage = GS::UniString();
    truncated = false;

    std::vector<Batch::FoundDocument> documents;
    if (!chosenDocuments.IsEmpty()) {
        for (const GS::UniString& path : chosenDocuments)
            documents.push_back({DialogKit::U8(path), DialogKit::U8(FileNameOf(path))});
    } else if (!sourceFolder.IsEmpty() && IsFolder(sourceFolder)) {
        documents =
            Batch::FindDocuments(DialogKit::U8(sourceFolder), subfoldersCheck_.IsChecked(), kMaxDocuments, truncated);
    }

    std::vector<bool> online(documents.size(), false);
    std::vector<std::string> readable;
    for (size_t i = 0; i < documents.size(); ++i) {
        online[i] = Batch::IsOnlineOnly(documents[i].path);
        if (!online[i])
            readable.push_back(documents[i].path);
    }
    std::vector<DocxPackage::Glance> glances;
    if (!readable.empty()) {
        GS::UniString message;
        const GS::UniString numberField = snapshot != nullptr ? snapshot->numberField : GS::UniString();
        if (!ReadDocuments(readable, numberField, glances, message))
            scanMessage = message.IsEmpty() ? GS::UniString("The documents couldn't be read.") : message;
    }
    glances.resize(readable.size());

    static const std::vector<DocxXml::Field> kNoFields;
    const std::vector<DocxXml::Field>& fields =
        snapshot != nullptr && !snapshot->projects.empty() ? snapshot->projects.front().fields : kNoFields;
    size_t next = 0;
    for (size_t i = 0; i < documents.size(); ++i) {
        const DocxPackage::Glance unread;
        const DocxPackage::Glance& glance = online[i] ? unread : glances[next++];
        Row row;
        row.path = documents[i].path;
        row.name = documents[i].name;
        row.classified =
            Batch::Classify(glance, online[i], DocxPackage::WordOwnerFileExists(row.path), columns, fields);
        row.ticked = row.classified.ticked;
        rows.push_back(std::move(row));
    }
    scanning = false;
    subfoldersCheck_.SetStatus(chosenDocuments.IsEmpty());
    FillDocuments();
    Update();
}

// ---- the list ----------------------------------------------------------------------------------------

size_t ResyncDialog::TickedRows() const
{
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.ticked; }));
}

size_t ResyncDialog::MadeRows() const
{
    return static_cast<size_t>(
        std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.classified.madeByTool; }));
}

GS::UniString ResyncDialog::PopupColumnName() const
{
    const short item = columnPopup_.GetSelectedItem();
    if (item < 1 || static_cast<size_t>(item) > columns.size())
        return GS::UniString();
    return DialogKit::Uni(columns[static_cast<size_t>(item - 1)].name);
}

std::string ResyncDialog::ColumnOf(const Row& row) const
{
    const int own = row.classified.column;
    if (own >= 0 && static_cast<size_t>(own) < columns.size())
        return columns[static_cast<size_t>(own)].name;
    return DialogKit::U8(PopupColumnName());
}

void ResyncDialog::FillDocuments()
{
    const PaletteArt::Theme theme = PaletteArt::CurrentTheme(*this);
    documentList_.DisableDraw();
    documentList_.DeleteAllItems();
    for (const Row& r : rows) {
        documentList_.AppendItem();
        const short row = documentList_.GetItemCount();
        const Batch::Classified& c = r.classified;
        const bool own = c.column >= 0 && static_cast<size_t>(c.column) < columns.size();
        documentList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(r.ticked, c.madeByTool)));
        documentList_.SetTabItemIcon(row, 2, DialogKit::OwnIcon(kDocumentIcon));
        documentList_.SetTabItemText(row, 2, DialogKit::Uni(r.name));
        documentList_.SetTabItemText(row, 3,
                                     own        ? DialogKit::Uni(columns[static_cast<size_t>(c.column)].name)
                                     : r.ticked ? PopupColumnName()
                                                : GS::UniString("\xE2\x80\x94"));
        documentList_.SetTabItemIcon(row, 4, DialogKit::OwnIcon(StatusIcon(c.status)));
        documentList_.SetTabItemText(row, 4, Batch::StatusText(c.status));
        if (!c.madeByTool) {
            for (short field : {2, 3, 4})
                documentList_.SetTabItemColor(row, field, theme.dimText);
        } else if (!own) {
            documentList_.SetTabItemColor(row, 3, theme.dimText);
        }
    }
    DialogKit::SetHeaderTick(documentList_, TickedRows(), MadeRows());
    documentList_.EnableDraw();
    documentList_.Redraw();
}

void ResyncDialog::Toggle(short row)
{
    if (row < 1 || static_cast<size_t>(row) > rows.size())
        return;
    Row& r = rows[static_cast<size_t>(row - 1)];
    if (!r.classified.madeByTool)
        return;
    r.ticked = !r.ticked;
    documentList_.SetTabItemIcon(row, 1, DialogKit::OwnIcon(DialogKit::TickIcon(r.ticked, true)));
    if (r.classified.column < 0 || static_cast<size_t>(r.classified.column) >= columns.size())
        documentList_.SetTabItemText(row, 3, r.ticked ? PopupColumnName() : GS::UniString("\xE2\x80\x94"));
    DialogKit::SetHeaderTick(documentList_, TickedRows(), MadeRows());
    documentList_.RedrawItem(row);
    Update();
}

void ResyncDialog::ToggleHeader()
{
    bool defaultsTicked = true;
    for (const Row& r : rows)
        if (r.classified.ticked && !r.ticked)
            defaultsTicked = false;
    const bool untick = TickedRows() > 0 && defaultsTicked;
    for (Row& r : rows) {
        if (untick)
            r.ticked = false;
        else if (r.classified.ticked)
            r.ticked = true;
    }
    FillDocuments();
    Update();
}

void ResyncDialog::ListBoxClicked(const DG::ListBoxClickEvent& ev)
{
    if (!scanning && ev.GetTabFieldIndex() == 1)
        Toggle(ev.GetListItem());
}

void ResyncDialog::ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev)
{
    if (!scanning && ev.GetTabFieldIndex() != 1 && ev.GetListItem() >= 1)
        Toggle(ev.GetListItem());
}

void ResyncDialog::ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev)
{
    if (!scanning && ev.GetHeaderItem() == 1)
        ToggleHeader();
}

// ---- the summary --------------------------------------------------------------------------------------

GS::UniString ResyncDialog::CopiesFolderProblem() const
{
    if (!copiesRadio_.IsSelected() || copiesFolder.IsEmpty())
        return GS::UniString();
    const std::string copies = NormalForm(copiesFolder);
    const GS::UniString same = "Choose another folder for the copies, or update in place.";
    if (!chosenDocuments.IsEmpty()) {
        for (const GS::UniString& path : chosenDocuments)
            if (NormalForm(FolderOf(path)) == copies)
                return same;
        return GS::UniString();
    }
    const std::string source = NormalForm(sourceFolder);
    if (copies == source)
        return same;
    if (subfoldersCheck_.IsChecked() && !source.empty() && source.size() < copies.size() &&
        copies.compare(0, source.size(), source) == 0 && copies[source.size()] == '/')
        return "The copies folder is inside " + Quoted(FileNameOf(sourceFolder)) +
               ", so the copies would be listed next time. Choose a folder outside it.";
    return GS::UniString();
}

void ResyncDialog::Update()
{
    const size_t ticked = TickedRows();
    size_t notMade = 0, noColumn = 0;
    for (const Row& r : rows) {
        notMade += !r.classified.madeByTool;
        noColumn += r.ticked && r.classified.column < 0;
    }
    const bool copies = copiesRadio_.IsSelected();
    const bool picked = !chosenDocuments.IsEmpty();
    canResync = false;
    summaryKind = PaletteArt::Info;
    if (!scanMessage.IsEmpty()) {
        summaryKind = PaletteArt::Error;
        summary = scanMessage;
    } else if (!picked && sourceFolder.IsEmpty()) {
        summary = "Choose the folder with the documents, or the documents themselves.";
    } else if (!picked && !IsFolder(sourceFolder)) {
        summaryKind = PaletteArt::Error;
        summary = Quoted(FileNameOf(sourceFolder)) + " isn't there any more. Choose the folder again.";
    } else if (rows.empty()) {
        summary = subfoldersCheck_.IsChecked() || picked
                      ? "No Word documents (.docx) here."
                      : "No Word documents (.docx) in this folder. Include subfolders looks further down.";
    } else if (ticked == 0) {
        summary = "Tick the documents to re-sync.";
        if (notMade > 0)
            summary += " " + Count(static_cast<unsigned>(notMade), "document can't be re-synced: see its status.",
                                   "documents can't be re-synced: see their status.");
    } else if (copies && copiesFolder.IsEmpty()) {
        summary = "Choose the folder for the copies.";
    } else if (const GS::UniString problem = CopiesFolderProblem(); !problem.IsEmpty()) {
        summaryKind = PaletteArt::Error;
        summary = problem;
    } else {
        canResync = true;
        summary = Count(static_cast<unsigned>(ticked), "document", "documents") +
                  (copies ? " will be saved as copies in " + Quoted(FileNameOf(copiesFolder)) + "."
                          : GS::UniString(" will be updated in place; each changed one is kept in "
                                          "\xE2\x80\x9CPvx Backups\xE2\x80\x9D first."));
        if (noColumn > 0)
            summary += " " +
                       Count(static_cast<unsigned>(noColumn), "without its own column uses ",
                             "without their own column use ") +
                       Quoted(PopupColumnName()) + ".";
        if (notMade > 0)
            summary += " " + Count(static_cast<unsigned>(notMade), "can't be re-synced.", "can't be re-synced.");
    }
    if (truncated && scanMessage.IsEmpty()) {
        if (summaryKind != PaletteArt::Error)
            summaryKind = PaletteArt::Warning;
        summary +=
            GS::UniString::Printf(" Only the first %u documents are listed.", static_cast<unsigned>(kMaxDocuments));
    }
    resyncButton_.SetText(canResync ? "Re-sync " + Count(static_cast<unsigned>(ticked), "Document", "Documents")
                                    : GS::UniString("Re-sync Documents"));
    resyncButton_.SetStatus(canResync);
    copiesPopup_.SetStatus(copies);
    for (DG::UserItem* u : {&sourceBar_, &documentsBar_, &savingBar_, &summaryItem_})
        u->Redraw();
}

// ---- events ------------------------------------------------------------------------------------------

void ResyncDialog::PopUpChanged(const DG::PopUpChangeEvent& ev)
{
    if (scanning)
        return;
    Settings& s = Settings::Get();
    switch (ev.GetSource()->GetId()) {
    case SourcePopup: {
        const int entry = DialogKit::SelectedEntry(sourcePopup_, sourceEntries);
        if (entry >= 0 && static_cast<USize>(entry) < sources.GetSize()) {
            sourceFolder = sources[static_cast<USize>(entry)];
            chosenDocuments.Clear();
            FillSources();
            Scan();
        } else if (entry == kChooseDocuments) {
            const GS::Array<GS::UniString> chosen =
                ChooseDocuments(false, "Choose the Documents to Re-sync (.docx)", sourceFolder);
            if (!chosen.IsEmpty())
                chosenDocuments = chosen;
            FillSources();
            if (!chosen.IsEmpty())
                Scan();
        } else if (entry == kChooseFolder) {
            const GS::UniString chosen = ChooseFolder("Choose the Folder with the Documents", sourceFolder);
            if (!chosen.IsEmpty()) {
                Settings::AddRecent(s.folders, chosen);
                s.Save();
                sourceFolder = chosen;
                chosenDocuments.Clear();
            }
            FillSources();
            if (!chosen.IsEmpty())
                Scan();
        } else {
            FillSources();
        }
        break;
    }
    case CopiesPopup: {
        const int entry = DialogKit::SelectedEntry(copiesPopup_, copyEntries);
        if (entry == kChooseFolder) {
            const GS::UniString chosen = ChooseFolder("Choose the Folder for the Copies", copiesFolder);
            if (!chosen.IsEmpty()) {
                Settings::AddRecent(s.folders, chosen);
                s.Save();
                copiesFolder = chosen;
            }
        } else if (entry >= 0 && static_cast<USize>(entry) < copyFolders.GetSize()) {
            copiesFolder = copyFolders[static_cast<USize>(entry)];
        }
        FillCopyFolders();
        Update();
        break;
    }
    default:
        FillDocuments();
        Update();
        break;
    }
}

void ResyncDialog::CheckItemChanged(const DG::CheckItemChangeEvent&) { Scan(); }

void ResyncDialog::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    if (!scanning)
        Update();
}

void ResyncDialog::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (scanning)
        return;
    if (ev.GetSource()->GetId() == ResyncButton)
        Accept();
    else if (ev.GetSource()->GetId() == CancelButton)
        PostCloseRequest(DG::ModalDialog::Cancel);
}

void ResyncDialog::Accept()
{
    Update();
    if (!canResync)
        return;
    const bool picked = !chosenDocuments.IsEmpty();
    const bool copies = copiesRadio_.IsSelected();
    setup = ResyncSetup();
    setup.workbook = workbook;
    setup.folder = picked ? std::string() : DialogKit::U8(sourceFolder);
    setup.subfolders = !picked && subfoldersCheck_.IsChecked();
    setup.copies = copies;
    setup.copiesFolder = copies ? DialogKit::U8(copiesFolder) : std::string();
    for (const Row& r : rows) {
        ResyncSetup::Document d;
        d.path = r.path;
        d.name = r.name;
        if (r.ticked) {
            d.column = ColumnOf(r);
            d.openInWord = r.classified.status == Batch::OpenInWord;
        } else {
            d.reason = Batch::NotRunReason(r.classified);
        }
        setup.documents.push_back(std::move(d));
    }
    Settings& s = Settings::Get();
    s.resyncSubfolders = subfoldersCheck_.IsChecked();
    s.resyncCopies = copies;
    if (!copiesFolder.IsEmpty())
        s.resyncCopiesFolder = copiesFolder;
    if (!picked)
        Settings::AddRecent(s.folders, sourceFolder);
    s.Save();
    accepting_ = true;
    PostCloseRequest(DG::ModalDialog::Accept);
}

void ResyncDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    // Enter asks to close as accepted: that is a click on Re-sync, which
    // fills the setup first, or nothing while Re-sync is off.
    if (ev.IsAccepted() && !accepting_) {
        *accepted = false;
        if (!scanning)
            Accept();
    }
}

void ResyncDialog::UserItemUpdate(const DG::UserItemUpdateEvent& ev)
{
    NewDisplay::NativeContext& ctx = ev.GetNativeContext();
    const PaletteArt::Theme theme = PaletteArt::CurrentTheme(*this);
    const float w = ev.GetClientWidth(), h = ev.GetClientHeight();
    switch (ev.GetSource()->GetId()) {
    case SourceBar:
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Source",
                                   chosenDocuments.IsEmpty() ? DialogKit::ShortPath(sourceFolder)
                                                             : Count(static_cast<unsigned>(chosenDocuments.GetSize()),
                                                                     "chosen document", "chosen documents"));
        break;
    case DocumentsBar:
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Documents",
                                   Count(static_cast<unsigned>(rows.size()), "found", "found") + " \xC2\xB7 " +
                                       Count(static_cast<unsigned>(TickedRows()), "to re-sync", "to re-sync"));
        break;
    case SavingBar:
        PaletteArt::DrawHeadingBar(ctx, w, h, theme, "Save", GS::UniString());
        break;
    case SummaryItem:
        PaletteArt::DrawMessage(ctx, w, h, theme, summaryKind, summary, true);
        break;
    default:
        break;
    }
}

}  // namespace Pvx
