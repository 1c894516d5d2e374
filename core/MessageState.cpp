#include "core/MessageState.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <tuple>
#include <vector>

#include <rapidjson/document.h>

#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/MessageFeed.h"
#include "core/Settings.h"

namespace Core::MessagesModel {

namespace {

constexpr int64_t kKeepSeconds = 31622401;  // 366 days and one second

std::string TimesToJson(const std::map<std::string, int64_t>& times)
{
    if (times.empty())
        return "{}";
    std::string out = "{";
    bool first = true;
    for (const auto& [id, time] : times) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += JsonQuote(id) + ": " + std::to_string(time);
    }
    return out + "\n  }";
}

// Member by member: a value that is no whole time, or a name that no message
// can have, is skipped, not the file.
void TimesFromJson(const rapidjson::Value& root, const char* name, std::map<std::string, int64_t>& times)
{
    times.clear();
    const rapidjson::Value* value = JsonMember(root, name);
    if (value == nullptr || !value->IsObject())
        return;
    for (const auto& member : value->GetObject()) {
        std::string id(member.name.GetString(), member.name.GetStringLength());
        if (member.value.IsInt64() && IsMessageId(id))
            times[std::move(id)] = member.value.GetInt64();
    }
}

// The bytes one mark adds to the file: its line and the comma before it (the
// last mark of a list takes two more with it, so the count never runs ahead).
size_t MarkBytes(const std::string& id, int64_t time)
{
    return 6 + JsonQuote(id).size() + 2 + std::to_string(time).size();
}

// Drops the oldest marks, read or dismissed, until the file fits what the
// reader takes: a larger one would be read as nothing at the next start.
void CapSize(State& state)
{
    size_t size = StateToJson(state).size();
    if (size <= Settings::kLargestText)
        return;
    std::vector<std::tuple<int64_t, std::map<std::string, int64_t>*, std::string>> marks;
    for (auto* times : {&state.read, &state.dismissed})
        for (const auto& [id, time] : *times)
            marks.emplace_back(time, times, id);
    std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto& [time, times, id] : marks) {
        if (size <= Settings::kLargestText)
            break;
        size -= MarkBytes(id, time);
        times->erase(id);
    }
}

void MergeTimes(const std::map<std::string, int64_t>& from, std::map<std::string, int64_t>& into)
{
    for (const auto& [id, time] : from) {
        auto [it, added] = into.emplace(id, time);
        if (!added && time < it->second)
            it->second = time;
    }
}

}  // namespace

std::string JsonQuote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        } else {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

std::string StateToJson(const State& state)
{
    return "{\n  \"read\": " + TimesToJson(state.read) + ",\n  \"dismissed\": " + TimesToJson(state.dismissed) +
           ",\n  \"showOffers\": " + (state.showOffers ? "true" : "false") +
           ",\n  \"offersAt\": " + std::to_string(state.offersAt) + "\n}\n";
}

bool StateFromJson(const std::string& text, State& state)
{
    const std::string body = text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    rapidjson::Document doc;
    if (!ParseJson(body, doc) || !doc.IsObject())
        return false;
    state = State();
    TimesFromJson(doc, "read", state.read);
    TimesFromJson(doc, "dismissed", state.dismissed);
    if (const rapidjson::Value* v = JsonMember(doc, "showOffers"); v != nullptr && v->IsBool())
        state.showOffers = v->GetBool();
    if (const rapidjson::Value* v = JsonMember(doc, "offersAt"); v != nullptr && v->IsInt64())
        state.offersAt = v->GetInt64();
    return true;
}

State Merge(const State& a, const State& b)
{
    State merged = b;
    MergeTimes(a.read, merged.read);
    MergeTimes(a.dismissed, merged.dismissed);
    if (a.offersAt > b.offersAt) {
        merged.showOffers = a.showOffers;
        merged.offersAt = a.offersAt;
    }
    return merged;
}

int64_t SecondsBetween(int64_t then, int64_t now)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(now, then, &difference))
        return now < then ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return difference;
}

void Prune(State& state, int64_t now)
{
    for (auto* times : {&state.read, &state.dismissed}) {
        for (auto it = times->begin(); it != times->end();) {
            if (SecondsBetween(it->second, now) >= kKeepSeconds) {
                it = times->erase(it);
            } else {
                // A mark from a clock ahead keeps its message marked but ages
                // from now on, instead of staying for good.
                it->second = std::min(it->second, now);
                ++it;
            }
        }
    }
    state.offersAt = std::min(state.offersAt, now);
    CapSize(state);
}

}  // namespace Core::MessagesModel
