/*
 * Turns a signed envelope into a checked Feed in stages, each of which stops at the first reason
 * for refusal. OpenSigned drives it: OpenEnvelope finds the key and verifies the decoded bytes,
 * Parse reads those same bytes, and the sequence test comes last because it needs the parsed
 * number. Within a document, faults in the frame refuse everything, while a faulty entry is only
 * set aside with a line in `leftOut`. The helpers share no state; results travel through reference
 * parameters, which may be partly filled when a reason comes back.
 */
#include "core/MessageFeed.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/EventLog.h"
#include "core/JsonMember.h"
#include "core/ToolTable.h"
#include "core/UpdateModel.h"

namespace Core::MessagesModel {

namespace {

// Base64 makes 4 characters of every 3 bytes, so a document of 65536 bytes takes 87384 and leaves
// 10920 for the rest of the envelope. Raising the document limit means raising this one too.
constexpr size_t kMaxEnvelope = 98304;
constexpr size_t kMaxDocument = 65536;
constexpr size_t kMaxMessages = 20;
constexpr size_t kMaxIdLength = 40;
// Compared with >=, so the longest window accepted is 31622400 seconds, exactly 366 days.
constexpr int64_t kMaxWindow = 31622401;  // 366 days and one second
constexpr const char* kKind = "kestrix-vantor-messages";
// The order must follow the Type enum, since ParseType casts the index.
constexpr const char* kTypeNames[] = {"news", "course", "maintenance", "update", "offer"};
// The languages ParseMessage reads texts for. IsKnownLanguage holds the same codes separately, so
// a new language needs both.
constexpr const char* kLanguages[] = {"ro", "hu", "en"};

// Iterative: deeply nested input cannot exhaust the stack.
constexpr unsigned kEnvelopeFlags = rapidjson::kParseIterativeFlag;
// The encoding flag makes a document with invalid UTF-8 fail as a whole, so no broken text gets
// into a Message.
constexpr unsigned kDocumentFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

std::string String(const rapidjson::Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

// The JSON parser would take a leading byte order mark for an invalid first character.
std::string SkipBom(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text; }

// An absent member gives an empty list; anything but an array of strings fails.
bool StringList(const rapidjson::Value& object, const char* name, std::vector<std::string>& out)
{
    // After a failure `out` may hold the elements read before the bad one, so callers use it only
    // on true.
    out.clear();
    const rapidjson::Value* value = JsonMember(object, name);
    if (value == nullptr)
        return true;
    if (!value->IsArray())
        return false;
    for (const rapidjson::Value& element : value->GetArray()) {
        if (!element.IsString())
            return false;
        out.push_back(String(element));
    }
    return true;
}

// Reads exactly `count` decimal digits, with no sign or space allowed. On false `value` may be
// half built. The callers ask for at most four digits, which cannot overflow an int.
bool Digits(const std::string& text, size_t at, size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Returns the reason for refusal, or an empty string. Some members of `message` are written before
// later checks run, so a message with a reason must be dropped, as Parse does.
std::string ParseAudience(const rapidjson::Value& audience, Message& message)
{
    if (JsonMember(audience, "tools") != nullptr) {
        std::vector<std::string> names;
        if (!StringList(audience, "tools", names))
            return "tools is not a list of names";
        for (const std::string& name : names) {
            // One unknown name refuses the whole message instead of being skipped; the same holds
            // for systems and languages below.
            if (!IsKnownTool(name))
                return "unknown tool \"" + LogQuote(name) + "\"";
        }
        message.tools = std::move(names);
    }
    // An empty list passes and leaves `archicad` empty, which Matches reads as no restriction.
    if (const rapidjson::Value* versions = JsonMember(audience, "archicad")) {
        if (!versions->IsArray())
            return "archicad is not a list";
        for (const rapidjson::Value& element : versions->GetArray()) {
            if (!element.IsInt())
                return "archicad is not a list of numbers";
            message.archicad.push_back(element.GetInt());
        }
    }
    std::vector<std::string> systems;
    if (!StringList(audience, "os", systems))
        return "os is not a list";
    for (const std::string& name : systems) {
        if (name != "macOS" && name != "Windows")
            return "unknown os \"" + LogQuote(name) + "\"";
    }
    message.os = std::move(systems);
    if (const rapidjson::Value* versions = JsonMember(audience, "versions")) {
        if (!versions->IsObject())
            return "versions is not an object";
        for (const char* key : {"min", "below"}) {
            const rapidjson::Value* bound = JsonMember(*versions, key);
            if (bound == nullptr)
                continue;
            // Only proves that the text is a version; the text itself is stored, because Matches
            // hands strings to Compare.
            std::array<int, 4> parts{};
            if (!bound->IsString() || !UpdateModel::ParseVersion(String(*bound), parts))
                return std::string("versions.") + key + " is not a version";
            (key[0] == 'm' ? message.versionMin : message.versionBelow) = String(*bound);
        }
    }
    std::vector<std::string> languages;
    if (!StringList(audience, "languages", languages))
        return "languages is not a list";
    for (const std::string& code : languages) {
        if (!IsKnownLanguage(code))
            return "unknown language \"" + LogQuote(code) + "\"";
    }
    message.languages = std::move(languages);
    return std::string();
}

}  // namespace

// Leaves `type` untouched when the name is unknown.
bool ParseType(const std::string& name, Type& type)
{
    for (int i = 0; i < 5; ++i) {
        if (name == kTypeNames[i]) {
            type = static_cast<Type>(i);
            return true;
        }
    }
    return false;
}

bool IsKnownTool(const std::string& name)
{
    // Covers the ids 0 to 3; a tool with a higher id stays unknown here until the bound grows.
    for (int id = 0; id < 4; ++id) {
        if (name == ToolName(static_cast<ToolId>(id)))
            return true;
    }
    return false;
}

bool IsKnownLanguage(const std::string& code) { return code == "ro" || code == "hu" || code == "en"; }

bool IsDaysInMonth(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Howard Hinnant's days-from-civil over the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the very end. For 1970-01-01 the
    // year becomes 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097
    // + 135080 - 719468 is 0, the Unix epoch.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: -1 gives era -1 and
    // year of era 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0 this gives the days before each month: 0 for March, 31 for April, 61
    // for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Positions are fixed, so every field must have its full width. `time` and `date` are written only
// once everything has passed.
bool ParseTime(const std::string& text, int64_t& time, std::string& date)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test comes first because the fixed indexes after it rely on at least 16 characters,
    // the length of "2026-12-10T09:00".
    if (text.size() < 16 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute))
        return false;
    size_t zone = 16;
    // Seconds are optional; with them the zone starts at 19 instead of 16.
    if (text.size() > 16 && text[16] == ':') {
        if (!Digits(text, 17, 2, second))
            return false;
        zone = 19;
    }
    int64_t offset = 0;
    if (zone < text.size() && text[zone] == 'Z' && zone + 1 == text.size()) {
        offset = 0;
    } else {
        int zoneHours = 0, zoneMinutes = 0;
        // The tests run left to right: the bounds and the exact length of six, as in "+02:00",
        // must hold before the later indexes are read. A time without a zone is refused here.
        if (zone >= text.size() || (text[zone] != '+' && text[zone] != '-') || text.size() != zone + 6 ||
            text[zone + 3] != ':' || !Digits(text, zone + 1, 2, zoneHours) || !Digits(text, zone + 4, 2, zoneMinutes) ||
            zoneHours > 14 || zoneMinutes >= 60)
            return false;
        // East of Greenwich is positive and gets subtracted below: 09:00+02:00 has the offset 7200
        // and becomes 07:00 UTC.
        offset = (zoneHours * 3600 + zoneMinutes * 60) * (text[zone] == '+' ? 1 : -1);
    }
    // Digits lets through 00 to 99, so the ranges are tested here. A leap second written as 60 is
    // refused.
    if (!IsDaysInMonth(year, month, day) || hour > 23 || minute >= 60 || second >= 60)
        return false;
    time = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second - offset;
    char buffer[16];
    // Built from the written digits and not from `time`, so the date does not shift with the zone:
    // 2026-12-10T00:30+02:00 stays 10.12.2026 although it is still the 9th in UTC.
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    date = buffer;
    return true;
}

bool IsMessageId(const std::string& id)
{
    bool ok = !id.empty() && id.size() <= kMaxIdLength;
    for (char c : id)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    return ok;
}

// Expects a fresh Message, since absent members keep their defaults and `archicad` is appended to.
// `notes` can gain a line even when the message is refused later, for instance for its text.
std::string ParseMessage(const rapidjson::Value& entry, Message& message, std::vector<std::string>& notes)
{
    if (!entry.IsObject())
        return "not an object";
    const rapidjson::Value* id = JsonMember(entry, "id");
    if (id == nullptr || !id->IsString())
        return "no id";
    // Stored before it is tested, so that Parse can name a refused entry by it.
    message.id = String(*id);
    if (!IsMessageId(message.id))
        return "id must be 1-" + std::to_string(kMaxIdLength) + " of a-z, 0-9 and -";
    const rapidjson::Value* type = JsonMember(entry, "type");
    if (type == nullptr || !type->IsString() || !ParseType(String(*type), message.type))
        return "unknown type";
    if (const rapidjson::Value* priority = JsonMember(entry, "priority")) {
        if (!priority->IsString())
            return "unknown priority";
        const std::string value = String(*priority);
        if (value != "normal" && value != "important")
            return "unknown priority \"" + LogQuote(value) + "\"";
        message.important = value == "important";
    }
    const rapidjson::Value* from = JsonMember(entry, "from");
    if (from == nullptr || !from->IsString() || !ParseTime(String(*from), message.from, message.fromDate))
        return "from is not a time like 2026-12-10T09:00+02:00";
    const rapidjson::Value* until = JsonMember(entry, "until");
    std::string untilDate;
    if (until == nullptr || !until->IsString() || !ParseTime(String(*until), message.until, untilDate))
        return "until is not a time like 2026-12-31T23:59+02:00";
    // Must come before the length test, which takes the difference to be positive.
    if (message.from >= message.until)
        return "until is not after from";
    if (message.until - message.from >= kMaxWindow)
        return "until is more than a year after from";
    if (const rapidjson::Value* audience = JsonMember(entry, "audience")) {
        if (!audience->IsObject())
            return "audience is not an object";
        std::string reason = ParseAudience(*audience, message);
        if (!reason.empty())
            return reason;
    }
    if (const rapidjson::Value* link = JsonMember(entry, "link")) {
        if (!link->IsString())
            return "link is not text";
        message.link = String(*link);
        // A refused link costs only the button, not the message. This has to happen before the
        // texts are read, because ParseText is told whether a link remains.
        if (!LinkAllowed(message.link)) {
            notes.push_back(message.id + ": link refused, shown without a button");
            message.link.clear();
        }
    }
    const rapidjson::Value* text = JsonMember(entry, "text");
    // Romanian is required because Select falls back to it when the user's language has no text.
    if (text == nullptr || !text->IsObject() || JsonMember(*text, "ro") == nullptr)
        return "no Romanian text";
    // Texts under other codes are ignored, but a fault in one of these three refuses the whole
    // message.
    for (const char* code : kLanguages) {
        const rapidjson::Value* value = JsonMember(*text, code);
        if (value == nullptr)
            continue;
        Text parsed;
        std::string reason = ParseText(*value, !message.link.empty(), parsed);
        if (!reason.empty())
            return std::string(code) + " text: " + reason;
        message.texts[code] = std::move(parsed);
    }
    return std::string();
}

bool Parse(const std::string& document, Feed& feed, std::string& reason)
{
    // Cleared first, and filled only after the last check on the frame, so each return of false
    // leaves it empty.
    feed = Feed();
    if (document.size() > kMaxDocument) {
        reason = "over " + std::to_string(kMaxDocument / 1024) + " KB";
        return false;
    }
    const std::string text = SkipBom(document);
    rapidjson::Document doc;
    doc.Parse<kDocumentFlags>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        reason = "not JSON";
        return false;
    }
    const rapidjson::Value* schema = JsonMember(doc, "schema");
    if (schema == nullptr || !schema->IsInt() || schema->GetInt() != 1) {
        reason = "not schema 1";
        return false;
    }
    const rapidjson::Value* kind = JsonMember(doc, "kind");
    if (kind == nullptr || !kind->IsString() || String(*kind) != kKind) {
        reason = std::string("kind is not ") + kKind;
        return false;
    }
    const rapidjson::Value* sequence = JsonMember(doc, "sequence");
    if (sequence == nullptr || !sequence->IsInt64() || sequence->GetInt64() <= 0) {
        reason = "no sequence";
        return false;
    }
    const rapidjson::Value* messages = JsonMember(doc, "messages");
    if (messages == nullptr || !messages->IsArray()) {
        reason = "no messages list";
        return false;
    }
    // From here on the result is true: a bad entry goes to `leftOut` and the others still count,
    // so a feed may end up with no messages at all.
    feed.sequence = sequence->GetInt64();
    const size_t n = messages->Size();
    for (size_t i = 0; i < std::min(n, kMaxMessages); ++i) {
        Message message;
        const std::string why = ParseMessage((*messages)[static_cast<rapidjson::SizeType>(i)], message, feed.notes);
        // An entry without an id (or with an empty one) is named by its position;
        // a refused id is outside text on its way to the log.
        const std::string label = message.id.empty() ? "message " + std::to_string(i + 1) : LogQuote(message.id);
        if (!why.empty()) {
            feed.leftOut.push_back(label + ": " + why);
            continue;
        }
        bool used = false;
        // Only accepted entries hold an id. If the first "a" was refused, a later valid "a" is
        // taken; if it was accepted, the later one is left out.
        for (const Message& accepted : feed.messages)
            used = used || accepted.id == message.id;
        if (used) {
            feed.leftOut.push_back(label + ": the id is used twice");
            continue;
        }
        feed.messages.push_back(std::move(message));
    }
    // Counted before the summary line is added, as that line stands for several entries. With 23
    // entries of which 2 among the first 20 are refused, `leftOut` has 3 lines and the count is 2
    // + 3 = 5.
    feed.leftOutCount = feed.leftOut.size();
    // Entries beyond the limit are never read; one line names them all.
    if (n > kMaxMessages) {
        const std::string over = ": over " + std::to_string(kMaxMessages) + " in the feed";
        const std::string first = std::to_string(kMaxMessages + 1);
        feed.leftOut.push_back(n == kMaxMessages + 1 ? "message " + first + over
                                                     : "messages " + first + " to " + std::to_string(n) + over);
        feed.leftOutCount += n - kMaxMessages;
    }
    reason.clear();
    return true;
}

std::string OpenEnvelope(const std::string& envelope, const std::vector<SigningKey>& keys, const Verifier& verify,
                         std::string& feedBytes, std::string& keyId)
{
    if (envelope.size() > kMaxEnvelope)
        return "over " + std::to_string(kMaxEnvelope / 1024) + " KB";
    const std::string text = SkipBom(envelope);
    rapidjson::Document doc;
    doc.Parse<kEnvelopeFlags>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject())
        return "not JSON";
    // Testing all three members here lets the lines below dereference JsonMember's result without
    // a null check.
    for (const char* name : {"keyId", "feed", "signature"}) {
        const rapidjson::Value* value = JsonMember(doc, name);
        if (value == nullptr || !value->IsString())
            return std::string("not signed (no ") + name + ")";
    }
    // Set before the signature is checked, so after a refusal it is only the name the envelope
    // claims.
    keyId = String(*JsonMember(doc, "keyId"));
    const SigningKey* key = nullptr;
    for (const SigningKey& candidate : keys) {
        if (candidate.id == keyId)
            key = &candidate;  // the last of a repeated id counts
    }
    if (key == nullptr)
        return "key \"" + LogQuote(keyId) + "\" is not one of this build's keys";
    std::string publicKey;
    // A key that does not decode to 65 bytes is refused here and does not reach the verifier.
    if (!UpdateModel::Base64Decode(key->key, publicKey) || publicKey.size() != 65)
        return "key " + LogQuote(keyId) + " is not set in this build";
    std::string signature;
    // `feedBytes` is filled before the signature is verified; a caller that gets a reason back
    // must not use it.
    if (!UpdateModel::Base64Decode(String(*JsonMember(doc, "feed")), feedBytes) ||
        !UpdateModel::Base64Decode(String(*JsonMember(doc, "signature")), signature))
        return "feed or signature is not base64";
    // An empty std::function throws when called, so it is tested first and counts as a mismatch.
    // The signature covers the decoded bytes, not their Base64 text.
    if (!verify || !verify(publicKey, feedBytes, signature))
        return "the signature does not match (key " + LogQuote(keyId) + ")";
    return std::string();
}

std::string OpenSigned(const std::string& envelope, const std::vector<SigningKey>& keys, const Verifier& verify,
                       int64_t highestSequence, Feed& feed, std::string& keyId)
{
    std::string feedBytes;
    std::string reason = OpenEnvelope(envelope, keys, verify, feedBytes, keyId);
    if (!reason.empty())
        return reason;
    // Runs only on bytes whose signature matched, and parses exactly those bytes.
    if (!Parse(feedBytes, feed, reason))
        return "the signed feed: " + reason;
    // By now `feed` is filled, so a refusal for its sequence leaves a complete but unusable feed
    // behind.
    if (!UpdateModel::SequenceAcceptable(highestSequence, feed.sequence))
        return "an older feed (sequence " + std::to_string(feed.sequence) + ", already seen " +
               std::to_string(highestSequence) + ")";
    return std::string();
}

}  // namespace Core::MessagesModel
