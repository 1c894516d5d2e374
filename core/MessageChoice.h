#pragma once
// Which feed messages this computer and user see, in which order and language,
// read or unread. No state; safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageFeed.h"
#include "core/MessageState.h"

namespace Core::MessagesModel {

// What the choice knows about this computer, filled afresh for each choice.
struct Context {
    int64_t now = 0;
    int archicad = 0;
    std::string os;
    std::string version;
    std::string language;  // "ro", "hu" or "en"
};

// One message as the Notifications page shows it.
struct Shown {
    std::string id;
    Type type = kNews;
    bool important = false;
    std::string date;      // DD.MM.YYYY
    std::string language;  // of `text` and of the type's caption
    Text text;
    std::string link;
    bool unread = false;
};

// The message's audience includes this computer and user ("tools" is not consulted).
bool Matches(const Message& message, const Context& context);
// Live, matching, not dismissed, offers only while shown; important first, then
// the later start, then the id; at most five.
std::vector<Shown> Select(const Feed& feed, const Context& context, const State& state);
int UnreadCount(const std::vector<Shown>& shown);
// The type's caption in the language ("hu", "en", otherwise Romanian).
std::string Label(Type type, const std::string& language);
// "hu" for the Hungarian host, else the first known system language, else "ro".
std::string LanguageFrom(const std::string& hostCode, const std::vector<std::string>& systemLanguages);

}  // namespace Core::MessagesModel
