#pragma once
// The notification feed service: the feed in force, the user's read and
// dismissed marks and offers choice, the cache of the last accepted feed
// ("messages-cache.json") and the state shared by every Archicad of the user
// ("messages-state.json"). A check is one job on the shared worker; its
// outcome is applied on the main thread. Every function here is for the main
// thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/MessagesModel.h"

namespace Core::Messages {

// Values of Status::state.
constexpr int kIdle = 0;
constexpr int kChecking = 1;
constexpr int kChecked = 2;  // checked, or the cache adopted
constexpr int kFailed = 3;   // the last check failed

struct Status {
    int state = kIdle;
    bool hasFeed = false;   // a verified feed is held; stays true for the run
    int64_t checkedAt = 0;  // Unix seconds of the last successful check; 0 none
    int64_t sequence = 0;   // of the held feed; 0 none
};

// Replaces the change callback (an empty function clears it).
void SetOnChange(std::function<void()> callback);
// Language, signature self-test, state file and cached feed; no network, no callback.
void Start();
// FreeData, after the change callback is cleared: forgets this load's
// state, so that a later load in the same process starts as the first did.
void EndRun();
// The palette's idle step: the automatic check, decided once per run.
void OnIdle();
// Starts a check named after `reason`; nothing while one runs.
void CheckNow(const std::string& reason);
// Merges the state file into the marks held (no write).
void ReloadState();

const Status& Current();
// The messages to show now; empty without a feed.
std::vector<MessagesModel::Shown> Shown();
int Unread();

void MarkRead(const std::vector<std::string>& ids);
void Dismiss(const std::string& id);
bool ShowOffers();
void SetShowOffers(bool show);
bool LinkAllowed(const std::string& link);
// "https://" + the download host + "/download/vantor/messages.json"
std::string FeedUrl();

}  // namespace Core::Messages
