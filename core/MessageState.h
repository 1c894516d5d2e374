#pragma once
// The user's read and dismissed marks and offers choice, and the exact text of
// "messages-state.json". Several Archicads share the file without a lock: each
// change re-reads it and merges (union of ids, earliest time per id, the later
// offers choice) before writing it whole. No state; safe on any thread.
#include <cstdint>
#include <map>
#include <string>

namespace Core::MessagesModel {

struct State {
    std::map<std::string, int64_t> read;       // id -> first marked read, Unix seconds
    std::map<std::string, int64_t> dismissed;  // id -> dismissed at
    bool showOffers = true;
    int64_t offersAt = 0;  // when the user last set showOffers; 0 never
};

std::string StateToJson(const State& state);
// On false (not JSON, or not an object) `state` is left exactly as it was.
bool StateFromJson(const std::string& text, State& state);
// a: read from the file, b: held in memory. Nothing is ever removed.
State Merge(const State& a, const State& b);
// Drops marks 366 days and one second old or older; marks and an offers
// choice dated later than now are kept, dated now. Then drops the oldest marks
// while the file would be larger than the reader takes.
void Prune(State& state, int64_t now);
// A JSON string: control bytes as \u00xx, quote and backslash escaped, every
// other byte as it is.
std::string JsonQuote(const std::string& text);

// now - then, saturated: times read from files may be anything.
int64_t SecondsBetween(int64_t then, int64_t now);

}  // namespace Core::MessagesModel
