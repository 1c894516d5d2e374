#include "pvx/DocxPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <random>

#include "core/RegularFile.h"
#include "pvx/PackageLimits.h"
#include "pvx/ProcessRunner.h"
#include "pvx/RunWriter.h"
#include "pvx/Utf8Path.h"
#include "seams/ProgramPaths.h"

namespace Pvx {

namespace fs = std::filesystem;
using Utf8Path::PathOf;
using Utf8Path::Utf8Of;

namespace {

// unzip and zip come from the suite's table of programs, like every program it starts.
std::string Unzip() { return Seams::ProgramPath(Seams::Program::Unzip); }
std::string Zip() { return Seams::ProgramPath(Seams::Program::Zip); }
constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kMainPart = "word/document.xml";
constexpr const char* kCustomPart = "docProps/custom.xml";
constexpr const char* kRelsPart = "_rels/.rels";
constexpr const char* kCustomContentType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
constexpr const char* kCustomRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
// Each field bookmark's digest is a custom property of this prefix and the
// bookmark's name: other readers show it among the document's properties
// and keep it, and it never holds the text itself.
constexpr std::string_view kDigestPrefix = "Pvx Digest ";
// The document is unpacked from a copy under this name: unzip reads its
// archive argument as a wildcard pattern, so a name like "Offer [v2].docx"
// could otherwise select a different file.
constexpr const char* kSourceCopy = "source.docx";
constexpr int kTempTries = 100;
constexpr mode_t kPrivate = 0600;
constexpr int kMaxBackupNumber = 999;

std::string SystemMessage(int code) { return std::error_code(code, std::generic_category()).message(); }

std::string MakeTempRoot(std::string& error)
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        error = "There is no temporary folder (" + ec.message() + ").";
        return "";
    }
    static std::mutex engineMutex;
    static std::mt19937_64 engine = [] {
        std::random_device device;  // no descriptor of its own where the CPU or system gives the bytes
        return std::mt19937_64(device() ^ static_cast<unsigned long long>(std::time(nullptr)));
    }();
    int failure = 0;
    for (int i = 0; i < kTempTries; ++i) {
        unsigned long long value;
        {
            std::lock_guard<std::mutex> lock(engineMutex);
            value = engine();
        }
        char name[40];
        std::snprintf(name, sizeof name, "kestrix-pvx-%016llx", value);
        const fs::path folder = base / name;
        // Private: the system's temporary folder is shared by every user.
        if (::mkdir(folder.c_str(), 0700) == 0)
            return Utf8Of(folder);
        if (errno != EEXIST) {
            failure = errno;
            break;
        }
    }
    error = "Couldn't create a temporary folder in " + Utf8Of(base);
    error += failure ? " (" + SystemMessage(failure) + ")." : std::string(".");
    return "";
}

std::string Quoted(const fs::path& path) { return "\xE2\x80\x9C" + Utf8Of(path.filename()) + "\xE2\x80\x9D"; }

// Parts larger than any XML part a package may hold are not read. Opened
// close-on-exec, as every descriptor here: zip and unzip may start meanwhile.
bool ReadBytes(const fs::path& path, std::string& out)
{
    return Core::ReadRegularFile(path.string(), PackageLimits::kMaxXmlPart, out);
}

bool WriteBytes(const fs::path& path, const std::string& text)
{
    return Core::WriteRegularFile(path.string(), text, Core::WriteMode::Replace);
}

// Copies a regular file into a file that must not exist yet (a link planted
// under the name is never followed), with the given permissions, or new-file
// permissions under the umask when none are given. The source is opened
// without blocking, so a FIFO or device under its name is refused at once.
// Returns 0 or the errno of the failure.
int CopyToNewFile(const fs::path& from, const fs::path& to, std::optional<mode_t> mode)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat info { };
    int failure = ::fstat(in, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (!failure && ::fcntl(in, F_SETFL, 0) != 0)
        failure = errno;
    if (failure) {
        ::close(in);
        return failure;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
    if (out < 0) {
        const int openFailure = errno;
        ::close(in);
        return openFailure;
    }
    if (mode && ::fchmod(out, *mode) != 0)
        failure = errno;
    char buffer[1 << 16];
    while (!failure) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                failure = errno;
                break;
            }
            done += w;
        }
        if (failure)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (failure)
        ::unlink(to.c_str());
    return failure;
}

// A part name from inside the package as a path inside the package folder,
// or nothing when it could lead anywhere else.
std::optional<fs::path> PartPath(const std::string& packageFolder, const std::string& partName)
{
    if (partName.empty() || partName.find('\\') != std::string::npos || partName.find('\0') != std::string::npos)
        return std::nullopt;
    size_t from = 0;
    while (from <= partName.size()) {
        size_t slash = partName.find('/', from);
        if (slash == std::string::npos)
            slash = partName.size();
        const std::string_view component(partName.data() + from, slash - from);
        if (component.empty() || component == "." || component == "..")
            return std::nullopt;
        from = slash + 1;
    }
    return PathOf(packageFolder) / PathOf(partName);
}

bool IsLink(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(PathOf(a), PathOf(b), ec);
    if (!ec)
        return same;
    return PathOf(a).lexically_normal() == PathOf(b).lexically_normal();
}

DocxPackage::Info InfoOf(const std::string& customXml, const std::string& documentXml, const std::string& numberField)
{
    DocxPackage::Info info;
    if (!customXml.empty()) {
        const std::map<std::string, std::string> properties = DocxXml::ReadCustomProperties(customXml);
        const auto value = [&](const char* name) {
            const auto it = properties.find(name);
            return it == properties.end() ? std::string() : it->second;
        };
        info.column = value("Pvx Project Column");
        info.number = value("Pvx Project Number");
        info.templateName = value("Pvx Template");
        info.version = value("Pvx Version");
    }
    if (!documentXml.empty())
        info.numberShown = DocxXml::BookmarkText(documentXml, numberField.empty() ? "Project Number" : numberField);
    return info;
}

// The value without the characters XML cannot hold: control bytes other
// than TAB, LF and CR, and U+FFFE and U+FFFF.
std::string XmlCharacters(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (DocxXml::IsNonCharacterAt(value, i))
            i += 2;
        else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            out += value[i];
    }
    return out;
}

// The main document part the content types name, else "word/document.xml",
// is there and holds text.
bool HasMainStory(const std::string& packageFolder)
{
    std::string contentTypes;
    ReadBytes(PathOf(packageFolder) / kContentTypes, contentTypes);
    std::string name = DocxXml::MainStoryPart(contentTypes);
    if (name.empty())
        name = kMainPart;
    const std::optional<fs::path> main = PartPath(packageFolder, name);
    std::string text;
    return main && ReadBytes(*main, text) && !text.empty();
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The parts a save changes, by name, with their new text, in the order they are written.
using PartTexts = std::vector<std::pair<std::string, std::string>>;

// The text of each story part (nothing where it can't be read), and the
// highest id and bookmark number in any XML part under "word". One walk reads
// those parts; a story part elsewhere is read on its own.
std::vector<std::optional<std::string>> ReadStories(const std::string& packageFolder,
                                                    const std::vector<std::string>& stories, int& highest)
{
    std::vector<std::optional<fs::path>> storyPaths;
    std::vector<std::optional<std::string>> storyTexts(stories.size());
    for (const std::string& part : stories)
        storyPaths.push_back(PartPath(packageFolder, part));

    highest = 0;
    std::error_code ec;
    std::string text;
    for (fs::recursive_directory_iterator it(PathOf(packageFolder) / "word", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".xml")
            continue;
        if (!ReadBytes(it->path(), text))
            continue;
        highest = std::max({highest, DocxXml::MaxId(text), DocxXml::MaxBookmarkSuffix(text)});
        for (size_t s = 0; s < stories.size(); ++s)
            if (storyPaths[s] && !storyTexts[s] && *storyPaths[s] == it->path())
                storyTexts[s] = text;
    }
    for (size_t s = 0; s < stories.size(); ++s) {
        std::string read;
        if (!storyTexts[s] && storyPaths[s] && ReadBytes(*storyPaths[s], read))
            storyTexts[s] = std::move(read);
    }
    return storyTexts;
}

// Every story part the content types name (else the main part) filled or
// re-synced; only the parts that changed are listed.
PartTexts EditedStories(const std::string& packageFolder, const std::string& contentTypes, DocxPackage::Mode mode,
                        const std::vector<DocxXml::Field>& fields, const DocxXml::WrittenDigests& recorded,
                        DocxXml::Outcome& outcome)
{
    std::vector<std::string> stories = DocxXml::StoryParts(contentTypes);
    if (stories.empty())
        stories.push_back(kMainPart);
    int highest = 0;
    const std::vector<std::optional<std::string>> storyTexts = ReadStories(packageFolder, stories, highest);
    int counter = highest + 1;
    PartTexts edits;
    for (size_t s = 0; s < stories.size(); ++s) {
        if (!storyTexts[s])
            continue;
        const std::string& text = *storyTexts[s];
        std::string edited = mode == DocxPackage::Generate ? DocxXml::Generate(text, fields, counter, outcome)
                                                           : DocxXml::Resync(text, fields, counter, outcome, recorded);
        if (edited != text)
            edits.emplace_back(stories[s], std::move(edited));
    }
    return edits;
}

// The digests the custom properties record, by bookmark name.
DocxXml::WrittenDigests RecordedDigests(const std::string& custom)
{
    DocxXml::WrittenDigests digests;
    if (custom.find(kDigestPrefix) == std::string::npos)
        return digests;
    for (const auto& [name, value] : DocxXml::ReadCustomProperties(custom))
        if (name.compare(0, kDigestPrefix.size(), kDigestPrefix) == 0)
            digests[name.substr(kDigestPrefix.size())] = value;
    return digests;
}

// Whether the maker and version a document records ("KESTRIX Vantor 1.1.0.0")
// name a version before 1.2.0.0; false for any text not of that form.
bool MadeBefore120(const std::string& madeBy)
{
    const std::string number = madeBy.substr(madeBy.rfind(' ') + 1);
    const unsigned first[] = {1, 2, 0, 0};
    size_t at = 0;
    for (const unsigned part : first) {
        const size_t dot = std::min(number.find('.', at), number.size());
        const std::string digits = number.substr(at, dot - at);
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const unsigned value = static_cast<unsigned>(std::stoul(digits));
        if (value != part)
            return value < part;
        if (dot == number.size())
            return false;
        at = dot + 1;
    }
    return false;
}

// The project's values and the bookmarks' digests in the custom properties,
// with the content type and the relationship the properties part needs when
// it is new.
void AddProjectProperties(const fs::path& folder, const DocxPackage::Project& project, DocxPackage::Mode mode,
                          const DocxXml::Outcome& outcome, std::string& contentTypes, PartTexts& edits)
{
    std::vector<std::pair<std::string, std::string>> properties;
    const auto add = [&](const char* name, const std::string& value) {
        std::string clean = XmlCharacters(value);
        if (!clean.empty())
            properties.emplace_back(name, std::move(clean));
    };
    add("Pvx Project Column", project.column);
    add("Pvx Project Number", project.number);
    if (mode == DocxPackage::Generate)
        add("Pvx Template", project.templateName);
    add("Pvx Version", project.version);
    for (const auto& [bookmark, digest] : outcome.written) {
        // A name the properties part could not hold is not recorded.
        if (!bookmark.empty() && XmlCharacters(bookmark) == bookmark)
            properties.emplace_back(std::string(kDigestPrefix) + bookmark, digest);
    }
    std::string custom;
    ReadBytes(folder / kCustomPart, custom);
    const std::string newCustom = properties.empty() ? custom : DocxXml::SetCustomProperties(custom, properties);
    if (newCustom == custom)
        return;
    edits.emplace_back(kCustomPart, newCustom);
    contentTypes = DocxXml::AddContentTypeOverride(contentTypes, "/docProps/custom.xml", kCustomContentType);
    std::string rels;
    ReadBytes(folder / kRelsPart, rels);
    const std::string newRels = DocxXml::AddRelationship(rels, kCustomRelationship, "docProps/custom.xml");
    if (newRels != rels)
        edits.emplace_back(kRelsPart, newRels);
}

// A template's main part made a document's: what Generate writes is a document.
void AsDocument(std::string& contentTypes)
{
    static constexpr std::string_view kTemplateType = "wordprocessingml.template.main+xml";
    static constexpr std::string_view kDocumentType = "wordprocessingml.document.main+xml";
    for (size_t at = contentTypes.find(kTemplateType); at != std::string::npos;
         at = contentTypes.find(kTemplateType, at + kDocumentType.size()))
        contentTypes.replace(at, kTemplateType.size(), kDocumentType);
}

// The edited parts written into the package folder, none when one of them
// is not well-formed; false with `error` set on failure.
bool WriteParts(const std::string& packageFolder, const PartTexts& edits, std::string& error)
{
    for (const auto& [part, text] : edits) {
        if (!DocxXml::IsWellFormed(text)) {
            error = "Updating " + part + " would have damaged the document, so nothing was saved.";
            return false;
        }
    }
    for (const auto& [part, text] : edits) {
        const std::optional<fs::path> path = PartPath(packageFolder, part);
        std::error_code ec;
        if (path)
            fs::create_directories(path->parent_path(), ec);
        if (!path || ec || !WriteBytes(*path, text)) {
            error = "Couldn't write the temporary copy of " + part + ".";
            return false;
        }
    }
    return true;
}

// The package folder zipped into `packed`, which must then start as a zip
// archive does and pass unzip's test.
bool PackAndTest(const std::string& packageFolder, const fs::path& packed)
{
    std::error_code ec;
    fs::remove(packed, ec);
    if (ProcessRunner::Run({Zip(), "-X", "-D", "-r", "-q", Utf8Of(packed), "."}, packageFolder) != 0)
        return false;
    const int in = Core::OpenRegularFile(packed.c_str());
    char signature[4] = {};
    const bool zipped = in >= 0 && ::read(in, signature, 4) == 4 && signature[0] == 'P' && signature[1] == 'K' &&
                        signature[2] == 3 && signature[3] == 4;
    if (in >= 0)
        ::close(in);
    return zipped && ProcessRunner::Run({Unzip(), "-tqq", Utf8Of(packed)}) == 0;
}

// The target copied into today's folder in "Pvx Backups" beside it, under
// its own name or the first free numbered one; 0 or the errno of the failure.
int KeepBackup(const fs::path& targetPath, std::optional<mode_t> targetMode, fs::path& backup)
{
    const fs::path backupFolder = targetPath.parent_path() / "Pvx Backups" / Today();
    std::error_code ec;
    fs::create_directories(backupFolder, ec);
    if (ec)
        return ec.value();
    backup = backupFolder / targetPath.filename();
    for (int i = 2; Exists(backup); ++i) {
        if (i > kMaxBackupNumber)
            return EEXIST;
        backup = backupFolder /
                 PathOf(Utf8Of(targetPath.stem()) + " (" + std::to_string(i) + ")" + Utf8Of(targetPath.extension()));
    }
    return CopyToNewFile(targetPath, backup, targetMode);
}

// The packed document copied beside the target, the target backed up, and
// the copy renamed over it.
void ReplaceWithBackup(const fs::path& packed, const std::string& target, DocxPackage::Result& result)
{
    const fs::path targetPath = PathOf(target);
    // The replacement keeps the target's permissions, and a target the user
    // made read-only is not replaced.
    struct stat targetInfo { };
    std::optional<mode_t> targetMode;
    if (::stat(targetPath.c_str(), &targetInfo) == 0 && S_ISREG(targetInfo.st_mode)) {
        if ((targetInfo.st_mode & S_IWUSR) == 0 || ::access(targetPath.c_str(), W_OK) != 0) {
            result.error = "Couldn't replace " + Quoted(targetPath) + " (" + SystemMessage(EACCES) +
                           "). If it is open in Word, close it and try again.";
            return;
        }
        targetMode = targetInfo.st_mode & 0777;
    }
    const fs::path temporary = PathOf(target + ".pvx-tmp");
    std::error_code ec;
    fs::remove(temporary, ec);
    if (const int failure = CopyToNewFile(packed, temporary, targetMode)) {
        fs::remove(temporary, ec);
        result.error = "Couldn't write into the folder of " + Quoted(targetPath) + " (" + SystemMessage(failure) + ").";
        return;
    }
    std::error_code sizeError;
    const auto packedSize = fs::file_size(packed, sizeError);
    const auto copySize = sizeError ? 0 : fs::file_size(temporary, sizeError);
    if (sizeError || packedSize != copySize) {
        fs::remove(temporary, ec);
        result.error = "Couldn't write into the folder of " + Quoted(targetPath) + ".";
        return;
    }

    if (fs::exists(targetPath, ec)) {
        fs::path backup;
        if (const int failure = KeepBackup(targetPath, targetMode, backup)) {
            fs::remove(temporary, ec);
            result.error = "Couldn't keep a backup of " + Quoted(targetPath) + " (" + SystemMessage(failure) +
                           "), so it was not changed.";
            return;
        }
        result.backup = Utf8Of(backup);
    }

    fs::rename(temporary, targetPath, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        result.error = "Couldn't replace " + Quoted(targetPath) + " (" + ec.message() +
                       "). If it is open in Word, close it and try again.";
        return;
    }
    result.ok = true;
    result.written = true;
}

}  // namespace

DocxPackage::~DocxPackage() { Close(); }

void DocxPackage::Close()
{
    if (!tempRoot.empty()) {
        std::error_code ec;
        fs::remove_all(PathOf(tempRoot), ec);
    }
    tempRoot.clear();
    packageFolder.clear();
    source.clear();
}

bool DocxPackage::Open(const std::string& path, Mode openMode)
{
    Close();
    error.clear();
    mode = openMode;
    try {
        tempRoot = MakeTempRoot(error);
        if (tempRoot.empty())
            return false;
        const fs::path root = PathOf(tempRoot);
        packageFolder = Utf8Of(root / "pkg");
        const fs::path copy = root / kSourceCopy;
        // Sizes are checked on the copy, which is what unzip then reads.
        const bool unpacked = CopyToNewFile(PathOf(path), copy, kPrivate) == 0 && PackageLimits::Acceptable(copy) &&
                              ProcessRunner::Run({Unzip(), "-o", "-q", Utf8Of(copy), "-d", packageFolder}) == 0;
        std::error_code ec;
        fs::remove(copy, ec);
        if (!unpacked || !Exists(PathOf(packageFolder) / kContentTypes)) {
            error = "Couldn't open " + Quoted(PathOf(path)) + " as a Word document.";
            Close();
            return false;
        }
        for (fs::recursive_directory_iterator it(PathOf(packageFolder), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_symlink(ec)) {
                error = Quoted(PathOf(path)) +
                        " contains file links, which Word documents don't have; Pvx doesn't open it.";
                Close();
                return false;
            }
        }
        // Any zip with content types unpacks: a workbook renamed .docx too.
        if (!HasMainStory(packageFolder)) {
            error = "Couldn't open " + Quoted(PathOf(path)) + " as a Word document.";
            Close();
            return false;
        }
        source = path;
        return true;
    } catch (const std::bad_alloc&) {
        Close();
        error = "Couldn't open " + Quoted(PathOf(path)) + " as a Word document.";
        return false;
    }
}

bool DocxPackage::OpenCopy(const DocxPackage& other)
{
    Close();
    error.clear();
    if (other.packageFolder.empty()) {
        error = "The template isn't open.";
        return false;
    }
    tempRoot = MakeTempRoot(error);
    if (tempRoot.empty())
        return false;
    packageFolder = Utf8Of(PathOf(tempRoot) / "pkg");
    std::error_code ec;
    fs::copy(PathOf(other.packageFolder), PathOf(packageFolder), fs::copy_options::recursive, ec);
    if (ec) {
        error = "Couldn't copy " + Quoted(PathOf(other.source)) + " (" + ec.message() + ").";
        Close();
        return false;
    }
    mode = other.mode;
    source = other.source;
    return true;
}

DocxPackage::Result DocxPackage::Save(const std::vector<DocxXml::Field>& fields, const Project& project,
                                      const std::string& target)
{
    try {
        return SaveUnguarded(fields, project, target);
    } catch (const std::bad_alloc&) {
        std::error_code ec;
        fs::remove(PathOf(target + ".pvx-tmp"), ec);
        Close();
        Result result;
        result.error = "There wasn't enough memory to write " + Quoted(PathOf(target)) + ", so it was not changed.";
        return result;
    }
}

DocxPackage::Result DocxPackage::SaveUnguarded(const std::vector<DocxXml::Field>& fields, const Project& project,
                                               const std::string& target)
{
    Result result;
    if (!EditParts(fields, project, target, result))
        return result;
    const fs::path packed = PathOf(tempRoot) / "out.docx";
    if (!PackAndTest(packageFolder, packed)) {
        result.error = "Couldn't pack the document (zip failed). " + Quoted(PathOf(target)) + " was not changed.";
        return result;
    }
    ReplaceWithBackup(packed, target, result);
    return result;
}

bool DocxPackage::EditParts(const std::vector<DocxXml::Field>& fields, const Project& project,
                            const std::string& target, Result& result)
{
    if (packageFolder.empty()) {
        result.error = "No document is open.";
        return false;
    }
    const fs::path folder = PathOf(packageFolder);
    std::string contentTypesRead;
    if (!ReadBytes(folder / kContentTypes, contentTypesRead)) {
        result.error = "The document has no [Content_Types].xml.";
        return false;
    }
    std::string contentTypes = contentTypesRead;
    DocxXml::WrittenDigests recorded;
    std::string madeBy;
    if (mode == Resync) {
        std::string custom;
        ReadBytes(folder / kCustomPart, custom);
        recorded = RecordedDigests(custom);
        madeBy = InfoOf(custom, "", "").version;
    }
    PartTexts edits = EditedStories(packageFolder, contentTypes, mode, fields, recorded, result.outcome);
    if (MadeBefore120(madeBy))
        for (DocxXml::Skip& skip : result.outcome.skips)
            skip.earlierVersion = skip.reason == DocxXml::Overlaps;
    const bool storyChanged = !edits.empty();
    if (mode == Generate || storyChanged)
        AddProjectProperties(folder, project, mode, result.outcome, contentTypes, edits);
    if (mode == Generate)
        AsDocument(contentTypes);
    if (contentTypes != contentTypesRead)
        edits.emplace_back(kContentTypes, contentTypes);

    if (mode == Resync && !storyChanged && SameFile(target, source)) {
        result.ok = true;
        return false;
    }
    return WriteParts(packageFolder, edits, result.error);
}

bool DocxPackage::Peek(const std::vector<std::string>& paths, const std::string& numberField,
                       std::vector<Glance>& glances, std::string& errorText,
                       const std::function<void(size_t, size_t)>& progress)
{
    glances.assign(paths.size(), Glance());
    errorText.clear();
    if (paths.empty())
        return true;
    const std::string root = MakeTempRoot(errorText);
    if (root.empty())
        return false;
    const fs::path rootPath = PathOf(root);
    const fs::path out = rootPath / "out";
    const fs::path copy = rootPath / kSourceCopy;
    std::error_code ec;
    fs::create_directory(out, ec);
    const size_t n = paths.size();
    try {
        for (size_t i = 0; i < n; ++i) {
            if (progress)
                progress(i, n);
            fs::remove(copy, ec);
            if (CopyToNewFile(PathOf(paths[i]), copy, kPrivate) != 0 ||
                !PackageLimits::Acceptable(copy, {kCustomPart, kMainPart}))
                continue;
            ProcessRunner::Run({Unzip(), "-o", "-qq", Utf8Of(copy), kCustomPart, kMainPart, "-d",
                                Utf8Of(out / std::to_string(i + 1))});
        }
        for (size_t i = 0; i < n; ++i) {
            const fs::path folder = out / std::to_string(i + 1);
            const fs::path main = folder / kMainPart;
            std::string documentXml;
            if (IsLink(main) || !ReadBytes(main, documentXml) || documentXml.empty())
                continue;
            std::string customXml;
            const fs::path custom = folder / kCustomPart;
            if (!IsLink(custom))
                ReadBytes(custom, customXml);
            Glance& glance = glances[i];
            glance.readable = true;
            glance.info = InfoOf(customXml, documentXml, numberField);
            glance.bookmarks = DocxXml::BookmarkNames(documentXml);
        }
    } catch (const std::bad_alloc&) {
        glances.assign(n, Glance());
        fs::remove_all(rootPath, ec);
        errorText = "There wasn't enough memory to read the documents.";
        return false;
    }
    fs::remove_all(rootPath, ec);
    return true;
}

bool DocxPackage::WordOwnerFileExists(const std::string& path)
{
    const fs::path document = PathOf(path);
    const std::string name = Utf8Of(document.filename());
    size_t from = 0;
    for (int dropped = 0; dropped <= 2; ++dropped) {
        if (from >= name.size())
            break;
        if (Exists(document.parent_path() / PathOf("~$" + name.substr(from))))
            return true;
        // Step over one code point: a lead byte and its continuation bytes.
        ++from;
        while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80)
            ++from;
    }
    return false;
}

}  // namespace Pvx
