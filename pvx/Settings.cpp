/*
 * Keeps the tool's settings in one JSON file that several processes may share. Get loads the run's
 * object on first use through Load and FromJson, and ToJson writes the same keys back. Save takes
 * the folder's lock, reads the file again, lays this run's touched project records over those it
 * finds there and replaces the file. Only project records are merged this way; the lists and
 * dialog choices are written as this run holds them. A record has to be changed through Project,
 * because a change to an unmarked key gives way to the file's version.
 */
#include "pvx/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/RegularFile.h"
#include "core/Settings.h"

namespace Pvx {

namespace {

// These limits are applied while reading too, so further entries in a longer file are dropped.
// kRecentFolders also bounds the list in AddRecent.
constexpr unsigned kRecentFolders = 6;
constexpr unsigned kRecentWorkbooks = 6;
constexpr unsigned kRecentTemplates = 20;
constexpr std::int64_t kLastTime = 7258118399;  // the last second of 2199

using Value = rapidjson::Value;
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

std::string FolderPath() { return Core::Settings::ToolFolder(Core::Pavox); }

// A project's record keeps its last sync and its last batch as two objects,
// each read and written through one table, keys in file order.
using Record = Settings::ProjectRecord;

// Ties a JSON key to the member it belongs to. The alternative held by the variant is the member's
// type, and that picks the reader and the writer, so one more field of these four types needs only
// a new row in a table.
struct RecordField {
    const char* key;
    std::variant<std::int64_t Record::*, GS::UniString Record::*, bool Record::*, int Record::*> member;
};

// One nested object of a project. Its flag is set when the object is found in the file, and the
// object is written only while the flag is set.
struct RecordPart {
    const char* key;
    const char* required;  // a key the object must hold to count; nullptr: none
    bool Record::*present;
    std::span<const RecordField> fields;
};

const RecordField kSyncFields[] = {
    {"time", &Record::syncTime},           {"column", &Record::syncColumn},   {"updated", &Record::syncUpdated},
    {"unchanged", &Record::syncUnchanged}, {"toCheck", &Record::syncToCheck}, {"errors", &Record::syncErrors},
};

const RecordField kDocumentFields[] = {
    {"time", &Record::documentTime},         {"path", &Record::documentPath},
    {"resynced", &Record::documentResynced}, {"made", &Record::documentMade},
    {"upToDate", &Record::documentUpToDate}, {"skipped", &Record::documentSkipped},
    {"failed", &Record::documentFailed},     {"attention", &Record::documentAttention},
    {"report", &Record::documentReport},
};

// An object "document" without "made" is passed over: {"time": 5} leaves hasDocument false and the
// time unread. "sync" counts as soon as it is an object, even an empty one.
const RecordPart kRecordParts[] = {
    {"sync", nullptr, &Record::hasSync, kSyncFields},
    {"document", "made", &Record::hasDocument, kDocumentFields},
};

// Merges several lambdas into one callable, so that std::visit selects one by the type of the
// member pointer. Without the using line the call operators of the different bases would be
// ambiguous.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// ---- reading --------------------------------------------------------------------------

using Core::JsonMember;

// A missing key or a value of another type leaves `out` alone, so a default or an earlier value
// stands. ReadInt and ReadText keep to the same rule.
void ReadBool(const Value& object, const char* name, bool& out)
{
    if (const Value* v = JsonMember(object, name); v != nullptr && v->IsBool())
        out = v->GetBool();
}

void ReadInt(const Value& object, const char* name, int& out)
{
    // IsInt holds only for whole numbers that fit an int: 3000000000 and 3.0 are both passed over.
    if (const Value* v = JsonMember(object, name); v != nullptr && v->IsInt())
        out = v->GetInt();
}

void ReadText(const Value& object, const char* name, GS::UniString& out)
{
    // The length goes along with the pointer, so an escaped zero character inside the text does
    // not cut it short.
    if (const Value* v = JsonMember(object, name); v != nullptr && v->IsString())
        out = GS::UniString(std::string_view(v->GetString(), v->GetStringLength()));
}

// Unlike the readers above, this one has no earlier value to fall back on: a missing, non-integer
// or out-of-range time comes back as 0.
std::int64_t ReadTime(const Value& object, const char* name)
{
    const Value* v = JsonMember(object, name);
    if (v == nullptr || !v->IsInt64())
        return 0;
    const std::int64_t t = v->GetInt64();
    return t >= 1 && t <= kLastTime ? t : 0;
}

// An array replaces the list, even when it is empty; anything else leaves the list as it was.
// Items that are not strings are skipped without using up room: with a maximum of 2, ["a", 5, "b",
// "c"] gives a and b.
void ReadList(const Value& object, const char* name, GS::Array<GS::UniString>& out, unsigned maximum)
{
    const Value* v = JsonMember(object, name);
    if (v == nullptr || !v->IsArray())
        return;
    out.Clear();
    for (const Value& item : v->GetArray()) {
        if (out.GetSize() >= maximum)
            break;
        if (item.IsString())
            out.Push(GS::UniString(std::string_view(item.GetString(), item.GetStringLength())));
    }
}

// Starts from a default record, so a key the file lacks gives the member's initial value, such as
// -1 for syncUnchanged.
Settings::ProjectRecord ReadProject(const Value& object)
{
    Settings::ProjectRecord r;
    ReadText(object, "column", r.column);
    for (const RecordPart& part : kRecordParts) {
        const Value* section = JsonMember(object, part.key);
        // The object test has to come before HasMember, which may only be called on an object.
        if (section == nullptr || !section->IsObject() || (part.required && !section->HasMember(part.required)))
            continue;
        r.*part.present = true;
        for (const RecordField& field : part.fields)
            std::visit(Overloaded{[&](std::int64_t Record::*m) { r.*m = ReadTime(*section, field.key); },
                                  [&](GS::UniString Record::*m) { ReadText(*section, field.key, r.*m); },
                                  [&](bool Record::*m) { ReadBool(*section, field.key, r.*m); },
                                  [&](int Record::*m) { ReadInt(*section, field.key, r.*m); }},
                       field.member);
    }
    return r;
}

// ---- writing ----------------------------------------------------------------------------

void WriteText(Writer& w, const GS::UniString& text)
{
    const std::string utf8 = text.ToUtf8();
    w.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void WriteList(Writer& w, const char* key, const GS::Array<GS::UniString>& list)
{
    w.Key(key);
    w.StartArray();
    for (const GS::UniString& item : list)
        WriteText(w, item);
    w.EndArray();
}

// An empty column and parts whose flag is unset are left out, and ReadProject turns their absence
// back into defaults. A record with nothing set is written as {}.
void WriteProject(Writer& w, const Settings::ProjectRecord& r)
{
    w.StartObject();
    if (!r.column.IsEmpty()) {
        w.Key("column");
        WriteText(w, r.column);
    }
    for (const RecordPart& part : kRecordParts) {
        if (!(r.*part.present))
            continue;
        w.Key(part.key);
        w.StartObject();
        for (const RecordField& field : part.fields) {
            w.Key(field.key);
            std::visit(Overloaded{[&](std::int64_t Record::*m) { w.Int64(r.*m); },
                                  [&](GS::UniString Record::*m) { WriteText(w, r.*m); },
                                  [&](bool Record::*m) { w.Bool(r.*m); }, [&](int Record::*m) { w.Int(r.*m); }},
                       field.member);
        }
        w.EndObject();
    }
    w.EndObject();
}

// ---- the file -------------------------------------------------------------------------------

// The whole file when it is a regular file of 1 byte to just under 4 MiB
// (Core::Settings::kLargestText); else empty. The suite's reader never waits
// on a FIFO under the name.
std::string ReadFile(const std::string& path)
{
    std::string text;
    if (!Core::Settings::ReadText(path, text))
        text.clear();
    return text;
}

// Writes a temporary file of its own beside `path` and renames it over
// `path`: the old file stays whole until the new one is complete, and two
// processes never write into each other's temporary file.
bool ReplaceFile(const std::string& folder, const std::string& path, const std::string& text)
{
    // mkostemp replaces the six X in place, so `temp` holds the real name afterwards. Staying in
    // the same folder keeps the rename within one file system, which it needs to swap the files in
    // a single step.
    std::string temp = folder + "/settings.json.XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp makes the file readable by its owner only, and the rename carries that mode over to
    // the settings file, so it is widened first.
    bool written = fchmod(fd, 0644) == 0;
    // write may take fewer bytes than offered, so each round continues at `done`. A result of zero
    // or below ends the loop as a failure.
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    // Flushed before the rename, so that the settings name does not come to stand for contents
    // that have not been sent to disk.
    written = written && Core::FlushToDisk(fd);
    // close is tested first so that the descriptor is closed whatever happened before. The rename
    // is reached only when every earlier step succeeded; otherwise the temporary file is removed
    // and the old settings stay.
    if (close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Holds the tool folder's lock: saves of other processes wait, so that none
// merges from a file another is about to replace.
class FolderLock {
public:
    // The lock is on the folder and not on settings.json, because each save puts a new file under
    // that name: a process holding the old file's lock would not keep out one that opened the new
    // file.
    explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // A signal can interrupt the wait, and only then is flock called again.
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            close(fd_);  // releases the lock
    }
    // A copy would close the same descriptor a second time and drop the lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

namespace {
// Kept apart from the object so that ForgetRun can ask for a reload while references from Get stay
// valid.
bool gLoaded = false;
}  // namespace

Settings& Settings::Get()
{
    static Settings settings;
    if (!gLoaded) {
        gLoaded = true;
        // FromJson only adds to or overwrites what is there, so the reset is what clears the
        // touched keys and project records of the run before.
        settings = Settings();
        settings.Load();
    }
    return settings;
}

// Saves nothing: the object keeps its values until the next Get, which discards them.
void Settings::ForgetRun() { gLoaded = false; }

std::string Settings::FilePath()
{
    const std::string folder = FolderPath();
    return folder.empty() ? folder : folder + "/settings.json";
}

bool Settings::Load()
{
    const std::string path = FilePath();
    if (path.empty())
        return false;
    return FromJson(ReadFile(path));
}

bool Settings::FromJson(const std::string& text)
{
    rapidjson::Document doc;
    // No field is changed before this test, so text that fails it leaves the object as it was.
    if (!Core::ParseJson(text, doc) || !doc.IsObject())
        return false;
    ReadList(doc, "workbooks", workbooks, kRecentWorkbooks);
    ReadList(doc, "templates", templates, kRecentTemplates);
    ReadList(doc, "folders", folders, kRecentFolders);
    if (const Value* sections = JsonMember(doc, "sections")) {
        ReadBool(*sections, "projectInfo", sectionProjectInfo);
        ReadBool(*sections, "documentation", sectionDocumentation);
    }
    if (const Value* generate = JsonMember(doc, "generate")) {
        ReadList(*generate, "templates", generateTemplates, kRecentTemplates);
        ReadText(*generate, "pattern", generatePattern);
        ReadBool(*generate, "subfolders", generateSubfolders);
        // Read into a local so that both a missing key and a value outside 0 to 2, such as 7, end
        // up as 0. This field therefore does not keep its earlier value.
        int existing = 0;
        ReadInt(*generate, "existing", existing);
        generateExisting = existing >= 0 && existing <= 2 ? existing : 0;
    }
    if (const Value* resync = JsonMember(doc, "resync")) {
        ReadBool(*resync, "subfolders", resyncSubfolders);
        ReadBool(*resync, "copies", resyncCopies);
        ReadText(*resync, "copiesFolder", resyncCopiesFolder);
    }
    // A project already in the map is replaced as a whole, not field by field.
    if (const Value* list = JsonMember(doc, "projects"); list != nullptr && list->IsObject())
        for (const auto& member : list->GetObject())
            if (member.value.IsObject())
                projects[std::string(member.name.GetString(), member.name.GetStringLength())] =
                    ReadProject(member.value);
    return true;
}

// Keys and nesting mirror FromJson. A key renamed on one side only would make that setting fall
// back to its default in the next run.
std::string Settings::ToJson() const
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("version");
    w.Int(1);
    WriteList(w, "workbooks", workbooks);
    WriteList(w, "templates", templates);
    WriteList(w, "folders", folders);
    w.Key("sections");
    w.StartObject();
    w.Key("projectInfo");
    w.Bool(sectionProjectInfo);
    w.Key("documentation");
    w.Bool(sectionDocumentation);
    w.EndObject();
    w.Key("generate");
    w.StartObject();
    WriteList(w, "templates", generateTemplates);
    w.Key("pattern");
    WriteText(w, generatePattern);
    w.Key("subfolders");
    w.Bool(generateSubfolders);
    w.Key("existing");
    w.Int(generateExisting);
    w.EndObject();
    w.Key("resync");
    w.StartObject();
    w.Key("subfolders");
    w.Bool(resyncSubfolders);
    w.Key("copies");
    w.Bool(resyncCopies);
    w.Key("copiesFolder");
    WriteText(w, resyncCopiesFolder);
    w.EndObject();
    w.Key("projects");
    w.StartObject();
    // The map is walked in key order, so the same records give the same text.
    for (const auto& [key, record] : projects) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        WriteProject(w, record);
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void Settings::Save()
{
    const std::string folder = FolderPath();  // made again when it was deleted
    if (folder.empty())
        return;
    const std::string path = folder + "/settings.json";
    // Held until the function returns, which covers the reading, the merging and the rename.
    FolderLock lock(folder);
    Settings fresh;
    // Suppose this run touched project A while another process saved B: A is taken from here and B
    // from the file. An untouched record that the file no longer has disappears here too. When the
    // file cannot be read, this run's records are written as they stand.
    if (fresh.Load()) {
        for (const std::string& key : touched)
            if (auto mine = projects.find(key); mine != projects.end())
                fresh.projects[key] = mine->second;
        // The old map's records are destroyed here, so a pointer from FindProject or a reference
        // from Project must not be used after Save.
        projects = std::move(fresh.projects);
    }
    ReplaceFile(folder, path, ToJson());
}

const Settings::ProjectRecord* Settings::FindProject(const GS::UniString& key) const
{
    if (key.IsEmpty())
        return nullptr;
    auto it = projects.find(key.ToUtf8());
    return it == projects.end() ? nullptr : &it->second;
}

// The key is marked even if the caller changes nothing, and this run's copy then wins over one
// saved elsewhere. FindProject suits plain reading, as it neither adds nor marks.
Settings::ProjectRecord& Settings::Project(const GS::UniString& key)
{
    const std::string k = key.ToUtf8();
    touched.insert(k);
    return projects[k];
}

// With a maximum of 3, pushing c onto a, b, c gives c, a, b; pushing d after that gives d, c, a.
void Settings::PushRecent(GS::Array<GS::UniString>& list, const GS::UniString& item, unsigned maximum)
{
    if (item.IsEmpty())
        return;
    // `item` may be an entry of `list` itself: it is gone once deleted.
    const GS::UniString value = item;
    const USize at = list.FindFirst(value);
    if (at != GS::MaxUSize)
        list.Delete(at);
    list.Insert(0, value);
    while (list.GetSize() > maximum)
        list.DeleteLast();
}

// The first entry is the current choice and keeps its place: adding x to a, b gives a, x, b. An
// item already listed is not moved, and a seventh entry pushes out the last.
void Settings::AddRecent(GS::Array<GS::UniString>& list, const GS::UniString& item)
{
    if (item.IsEmpty() || list.Contains(item))
        return;
    list.Insert(list.IsEmpty() ? 0 : 1, item);
    while (list.GetSize() > kRecentFolders)
        list.DeleteLast();
}

}  // namespace Pvx
