/*
 * Narrows a parsed feed to the short list one user sees, then copies each chosen message into a
 * self-contained entry with its text in a single language. Select does this in a fixed order:
 * filter (with Matches for the audience), sort, cut, copy. UnreadCount works on that result, so it
 * counts within the cut list and not over the whole feed. The language codes that LanguageFrom
 * yields are the ones Matches, Select and Label compare against.
 */
#include "core/MessageChoice.h"

#include <algorithm>

#include "core/UpdateModel.h"

namespace Core::MessagesModel {

namespace {

constexpr size_t kMaxShown = 5;

template <typename T> bool Holds(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool Matches(const Message& message, const Context& context)
{
    // Conditions are joined by "and", and an empty one restricts nothing.
    if (!message.archicad.empty() && !Holds(message.archicad, context.archicad))
        return false;
    if (!message.os.empty() && !Holds(message.os, context.os))
        return false;
    if (!message.versionMin.empty() && UpdateModel::Compare(context.version, message.versionMin) < 0)
        return false;
    // The upper bound is exclusive: a version equal to versionMin matches, one equal to
    // versionBelow does not.
    if (!message.versionBelow.empty() && UpdateModel::Compare(context.version, message.versionBelow) >= 0)
        return false;
    if (!message.languages.empty() && !Holds(message.languages, context.language))
        return false;
    return true;
}

std::vector<Shown> Select(const Feed& feed, const Context& context, const State& state)
{
    // Points into `feed`, so sorting moves no message; the entries copied out below do not depend
    // on it.
    std::vector<const Message*> chosen;
    for (const Message& message : feed.messages) {
        if (message.from <= context.now && context.now <= message.until && Matches(message, context) &&
            state.dismissed.count(message.id) == 0 && (message.type != kOffer || state.showOffers))
            chosen.push_back(&message);
    }
    std::sort(chosen.begin(), chosen.end(), [](const Message* a, const Message* b) {
        if (a->important != b->important)
            return a->important;
        if (a->from != b->from)
            return a->from > b->from;
        // std::sort is not stable; the id makes the order of equal messages repeatable.
        return a->id < b->id;
    });
    // Cutting after the sort drops the lowest ranked.
    if (chosen.size() > kMaxShown)
        chosen.resize(kMaxShown);
    std::vector<Shown> shown;
    for (const Message* message : chosen) {
        Shown entry;
        entry.id = message->id;
        entry.type = message->type;
        entry.important = message->important;
        entry.date = message->fromDate;
        entry.language = message->texts.count(context.language) ? context.language : "ro";
        const auto text = message->texts.find(entry.language);
        if (text != message->texts.end())
            entry.text = text->second;
        entry.link = message->link;
        entry.unread = state.read.count(message->id) == 0;
        shown.push_back(std::move(entry));
    }
    return shown;
}

int UnreadCount(const std::vector<Shown>& shown)
{
    return static_cast<int>(std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.unread; }));
}

std::string Label(Type type, const std::string& language)
{
    static constexpr const char* kCaptions[5][3] = {
        {"Noutate", "Hír", "News"},
        {"Curs", "Tanfolyam", "Course"},
        {"Mentenanță", "Karbantartás", "Maintenance"},
        {"Versiune nouă", "Új verzió", "New version"},
        {"Ofertă", "Ajánlat", "Offer"},
    };
    const int column = language == "hu" ? 1 : language == "en" ? 2 : 0;
    // A value outside the enum gets the first row instead of reading past the table.
    const int row = type >= kNews && type <= kOffer ? type : kNews;
    return kCaptions[row][column];
}

std::string LanguageFrom(const std::string& hostCode, const std::vector<std::string>& systemLanguages)
{
    if (hostCode == "HUN")
        return "hu";
    for (const std::string& entry : systemLanguages) {
        // "hu-HU" and "hu_HU" both give "hu"; without a separator the whole entry is the code.
        std::string code = entry.substr(0, entry.find_first_of("-_"));
        for (char& c : code)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (IsKnownLanguage(code))
            return code;
    }
    return "ro";
}

}  // namespace Core::MessagesModel
