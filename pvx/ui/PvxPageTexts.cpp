// The words of the page's project card, message line and last result.
#include <cstdio>
#include <ctime>
#include <optional>

#include "pvx/Settings.h"
#include "pvx/ui/DialogKit.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/PvxPage.h"

namespace Pvx {

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

GS::UniString Count(int n, const char* one, const char* many)
{
    return GS::UniString(std::to_string(n) + " " + (n == 1 ? one : many));
}

// The document batch the page shows: the project's record, else the last
// batch of a project without a key.
std::optional<BatchRecord> ShownBatch(const GS::UniString& key)
{
    if (const Settings::ProjectRecord* r = Settings::Get().FindProject(key); r != nullptr && r->hasDocument)
        return BatchRecord{true,
                           r->documentTime,
                           r->documentPath,
                           r->documentResynced,
                           r->documentMade,
                           r->documentUpToDate,
                           r->documentSkipped,
                           r->documentFailed,
                           r->documentAttention,
                           r->documentReport};
    if (State().lastBatch.valid)
        return State().lastBatch;
    return std::nullopt;
}

}  // namespace

GS::UniString FormatWhen(std::int64_t when)
{
    if (when < 1)
        return GS::UniString();
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm at{};
    if (localtime_r(&t, &at) == nullptr)
        return GS::UniString();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    std::tm yesterday = today;
    yesterday.tm_mday -= 1;
    yesterday.tm_isdst = -1;
    std::mktime(&yesterday);
    char text[64];
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday)
        std::snprintf(text, sizeof text, "today %02d:%02d", at.tm_hour, at.tm_min);
    else if (at.tm_year == yesterday.tm_year && at.tm_yday == yesterday.tm_yday)
        std::snprintf(text, sizeof text, "yesterday %02d:%02d", at.tm_hour, at.tm_min);
    else if (at.tm_year == today.tm_year)
        std::snprintf(text, sizeof text, "%d %s %02d:%02d", at.tm_mday, kMonths[at.tm_mon], at.tm_hour, at.tm_min);
    else
        std::snprintf(text, sizeof text, "%d %s %d", at.tm_mday, kMonths[at.tm_mon], at.tm_year + 1900);
    return GS::UniString(text);
}

PaletteArt::CardContent PvxPage::CardContent() const
{
    if (!State().projectOpen)
        return {true, "No project open", "Open a project to sync", "its Project Info",
                PaletteArt::CardContent::kNoMark};
    if (info.state == WorkbookInfo::kNoWorkbook)
        return {true, "No workbook linked", "Choose the Excel file with", "one column per project",
                PaletteArt::CardContent::kNoMark};
    PaletteArt::CardContent card;
    card.title = project.name.IsEmpty() ? GS::UniString("Untitled project") : project.name;
    if (project.number.IsEmpty())
        card.subtitle = "No Project Number";
    else if (info.state == WorkbookInfo::kRead && info.matchingColumns.IsEmpty())
        card.subtitle = GS::UniString("No. ") + project.number + " \xC2\xB7 not in the workbook";
    else
        card.subtitle = GS::UniString("Project No. ") + project.number;
    const Settings::ProjectRecord* record = Settings::Get().FindProject(project.key);
    if (info.state == WorkbookInfo::kUnreadable) {
        card.detail = "Workbook can't be read";
        card.mark = PaletteArt::CardContent::kWarningMark;
    } else if (info.state == WorkbookInfo::kOnlineOnly) {
        card.detail = "Workbook not downloaded";
        card.mark = PaletteArt::CardContent::kWarningMark;
    } else if (info.state == WorkbookInfo::kMissing) {
        card.detail = "Workbook not found";
        card.mark = PaletteArt::CardContent::kWarningMark;
    } else if (column < 0) {
        card.detail = "Choose its column below";
    } else if (IsOtherProjectsColumn()) {
        card.detail = "Not this project's column";
        card.mark = PaletteArt::CardContent::kWarningMark;
    } else if (record != nullptr && record->hasSync && record->syncColumn == ColumnName()) {
        const GS::UniString outcome = record->syncErrors >= 1    ? Count(record->syncErrors, "error", "errors")
                                      : record->syncToCheck >= 1 ? Count(record->syncToCheck, "to check", "to check")
                                                                 : Count(record->syncUpdated, "updated", "updated");
        card.detail = GS::UniString("Synced ") + FormatWhen(record->syncTime) + " \xC2\xB7 " + outcome;
        card.mark = record->syncErrors >= 1 || record->syncToCheck >= 1 ? PaletteArt::CardContent::kWarningMark
                                                                        : PaletteArt::CardContent::kCheckMark;
    } else {
        card.detail = "Not synced yet";
    }
    return card;
}

PaletteArt::Severity PvxPage::MessageSeverity(GS::UniString& text) const
{
    using S = PaletteArt::Severity;
    const PageState& state = State();
    auto say = [&text](const GS::UniString& words, S severity) {
        text = words;
        return severity;
    };
    if (!state.projectOpen)
        return say("Open a project to sync its Project Info.", PaletteArt::Info);
    switch (info.state) {
    case WorkbookInfo::kNoWorkbook:
        return say("Choose the workbook. Each project's column is found by its Project Number.", PaletteArt::Info);
    case WorkbookInfo::kMissing:
        return say(FileNameOf(info.path) + " isn't where it was. Choose it again above.", PaletteArt::Error);
    case WorkbookInfo::kOnlineOnly:
        return say(FileNameOf(info.path) + " is online only. Download it, then choose it again above.",
                   PaletteArt::Warning);
    case WorkbookInfo::kUnreadable:
        return say(info.error, PaletteArt::Error);
    default:
        break;
    }
    switch (project.reservation) {
    case OpenProject::kFree:
        return say("Project Info isn't reserved for you. Reserve it in Teamwork, then sync.", PaletteArt::Warning);
    case OpenProject::kReservedByOther:
        return say(project.reservedBy.IsEmpty()
                       ? GS::UniString("Project Info is reserved by another team member. Sync works once you "
                                       "reserve it.")
                       : GS::UniString("Project Info is reserved by ") + project.reservedBy +
                             ". Sync works once you reserve it.",
                   PaletteArt::Warning);
    case OpenProject::kServerUnavailable:
        return say("The Teamwork server isn't available, so Sync is off.", PaletteArt::Warning);
    case OpenProject::kUnknown:
        return say("The Project Info reservation couldn't be checked, so Sync is off.", PaletteArt::Warning);
    default:
        break;
    }
    if (column < 0)
        return say("Choose its column. After the sync, its Project Number links it.", PaletteArt::Info);
    if (IsOtherProjectsColumn())
        return say(GS::UniString("This project is in the ") +
                       info.projects[static_cast<USize>(info.matchingColumns[0])] + " column. Sync asks first.",
                   PaletteArt::Warning);
    const SyncResult& last = state.lastSync;
    const bool synced = last.ok && !project.key.IsEmpty() && state.lastSyncKey == project.key &&
                        state.syncedKeys.count(project.key.ToUtf8()) != 0;
    if (synced) {
        if (last.errors >= 1)
            return say(Count(last.errors, "change failed", "changes failed") + ". See the Session Report.",
                       PaletteArt::Error);
        if (last.toCheck >= 1)
            return say(Count(last.updated, "field updated", "fields updated") + ", " +
                           Count(last.toCheck, "row to check", "rows to check") + ". See the Session Report.",
                       PaletteArt::Warning);
        if (last.unchanged >= 0)
            return say(Count(last.updated, "field updated", "fields updated") + ", " + std::to_string(last.unchanged) +
                           " unchanged. Details in the Session Report.",
                       PaletteArt::Success);
        return say(Count(last.updated, "field written", "fields written") + ". Details in the Session Report.",
                   PaletteArt::Success);
    }
    return say(GS::UniString("Sync writes ") + Count(info.fieldCount, "row", "rows") +
                   " into Project Info. It can't be undone.",
               PaletteArt::Info);
}

PaletteArt::ResultContent PvxPage::ResultContent() const
{
    const std::optional<BatchRecord> batch = ShownBatch(project.key);
    if (!batch)
        return {true, false, "No documents yet", GS::UniString("Generate") + "\xE2\x80\xA6" + " fills the templates"};
    PaletteArt::ResultContent r;
    r.headline =
        batch->resynced ? Count(batch->made, "updated", "updated") : Count(batch->made, "document", "documents");
    if (batch->upToDate >= 1)
        r.headline += GS::UniString(" \xC2\xB7 ") + Count(batch->upToDate, "up to date", "up to date");
    if (batch->skipped >= 1)
        r.headline += GS::UniString(" \xC2\xB7 ") + Count(batch->skipped, "skipped", "skipped");
    const GS::UniString when = FormatWhen(batch->time);
    if (batch->failed >= 1) {
        r.attention = true;
        r.detail = Count(batch->failed, "failed", "failed") + " \xC2\xB7 " + when;
    } else if (batch->attention >= 1) {
        r.attention = true;
        r.detail = Count(batch->attention, "to check", "to check") + " \xC2\xB7 " + when;
    } else {
        r.detail = FileNameOf(batch->path) + " \xC2\xB7 " + when;
    }
    return r;
}

}  // namespace Pvx
