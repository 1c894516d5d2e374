/*
 * Runs the notification feed from start-up to unload. Start loads the marks and the cached feed,
 * OnIdle decides on the daily check, and CheckNow posts Fetch to the worker; Finish then applies
 * the outcome on the main thread, saves the cache and tells the listener. The worker gets copies
 * and a shared Outcome, so the globals below need no lock as long as just the main thread uses
 * them. A user's choice changes gState first, and SaveState then merges it with the shared file.
 * What is displayed is worked out again from feed, marks and context on each call to Shown.
 */
#include "core/Messages.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <rapidjson/document.h>

#include <CoreFoundation/CoreFoundation.h>

#include "api/ACAPinc.h"
#include "core/ChangeNotice.h"
#include "core/EventLog.h"
#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/MakerServer.h"
#include "core/MessageKeys.h"
#include "core/MessageSignature.h"
#include "core/Settings.h"
#include "core/Version.h"
#include "core/WebGet.h"
#include "core/Worker.h"
#include "seams/Clock.h"

namespace Core::Messages {

namespace {

using MessagesModel::Feed;

constexpr int kFetchTimeoutMs = 5000;
// Far above any feed; a longer answer is a failed request.
constexpr std::size_t kFeedBodyLimit = 4 * 1024 * 1024;
constexpr int64_t kCheckEvery = 86400;
constexpr const char* kFeedPath = "/download/vantor/messages.json";
constexpr const char* kCacheName = "messages-cache.json";
constexpr const char* kStateName = "messages-state.json";

// What one check's work (worker thread) hands to its done function.
struct Outcome {
    // Stays 0 when there was no HTTP answer; Fetch words its error by that.
    int status = 0;
    std::string body;
    Feed feed;
    std::string keyId;
    std::string error;  // empty on success
};

Status gStatus;
std::string gLanguage = "ro";     // chosen by Start
Feed gFeed;                       // the feed in force
// Kept byte for byte because the cache stores it and AdoptCache verifies its signature again at
// the next start.
std::string gEnvelope;            // its signed envelope as fetched
MessagesModel::State gState;      // marks and offers choice
int64_t gAttemptAt = 0;           // when the last check started
// Saved with the cache, so the bound also holds after a restart.
int64_t gHighestSequence = 0;     // an older feed is refused
std::function<void()> gOnChange;  // set by the start-up code, cleared at unload
// Tested: the decision whether a check is due has been made. Pending: it is due but the worker was
// busy. Started: the automatic check of this run has been handed to CheckNow, and OnIdle has
// nothing left to do.
bool gDailyTested = false;
bool gDailyStarted = false;
bool gDailyPending = false;

void Log(const std::string& text) { WriteEventLog("Messages: " + text); }

int64_t Now() { return static_cast<int64_t>(Seams::WallNow()); }

// An empty result means there is no folder; callers then skip the read or write and go on with
// what is in memory.
std::string FilePath(const std::string& name)
{
    const std::string folder = Settings::VantorFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool VerifySignature(const std::string& key, const std::string& message, const std::string& signature)
{
    return MessageSignature::Verify(key, message, signature);
}

std::vector<MessagesModel::SigningKey> Keys() { return {{"m1", MessageKeys::FeedKey()}}; }

MessagesModel::Context MakeContext()
{
    MessagesModel::Context context;
    context.now = Now();
    context.archicad = ArchicadVersion();
    context.os = "macOS";
    context.version = kAddOnVersionText;
    context.language = gLanguage;
    return context;
}

// Pruned as it is read: a time ahead of this clock, written by a clock set
// wrong once, must not win every merge against the user's later choices.
MessagesModel::State ReadStateFile(int64_t now = Now())
{
    MessagesModel::State state;
    const std::string path = FilePath(kStateName);
    std::string text;
    // A missing or unreadable file leaves the default state: no marks, offers shown, offersAt 0.
    if (!path.empty() && Settings::ReadText(path, text))
        MessagesModel::StateFromJson(text, state);
    MessagesModel::Prune(state, now);
    return state;
}

// `now`: the time of the change being saved, so that it meets the file's
// times on the same clock reading.
void SaveState(int64_t now = Now())
{
    // The file is read again right before the write, so marks another Archicad saved meanwhile are
    // carried over. Writing gState alone would erase them. The second Prune is needed because the
    // union can be larger than either side.
    gState = MessagesModel::Merge(ReadStateFile(now), gState);
    MessagesModel::Prune(gState, now);
    const std::string path = FilePath(kStateName);
    if (!path.empty())
        Settings::WriteTextAtomic(path, MessagesModel::StateToJson(gState));
}

void SaveCache()
{
    const std::string path = FilePath(kCacheName);
    if (path.empty())
        return;
    // Built by hand, so each string must go through JsonQuote; the envelope is itself JSON and is
    // stored as one quoted string.
    const std::string text = "{\n  \"checkedAt\": " + std::to_string(gStatus.checkedAt) +
                             ",\n  \"attemptAt\": " + std::to_string(gAttemptAt) +
                             ",\n  \"feedUrl\": " + MessagesModel::JsonQuote(FeedUrl()) +
                             ",\n  \"sequence\": " + std::to_string(gStatus.sequence) +
                             ",\n  \"highestSequence\": " + std::to_string(gHighestSequence) +
                             ",\n  \"feed\": " + MessagesModel::JsonQuote(gEnvelope) + "\n}\n";
    Settings::WriteTextAtomic(path, text);  // a failed write is not reported
}

// Empty when the host does not answer; LanguageFrom is then left with the system list.
std::string HostLanguageCode()
{
    API_ServerReleaseInfo info;
    if (ACAPI_GetReleaseNumber(&info) != NoError)
        return std::string();
    return info.language.ToUtf8();
}

std::vector<std::string> SystemLanguages()
{
    std::vector<std::string> languages;
    // A Core Foundation Copy function gives the caller ownership, hence the CFRelease at the end.
    // The entries are borrowed from the array and must not be released.
    CFArrayRef list = CFLocaleCopyPreferredLanguages();
    if (list == nullptr)
        return languages;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        const auto entry = static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i));
        char buffer[64];
        // An entry that is not a string, or does not fit the 64 bytes with its terminator, is left
        // out.
        if (entry != nullptr && CFGetTypeID(entry) == CFStringGetTypeID() &&
            CFStringGetCString(entry, buffer, sizeof buffer, kCFStringEncodingUTF8))
            languages.emplace_back(buffer);
    }
    CFRelease(list);
    return languages;
}

std::string Joined(const std::vector<std::string>& items, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? separator : "") + items[i];
    return out;
}

// Reads the cache and adopts its feed when it still verifies.
void AdoptCache()
{
    const std::string path = FilePath(kCacheName);
    std::string text;
    if (path.empty() || !Settings::ReadText(path, text))
        return;
    // Drops a UTF-8 byte-order mark so that the parser starts at the JSON itself.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    rapidjson::Document doc;
    if (!ParseJson(text, doc) || !doc.IsObject())
        return;
    auto member = [&doc](const char* name) { return JsonMember(doc, name); };
    const rapidjson::Value* checkedAt = member("checkedAt");
    const rapidjson::Value* url = member("feedUrl");
    const rapidjson::Value* envelope = member("feed");
    // A cache written for another feed address is ignored whole. Returning before any global is
    // set leaves the attempt time at 0 on a fresh start, so the first check from the new address
    // is not put off.
    if (checkedAt == nullptr || !checkedAt->IsInt64() || url == nullptr || !url->IsString() ||
        std::string(url->GetString(), url->GetStringLength()) != FeedUrl() || envelope == nullptr ||
        !envelope->IsString())
        return;
    const rapidjson::Value* attemptAt = member("attemptAt");
    gAttemptAt = attemptAt != nullptr && attemptAt->IsInt64() ? attemptAt->GetInt64() : 0;
    // Must be set before OpenSigned below, which takes it as the lower bound for the cached feed
    // too.
    const rapidjson::Value* highest = member("highestSequence");
    gHighestSequence = highest != nullptr && highest->IsInt64() ? highest->GetInt64() : 0;
    const std::string cached(envelope->GetString(), envelope->GetStringLength());
    // A failed check with no feed held stores an empty feed: no feed, but the
    // attempt time stays, so the next automatic check still waits a day.
    if (cached.empty())
        return;
    Feed feed;
    std::string keyId;
    const std::string reason =
        MessagesModel::OpenSigned(cached, Keys(), VerifySignature, gHighestSequence, feed, keyId);
    if (!reason.empty()) {
        // checkedAt has not been taken over yet, so with this at 0 too OnIdle finds a last time of
        // 0 and a check is due. The stored attempt time could otherwise hold it back for a day.
        gAttemptAt = 0;
        Log("the cached feed is not used (" + reason + "); checking again at once");
        return;
    }
    gFeed = std::move(feed);
    gEnvelope = cached;
    gStatus.hasFeed = true;
    gStatus.checkedAt = checkedAt->GetInt64();
    gStatus.sequence = gFeed.sequence;
    gStatus.state = kChecked;
    Log("cached feed from " + std::to_string(MessagesModel::SecondsBetween(gStatus.checkedAt, Now()) / 60) +
        " min ago: sequence " + std::to_string(gFeed.sequence) + ", " + std::to_string(gFeed.messages.size()) +
        " messages");
}

// Worker thread: touches only the outcome and what it was given.
void Fetch(Outcome& outcome, const std::string& url, int64_t highestSequence)
{
    HttpResponse response = GetURL(GS::UniString(url), kFetchTimeoutMs, kFeedBodyLimit);
    outcome.status = response.status;
    outcome.body = std::move(response.body);
    if (outcome.status >= 200 && outcome.status <= 299) {
        // Verifying here keeps that work off the main thread, and Finish receives either a feed
        // that opened or an error text.
        const std::string reason = MessagesModel::OpenSigned(outcome.body, Keys(), VerifySignature, highestSequence,
                                                             outcome.feed, outcome.keyId);
        if (!reason.empty())
            outcome.error = "refused: " + reason + ", " + std::to_string(outcome.body.size()) + " bytes";
    } else {
        outcome.error = outcome.status == 0 ? "no answer" : "HTTP " + std::to_string(outcome.status);
    }
}

// Main thread.
void Finish(Outcome& outcome)
{
    // The held feed, its envelope and checkedAt stay as they were. The cache is still saved,
    // because that puts gAttemptAt on disk and makes the next session wait as well.
    if (!outcome.error.empty()) {
        gStatus.state = kFailed;
        SaveCache();
        Log("check failed: " + outcome.error + (gStatus.hasFeed ? "; keeping the last feed" : "") +
            "; the next automatic check is in a day (Refresh checks now)");
        Notify(gOnChange);
        return;
    }
    gFeed = std::move(outcome.feed);
    gEnvelope = std::move(outcome.body);
    gStatus.hasFeed = true;
    // Status and sequence must be complete before SaveCache, which writes them from the globals.
    gStatus.checkedAt = Now();
    gStatus.sequence = gFeed.sequence;
    gStatus.state = kChecked;
    // The bound can rise but not fall.
    gHighestSequence = std::max(gHighestSequence, gFeed.sequence);
    SaveCache();
    // Takes in marks made in other running Archicads, so that the unread count logged below
    // includes them. Nothing is written back.
    gState = MessagesModel::Merge(ReadStateFile(), gState);
    const std::vector<MessagesModel::Shown> shown = Shown();
    std::string line = "signed (" + outcome.keyId + "), feed sequence " + std::to_string(gFeed.sequence) + ", " +
                       std::to_string(gFeed.messages.size()) + " messages";
    if (!gFeed.leftOut.empty())
        line += ", " + std::to_string(gFeed.leftOutCount) + " left out";
    line += "; " + std::to_string(shown.size()) + " for this computer, " +
            std::to_string(MessagesModel::UnreadCount(shown)) + " unread";
    Log(line);
    for (const std::string& entry : gFeed.leftOut)
        Log("left out: " + entry);
    for (const std::string& note : gFeed.notes)
        Log(note);
    // Comes last, so a listener that calls Current or Shown sees the new feed together with its
    // status.
    Notify(gOnChange);
}

}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }

// Has to run before the first OnIdle: the daily decision is made once and depends on the times
// AdoptCache restores.
void Start()
{
    const std::string hostCode = HostLanguageCode();
    const std::vector<std::string> system = SystemLanguages();
    gLanguage = MessagesModel::LanguageFrom(hostCode, system);
    Log("language " + gLanguage + " (Archicad " + hostCode + "; system " +
        (system.empty() ? std::string("?") : Joined(system, ", ")) + ")");
    // The result is logged and start-up goes on either way; marks and cache are still read.
    if (MessageSignature::SelfTest())
        Log("signature self-test passed");
    else
        Log("signature self-test FAILED: no notifications can be accepted");
    gState = ReadStateFile();
    AdoptCache();
}

void EndRun()
{
    gStatus = Status();
    gLanguage = "ro";
    gFeed = Feed();
    gEnvelope.clear();
    gState = MessagesModel::State();
    gAttemptAt = 0;
    gHighestSequence = 0;
    // With these cleared, a later load makes its own daily decision.
    gDailyTested = gDailyStarted = gDailyPending = false;
}

void OnIdle()
{
    if (gDailyStarted)
        return;
    // A due check that found the worker busy is tried again at each idle step until the worker is
    // free.
    if (gDailyPending) {
        if (Worker::IsBusy())
            return;
        gDailyPending = false;
        gDailyStarted = true;
        CheckNow("daily");
        return;
    }
    if (gDailyTested)
        return;
    gDailyTested = true;
    // A failed attempt counts like a success. With checkedAt 100000 and attemptAt 150000, a check
    // is not due at 200000 (50000 s) but is at 236400, when exactly 86400 s have passed.
    const int64_t last = std::max(gStatus.checkedAt, gAttemptAt);
    if (gStatus.state == kChecking || MessagesModel::SecondsBetween(last, Now()) < kCheckEvery)
        return;
    if (Worker::IsBusy()) {
        gDailyPending = true;
        return;
    }
    gDailyStarted = true;
    CheckNow("daily");
}

void CheckNow(const std::string& reason)
{
    // Finish is what moves the state on from kChecking, so one check at most is under way.
    if (gStatus.state == kChecking)
        return;
    gStatus.state = kChecking;
    // Dated at the start, so a check that fails still counts for the daily wait.
    gAttemptAt = Now();
    Notify(gOnChange);
    // Both functions hold the pointer, so the outcome lives until the later of them is gone.
    auto outcome = std::make_shared<Outcome>();
    Worker::Post(
        "messages check (" + reason + ")",
        [outcome, url = FeedUrl(), highest = gHighestSequence] { Fetch(*outcome, url, highest); },
        [outcome] {
            try {
                Finish(*outcome);
            } catch (...) {
                // Later jobs are still delivered.
            }
        });
}

void ReloadState() { gState = MessagesModel::Merge(ReadStateFile(), gState); }

const Status& Current() { return gStatus; }

std::vector<MessagesModel::Shown> Shown()
{
    if (!gStatus.hasFeed)
        return {};
    return MessagesModel::Select(gFeed, MakeContext(), gState);
}

int Unread() { return gStatus.hasFeed ? MessagesModel::UnreadCount(Shown()) : 0; }

void MarkRead(const std::vector<std::string>& ids)
{
    const int64_t now = Now();
    std::vector<std::string> added;
    for (const std::string& id : ids) {
        // emplace leaves an existing entry alone: the first reading time stays, and an id given
        // twice is added once.
        if (gState.read.emplace(id, now).second)
            added.push_back(id);
    }
    // Without a new id there is no write and no notice, so a listener that marks the same messages
    // again does not set off another round.
    if (added.empty())
        return;
    SaveState(now);
    Log("read " + Joined(added, ", "));
    Notify(gOnChange);
}

void Dismiss(const std::string& id)
{
    if (gState.dismissed.count(id) != 0)
        return;
    const int64_t now = Now();
    gState.dismissed[id] = now;
    // A dismissed message also counts as read; an earlier reading time is kept.
    gState.read.emplace(id, now);
    SaveState(now);
    Log("dismissed " + id);
    Notify(gOnChange);
}

bool ShowOffers() { return gState.showOffers; }

void SetShowOffers(bool show)
{
    // Setting the same value again must not renew offersAt, since the later date decides which
    // choice wins a merge.
    if (gState.showOffers == show)
        return;
    const int64_t now = Now();
    gState.showOffers = show;
    gState.offersAt = now;
    SaveState(now);
    Log(show ? "offers shown" : "offers hidden");
    Notify(gOnChange);
}

bool LinkAllowed(const std::string& link) { return MessagesModel::LinkAllowed(link); }

std::string FeedUrl()
{
    // The download server's host (and port), always over TLS.
    const std::string server = MakerServer::DownloadServer();
    // Whatever scheme the server text has is cut off, including the three separator characters.
    // The path brings its own leading slash, so the server text should end without one.
    const size_t scheme = server.find("://");
    return "https://" + (scheme == std::string::npos ? server : server.substr(scheme + 3)) + kFeedPath;
}

}  // namespace Core::Messages
