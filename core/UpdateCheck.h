#pragma once
// The update check: what the maker's release manifest says about the running
// copy. At start-up it reuses the answer cached in "update-check.json" and asks
// the network again when that answer is a day old; on request it asks at once.
// A network check is one job on the shared worker; its answer is applied on the
// main thread. Every function here is for the main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "core/UpdateModel.h"

namespace Core::UpdateCheck {

// Values of Status::state.
constexpr int kNoAnswerYet = 0;
constexpr int kChecking = 1;
constexpr int kAnswered = 2;
constexpr int kFailed = 3;

struct Status {
    int state = kNoAnswerYet;
    int decision = 0;    // UpdateModel::DecisionCode of the last applied answer
    std::string latest;  // as UpdateModel::Decide reports it
    bool runningWithdrawn = false;
    bool available = false;  // an answer was applied in this run; stays true
    int64_t checkedAt = 0;   // Unix seconds of the applied answer
    bool isSigned = false;   // the applied answer came from a verified envelope
};

// Replaces the change callback (an empty function clears it). It runs on the
// main thread when a check starts and when it ends, never from Start itself.
void SetOnChange(std::function<void()> callback);

// Applies the cached answer when usable and starts the "daily" check when
// there is none or it is 86400 s old or older. Called once at start-up.
void Start();
// FreeData, after the change callback is cleared: forgets this load's
// state, so that a later load in the same process starts as the first did.
void EndRun();

// Starts a network check named after `reason`; does nothing while one runs.
void CheckNow(const std::string& reason);

const Status& Current();
// An answer was applied and it says a newer version is available.
bool UpdateAvailable();
// The last applied manifest. After an unsigned answer only `latest`,
// `withdrawn` and `platformListed` are filled.
const UpdateModel::Manifest& LastManifest();

// The maker's manual download page for macOS.
std::string DownloadUrl();
// The unsigned manifest's address; its folder is the base of the zip's address.
std::string ManifestUrl();

}  // namespace Core::UpdateCheck

namespace Core::UpdateCheckTestHooks {

// Shortens the fetch time-out so that a slow server can be tested quickly.
void SetFetchTimeout(int milliseconds);

}  // namespace Core::UpdateCheckTestHooks
