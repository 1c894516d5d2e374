/*
 * Finds out whether another version is offered, from a cached answer at start and from the server.
 * Start applies the cache and calls CheckNow when there is none or it is a day old; CheckNow posts
 * Fetch to the worker, and Finish then applies the outcome, writes the cache and reports the
 * change. The signed update.json is tried first; the unsigned manifest.json is the fallback and
 * serves as a notice only. The state is kept in plain globals without a lock, so the worker part
 * gets copies and writes only to its Outcome.
 */
#include "core/UpdateCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <rapidjson/document.h>

#include "core/ChangeNotice.h"
#include "core/EventLog.h"
#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/MakerServer.h"
#include "core/Settings.h"
#include "core/TimeDifference.h"
#include "core/UpdateManifest.h"
#include "core/UpdateModel.h"
#include "core/Version.h"
#include "core/WebGet.h"
#include "core/Worker.h"
#include "seams/Clock.h"

namespace Core::UpdateCheck {

namespace {

using UpdateModel::Manifest;

constexpr int kDefaultFetchTimeoutMs = 10000;
constexpr int64_t kRecheckAge = 86400;
constexpr const char* kCacheName = "update-check.json";
// Far above any envelope or manifest; a longer answer is a failed request.
constexpr std::size_t kBodyLimit = 4 * 1024 * 1024;

// What one check's work (worker thread) hands to its done function.
struct Outcome {
    // 0 means that no answer came, which StatusText puts into words.
    int signedStatus = 0;
    std::string signedBody;
    // Also stays 0 when the signed answer was accepted, since the second request is then not made.
    int unsignedStatus = 0;
    std::string unsignedBody;
    // Why the signed answer was not used; empty when it was.
    std::string signedReason;
    // Meaningful only when signedOk or unsignedOk is set.
    Manifest manifest;
    bool signedOk = false;
    bool unsignedOk = false;
};

Status gStatus;
std::function<void()> gOnChange;               // set by the start-up code, cleared at unload
Manifest gLastManifest;                        // the applied answer's manifest
// Survives an unsigned answer, so a later signed one is still measured against it.
int64_t gHighestSequence = 0;                  // highest signed sequence applied or cached
std::string gLastEnvelope;                     // text of the applied signed envelope
int gFetchTimeoutMs = kDefaultFetchTimeoutMs;  // set only by UpdateCheckTestHooks

int64_t NowSeconds() { return static_cast<int64_t>(Seams::WallNow()); }

void Log(const std::string& text) { WriteEventLog("Updates: " + text); }

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// The folder part of the manifest's address, up to and including its last "/".
std::string EnvelopeUrl(const std::string& manifestUrl)
{
    // "x/y/manifest.json" gives "x/y/update.json". Without a slash, npos + 1 wraps to 0 and only
    // "update.json" is left.
    return manifestUrl.substr(0, manifestUrl.rfind('/') + 1) + "update.json";
}

std::string CachePath()
{
    // VantorFolder creates the folder when it is missing; an empty path means that this run
    // neither reads nor writes a cache.
    std::string folder = Settings::VantorFolder();
    return folder.empty() ? std::string() : folder + "/" + kCacheName;
}

// Quotes a text for the cache file. Control bytes are dropped, which leaves a
// stored envelope's signature valid: it covers the decoded payload only.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        // With control bytes gone, the quote and the backslash are the only characters JSON
        // requires to be escaped.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes what Apply left in gStatus and gLastManifest, so it must run after Apply. The manifest
// address is stored too, because ReadCache refuses an answer that belongs to another address.
// After an unsigned answer signedUpdate is empty, but highestSequence keeps its value.
void WriteCache()
{
    std::string path = CachePath();
    if (path.empty())
        return;
    std::string withdrawn = "[";
    for (size_t i = 0; i < gLastManifest.withdrawn.size(); ++i)
        withdrawn += (i ? ", " : "") + JsonString(gLastManifest.withdrawn[i]);
    withdrawn += "]";
    std::string text = "{\n";
    text += "  \"checkedAt\": " + std::to_string(gStatus.checkedAt) + ",\n";
    text += "  \"manifestUrl\": " + JsonString(ManifestUrl()) + ",\n";
    text += "  \"latest\": " + JsonString(gLastManifest.latest) + ",\n";
    text += "  \"withdrawn\": " + withdrawn + ",\n";
    text += std::string("  \"platformListed\": ") + (gLastManifest.platformListed ? "true" : "false") + ",\n";
    text += "  \"highestSequence\": " + std::to_string(gHighestSequence) + ",\n";
    text += "  \"signedUpdate\": " + JsonString(gStatus.isSigned ? gLastEnvelope : std::string()) + "\n";
    text += "}\n";
    Settings::WriteTextAtomic(path, text);  // a failed write is ignored
}

// Makes a manifest the current answer, for fetched and cached ones alike. `stamp` is the time the
// answer was fetched, which for a cached one lies in the past. The state field is left to the
// caller.
void Apply(Manifest manifest, int64_t stamp, bool isSigned)
{
    if (!isSigned) {
        // The unsigned manifest is a notice only: nothing to download or install.
        manifest.sequence = 0;
        manifest.zipPath.clear();
        manifest.zipSize = 0;
        manifest.zipSha256.clear();
        manifest.bundlePath.clear();
        manifest.binarySha256.clear();
        manifest.binarySize = 0;
        manifest.bundles.clear();
    }
    // Decides on the stripped manifest, and before the move below empties it.
    UpdateModel::Decision decision = UpdateModel::Decide(kAddOnVersionText, manifest);
    gStatus.decision = decision.decision;
    gStatus.latest = decision.latest;
    gStatus.runningWithdrawn = decision.runningWithdrawn;
    gStatus.available = true;
    gStatus.checkedAt = stamp;
    gStatus.isSigned = isSigned;
    // The maximum keeps a signed manifest with a lower sequence from lowering the mark.
    if (isSigned)
        gHighestSequence = std::max(gHighestSequence, manifest.sequence);
    gLastManifest = std::move(manifest);
}

std::string AnswerText()
{
    std::string text = UpdateModel::DecisionText(gStatus.decision);
    if (!gStatus.latest.empty())
        text += " (latest " + gStatus.latest + ")";
    return text;
}

std::string StatusText(int status) { return status == 0 ? "no answer" : "HTTP " + std::to_string(status); }

// Worker thread: touches only the outcome and its own copies.
void Fetch(Outcome& outcome, const std::string& manifestUrl, int64_t highestSeen, int timeoutMs)
{
    // The signed envelope is asked for first; when it is accepted, the plain manifest is never
    // requested.
    HttpResponse envelope = GetURL(GS::UniString(EnvelopeUrl(manifestUrl)), timeoutMs, kBodyLimit);
    outcome.signedStatus = envelope.status;
    outcome.signedBody = std::move(envelope.body);
    if (IsSuccess(outcome.signedStatus)) {
        // CheckSigned reports success as an empty reason; any other text ends up in the log.
        outcome.signedReason = CheckSigned(outcome.signedBody, highestSeen, outcome.manifest);
        outcome.signedOk = outcome.signedReason.empty();
        if (outcome.signedOk)
            return;
    } else {
        outcome.signedReason = StatusText(outcome.signedStatus);
    }
    // Starts again from a blank manifest, so that no value read from a refused envelope mixes with
    // the unsigned answer.
    outcome.manifest = Manifest();
    HttpResponse plain = GetURL(GS::UniString(manifestUrl), timeoutMs, kBodyLimit);
    outcome.unsignedStatus = plain.status;
    outcome.unsignedBody = std::move(plain.body);
    if (IsSuccess(outcome.unsignedStatus))
        outcome.unsignedOk = ParseManifest(outcome.unsignedBody, outcome.manifest);
}

// Main thread.
void Finish(Outcome& outcome)
{
    // Only the state changes on a failure: the decision, its time and the cache file stay as they
    // were, so an earlier answer remains in use.
    if (!outcome.signedOk && !outcome.unsignedOk) {
        gStatus.state = kFailed;
        // "HTTP 404, 12 bytes" is a refusal by the server; "HTTP 200, 512 bytes" means that a body
        // came but ParseManifest did not accept it.
        std::string plain = outcome.unsignedStatus == 0 ? std::string("no answer")
                                                        : StatusText(outcome.unsignedStatus) + ", " +
                                                              std::to_string(outcome.unsignedBody.size()) + " bytes";
        Log("check failed: update.json " + outcome.signedReason + "; manifest.json " + plain +
            (gStatus.available ? "; keeping the last answer" : ""));
        Notify(gOnChange);
        return;
    }
    // The envelope's text is kept as received, so that the next start can check its signature
    // again from the cache.
    if (outcome.signedOk)
        gLastEnvelope = outcome.signedBody;
    else
        gLastEnvelope.clear();
    // Moves the manifest out of the outcome, which is why the log text below takes the sequence
    // from gLastManifest.
    Apply(std::move(outcome.manifest), NowSeconds(), outcome.signedOk);
    gStatus.state = kAnswered;
    WriteCache();
    std::string head = outcome.signedOk
                           ? "signed manifest (sequence " + std::to_string(gLastManifest.sequence) + "): "
                           : "update.json " + outcome.signedReason + "; manifest.json, unsigned (notice only): ";
    Log(head + AnswerText() + (gStatus.runningWithdrawn ? ", this version was withdrawn" : "") + "; running " +
        kAddOnVersionText);
    Notify(gOnChange);
}

// A failure inside Finish (the change callback, the cache write) ends the
// check instead of leaving it running.
void FinishFailed(const std::string& what)
{
    // Left at kChecking, the state would make CheckNow turn down every later check. Finish sets
    // its final state before the cache write and the callback, so an answer already applied stays
    // kAnswered when one of those throws.
    if (gStatus.state == kChecking)
        gStatus.state = kFailed;
    Log("check failed: " + LogQuote(what));
}

// The cache's answer, when it is usable for the manifest address in force.
struct CachedAnswer {
    int64_t checkedAt = 0;
    Manifest manifest;
    int64_t highestSequence = 0;
    std::string envelope;
};

// Only checkedAt and a matching manifestUrl are required; another member that is missing or of the
// wrong type keeps its default. On false `cached` is untouched, since nothing is stored before the
// last refusal.
bool ReadCache(CachedAnswer& cached)
{
    std::string path = CachePath();
    std::string text;
    if (path.empty() || !Settings::ReadText(path, text))
        return false;
    rapidjson::Document doc;
    if (!ParseJson(text, doc) || !doc.IsObject())
        return false;
    auto member = [&doc](const char* name) { return JsonMember(doc, name); };
    const rapidjson::Value* checkedAt = member("checkedAt");
    const rapidjson::Value* url = member("manifestUrl");
    if (!checkedAt || !checkedAt->IsInt64() || !url || !url->IsString() ||
        std::string(url->GetString(), url->GetStringLength()) != ManifestUrl())
        return false;
    cached.checkedAt = checkedAt->GetInt64();
    if (const rapidjson::Value* latest = member("latest"); latest && latest->IsString())
        cached.manifest.latest.assign(latest->GetString(), latest->GetStringLength());
    if (const rapidjson::Value* withdrawn = member("withdrawn"); withdrawn && withdrawn->IsArray()) {
        for (const rapidjson::Value& entry : withdrawn->GetArray()) {
            if (entry.IsString())
                cached.manifest.withdrawn.emplace_back(entry.GetString(), entry.GetStringLength());
        }
    }
    const rapidjson::Value* listed = member("platformListed");
    // Only a literal true counts, so a missing member reads as not listed.
    cached.manifest.platformListed = listed && listed->IsTrue();
    if (const rapidjson::Value* highest = member("highestSequence"); highest && highest->IsInt64())
        cached.highestSequence = highest->GetInt64();
    if (const rapidjson::Value* envelope = member("signedUpdate"); envelope && envelope->IsString())
        cached.envelope.assign(envelope->GetString(), envelope->GetStringLength());
    return true;
}

}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }

// Forgets the answer and the sequence mark in memory; the cache file, the change callback and the
// fetch timeout stay.
void EndRun()
{
    gStatus = Status();
    gLastManifest = Manifest();
    gHighestSequence = 0;
    gLastEnvelope.clear();
}

void Start()
{
    CachedAnswer cached;
    if (!ReadCache(cached)) {
        CheckNow("daily");
        return;
    }
    // Set before the envelope is judged, so that a later check is held to this mark even when the
    // cached envelope is refused.
    gHighestSequence = cached.highestSequence;
    bool appliedSigned = false;
    if (!cached.envelope.empty()) {
        Manifest signedManifest;
        // The cached envelope is checked like a fetched one, but with 0 as the highest sequence
        // seen, because the next line compares it itself: with a stored mark of 7 an envelope of
        // sequence 7 is used, while one of 6 is logged as older.
        std::string reason = CheckSigned(cached.envelope, 0, signedManifest);
        if (reason.empty() && signedManifest.sequence >= cached.highestSequence) {
            gLastEnvelope = cached.envelope;
            Apply(std::move(signedManifest), cached.checkedAt, true);
            appliedSigned = true;
        } else {
            Log("the cached update.json is not used (" + (reason.empty() ? "older than one seen" : reason) + ")");
        }
    }
    // Without a usable envelope the loose fields of the cache still give an answer, but as
    // unsigned, so Apply removes whatever could lead to a download.
    if (!appliedSigned) {
        gLastEnvelope.clear();
        Apply(std::move(cached.manifest), cached.checkedAt, false);
    }
    gStatus.state = kAnswered;
    // checkedAt comes from a file and may be any 64-bit value, hence the saturating difference.
    const int64_t age = SecondsBetween(NowSeconds(), cached.checkedAt);
    Log("cached answer from " + std::to_string(age / 60) + " min ago: " + AnswerText() +
        (gStatus.isSigned ? ", signed" : ", unsigned"));
    // An age of 90000 seconds is logged as 1500 min and starts a check; 3600 seconds is logged as
    // 60 min and does not. The cached answer stays in place while the check runs.
    if (age >= kRecheckAge)
        CheckNow("daily");
}

void CheckNow(const std::string& reason)
{
    // One check at a time: a request made during a check is dropped, not queued.
    if (gStatus.state == kChecking)
        return;
    // Set before the callback runs, so that a CheckNow called from inside it returns at once.
    gStatus.state = kChecking;
    Notify(gOnChange);
    // Shared by both functions below, which outlive this call: the first fills it, the second
    // reads it.
    auto outcome = std::make_shared<Outcome>();
    // The address, the sequence mark and the timeout are copied here, so the worker never reads
    // the globals. `reason` goes only into the job's name.
    Worker::Post(
        "update check (" + reason + ")",
        [outcome, url = ManifestUrl(), highest = gHighestSequence, timeout = gFetchTimeoutMs] {
            Fetch(*outcome, url, highest, timeout);
        },
        [outcome] {
            try {
                Finish(*outcome);
            } catch (const std::exception& e) {
                FinishFailed(e.what());
            } catch (...) {
                FinishFailed("unknown error");
            }
        });
}

// A reference to the live status: its fields change with the next check or EndRun, so copy what
// has to last.
const Status& Current() { return gStatus; }

// Does not look at the state, so an update found earlier is still offered during a new check and
// after a failed one.
bool UpdateAvailable() { return gStatus.available && gStatus.decision == UpdateModel::kNewerAvailable; }

const Manifest& LastManifest() { return gLastManifest; }

std::string DownloadUrl() { return MakerServer::DownloadFolder() + "macos"; }

// Also decides whether the cache is valid: when the download folder changes, the stored answer no
// longer matches and Start checks anew.
std::string ManifestUrl() { return MakerServer::DownloadFolder() + "manifest.json"; }

}  // namespace Core::UpdateCheck

namespace Core::UpdateCheckTestHooks {

// Takes effect with the next CheckNow; a check already posted keeps the timeout it copied.
void SetFetchTimeout(int milliseconds) { Core::UpdateCheck::gFetchTimeoutMs = milliseconds; }

}  // namespace Core::UpdateCheckTestHooks
