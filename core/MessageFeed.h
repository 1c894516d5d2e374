#pragma once
// The signed notification feed: opening its envelope (Base64 document and an
// ECDSA P-256 signature over the document's bytes) and reading the document
// into a Feed of at most twenty messages. Plain functions without state: no
// log, no files, no host; every refusal is a short English reason text,
// empty on success. Safe on any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/MessageText.h"

namespace Core::MessagesModel {

// A public key the feed may be signed with.
struct SigningKey {
    std::string id;   // named by the envelope's "keyId"
    std::string key;  // Base64 of the 65-byte uncompressed P-256 point
};

enum Type : int {
    kNews = 0,
    kCourse = 1,
    kMaintenance = 2,
    kUpdate = 3,
    kOffer = 4,
};

struct Message {
    std::string id;
    Type type = kNews;
    bool important = false;
    int64_t from = 0;      // Unix seconds, first moment of the window
    int64_t until = 0;     // Unix seconds, last moment; after `from`, at most 366 days on
    std::string fromDate;  // DD.MM.YYYY as written in the feed
    std::vector<std::string> tools;
    std::vector<int> archicad;           // empty: every version
    std::vector<std::string> os;         // empty: every system
    std::string versionMin;              // empty: no lower bound
    std::string versionBelow;            // empty: no upper bound
    std::vector<std::string> languages;  // empty: every language
    std::map<std::string, Text> texts;   // always "ro"; "hu" and "en" when given
    std::string link;                    // empty when none or refused
};

struct Feed {
    int64_t sequence = 0;
    std::vector<Message> messages;     // accepted, in feed order, at most 20
    std::vector<std::string> leftOut;  // "{label}: {reason}"; one line for all entries over 20
    std::size_t leftOutCount = 0;      // entries not accepted
    std::vector<std::string> notes;    // "{id}: link refused, shown without a button"
};

// Public-key bytes, message bytes, DER signature bytes.
using Verifier = std::function<bool(const std::string&, const std::string&, const std::string&)>;

// Checks the envelope and its signature; `feedBytes` gets the decoded
// document and `keyId` the envelope's key id. An empty verifier fails.
std::string OpenEnvelope(const std::string& envelope, const std::vector<SigningKey>& keys, const Verifier& verify,
                         std::string& feedBytes, std::string& keyId);

// OpenEnvelope, then Parse, then the sequence test against the highest one
// accepted so far. On a reason `feed` must not be used.
std::string OpenSigned(const std::string& envelope, const std::vector<SigningKey>& keys, const Verifier& verify,
                       int64_t highestSequence, Feed& feed, std::string& keyId);

// Reads a feed document. On false `reason` says why and `feed` is empty.
bool Parse(const std::string& document, Feed& feed, std::string& reason);

// A feed time (YYYY-MM-DDTHH:MM[:SS] then Z or +HH:MM / -HH:MM) as Unix
// seconds, and its date as written, DD.MM.YYYY.
bool ParseTime(const std::string& text, int64_t& time, std::string& date);

// 1 to 40 bytes of a-z, 0-9 and "-": what a message's id may be.
bool IsMessageId(const std::string& id);

// Internals, reachable for tests.
std::string ParseMessage(const rapidjson::Value& entry, Message& message, std::vector<std::string>& notes);
bool ParseType(const std::string& name, Type& type);
bool IsKnownTool(const std::string& name);
bool IsKnownLanguage(const std::string& code);
bool IsDaysInMonth(int year, int month, int day);
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace Core::MessagesModel
