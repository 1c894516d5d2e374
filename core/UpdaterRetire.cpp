// Retiring the maker's standalone add-ons: the flags the swap at quit reads,
// and putting retired bundles back within 30 days.
#include <filesystem>
#include <vector>

#include "core/EventLog.h"
#include "core/Updater.h"
#include "core/UpdaterFiles.h"
#include "seams/Clock.h"
#include "seams/FileBirth.h"

namespace Core::Updater {

using namespace Detail;

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kPutBackSeconds = 2592000;

std::size_t Index(LegacyTool tool) { return static_cast<std::size_t>(tool) & 3u; }

bool OffersPutBack(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_directory(ec) || ec)  // follows a link
        return false;
    if (entry.path().filename().string().rfind(kRetiredPrefix, 0) == 0)
        return false;
    std::time_t born = 0;
    if (!Seams::BirthTime(entry.path().string(), born))
        return false;
    return Seams::WallNow() - born < kPutBackSeconds;
}

// The retired folders that may be put back, each with its ".bundle" entries.
template <typename Visit> void ForEachOfferedBundle(Visit visit)
{
    std::error_code ec;
    fs::directory_iterator it(gRetiredFolder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!OffersPutBack(*it))
            continue;
        std::error_code innerError;
        std::vector<fs::path> bundles;
        fs::directory_iterator inner(it->path(), innerError);
        for (const fs::directory_iterator innerEnd; !innerError && inner != innerEnd; inner.increment(innerError))
            if (inner->path().extension() == ".bundle")
                bundles.push_back(inner->path());
        for (const fs::path& bundle : bundles)
            visit(it->path(), bundle);
    }
}

}  // namespace

void SetRetire(LegacyTool tool, bool on)
{
    gRetire[Index(tool)] = on;
    WriteEventLog(std::string("Updater: ") + (on ? "will retire " : "keeps ") + Legacy(tool).shortCode + " at quit");
}

bool IsRetiring(LegacyTool tool) { return gRetire[Index(tool)]; }

unsigned int RetiredAddOnCount()
{
    unsigned int count = 0;
    ForEachOfferedBundle([&](const fs::path&, const fs::path&) { ++count; });
    return count;
}

std::string RestoreRetired()
{
    // Without its own folder there is no Add-Ons folder to put anything in,
    // and a bare name would land in the working folder: every bundle stays.
    const std::string addOns = AddOnsFolder();
    unsigned int putBack = 0;
    unsigned int skipped = 0;
    std::vector<fs::path> emptied;
    ForEachOfferedBundle([&](const fs::path& folder, const fs::path& bundle) {
        const std::string target = Join(addOns, bundle.filename().string());
        std::string error;
        if (target.empty() || Exists(target)) {
            ++skipped;
            return;
        }
        if (!MoveNow({bundle.string(), target, "restore"}, error)) {
            WriteEventLog("Updater: could not put back " + bundle.string() + " (" + error + ")");
            ++skipped;
            return;
        }
        WriteEventLog("Updater: put back " + target);
        emptied.push_back(folder);
        ++putBack;
    });
    for (const fs::path& folder : emptied) {
        std::error_code ec;
        fs::remove(folder, ec);  // only an emptied folder goes
    }
    std::string message = "Put back " + std::to_string(putBack) + " add-on(s)";
    if (skipped > 0)
        message += ", skipped " + std::to_string(skipped);
    return message + "; they load at the next start";
}

}  // namespace Core::Updater
