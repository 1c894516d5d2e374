/*
 * Checks the texts and link of a network message before they can be shown. ParseText copies the
 * raw strings out of the JSON, passes them through Clean, and then measures the cleaned result
 * against the limits below; the first broken rule comes back as the reason. LinkAllowed is a
 * separate test with no shared state: characters, scheme, host, then each query name. The host
 * list is the one value kept between calls, built on first use.
 */
#include "core/MessageText.h"

#include <algorithm>
#include <array>

#include "core/Ascii.h"

namespace Core::MessagesModel {

namespace {

constexpr size_t kMaxTitle = 70;
constexpr size_t kMaxBody = 400;
constexpr size_t kMaxBodyLineFeeds = 4;
constexpr size_t kMaxButton = 24;
constexpr size_t kMaxLink = 300;

// Tab and carriage return are dropped whatever the flag says; the line feed is the one character
// it decides.
bool Removed(uint32_t c, bool keepLineFeeds)
{
    if (c == 0x0A)
        return !keepLineFeeds;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF;
}

// A percent sign is not in the accepted set, so an encoded spelling of a refused name, such as
// %75id, fails here too. An empty name passes.
bool QueryNameAllowed(const std::string& name)
{
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!ok)
            return false;
    }
    // Names that would tell the maker's site who the user is.
    return name != "uid" && name != "gsid" && name != "email" && name != "device";
}

// Splits a build-configuration list "a,b,c" into its names.
std::vector<std::string> SplitHosts(const std::string& list)
{
    std::vector<std::string> hosts;
    size_t start = 0;
    // With <= an empty list or a trailing comma gets one more pass, which adds nothing. Spaces are
    // not trimmed, so the list must be written without them.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            hosts.push_back(LowerAscii(list.substr(start, end - start)));
        start = end + 1;
    }
    return hosts;
}

}  // namespace

std::string Clean(const std::string& text, bool keepLineFeeds)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length. A stray continuation byte counts as one
        // character by itself, and the next line shortens a sequence cut off by the end of the
        // text, so no read passes the end.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, text.size() - i);
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. For E2 80 8E that gives 2, and the loop makes it 0x200E, which is removed.
        uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (!Removed(c, keepLineFeeds))
            out.append(text, i, length);
        i += length;
    }
    return out;
}

size_t CodePoints(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 || b > 0xBF;
    }));
}

std::string ParseText(const rapidjson::Value& value, bool hasLink, Text& out)
{
    if (!value.IsObject())
        return "no title";
    const auto title = value.FindMember("title");
    if (title == value.MemberEnd() || !title->value.IsString())
        return "no title";
    // The explicit length keeps text after an embedded zero byte, which Clean then takes out.
    const std::string rawTitle(title->value.GetString(), title->value.GetStringLength());
    out.title = Clean(rawTitle, false);
    const auto body = value.FindMember("body");
    if (body != value.MemberEnd()) {
        if (!body->value.IsString())
            return "body is not text";
        out.body = Clean(std::string(body->value.GetString(), body->value.GetStringLength()), true);
    }
    const auto button = value.FindMember("button");
    std::string rawButton;
    if (button != value.MemberEnd()) {
        if (!button->value.IsString())
            return "button is not text";
        rawButton.assign(button->value.GetString(), button->value.GetStringLength());
        out.button = Clean(rawButton, false);
    }
    // Tested on the raw strings, because Clean has already taken the line feeds out of title and
    // button.
    if (rawTitle.find('\n') != std::string::npos)
        return "line break in the title";
    if (rawButton.find('\n') != std::string::npos)
        return "line break in the button";
    // Counted after cleaning, so a title made up of removed characters has length 0 and is
    // refused.
    const size_t titleLength = CodePoints(out.title);
    if (titleLength == 0 || titleLength > kMaxTitle)
        return "title empty or over " + std::to_string(kMaxTitle) + " characters";
    if (CodePoints(out.body) > kMaxBody)
        return "body over " + std::to_string(kMaxBody) + " characters";
    if (static_cast<size_t>(std::count(out.body.begin(), out.body.end(), '\n')) > kMaxBodyLineFeeds)
        return "more than " + std::to_string(kMaxBodyLineFeeds) + " line breaks in the body";
    if (hasLink) {
        const size_t buttonLength = CodePoints(out.button);
        if (buttonLength < 1 || buttonLength > kMaxButton)
            return "a link needs a button text of 1-" + std::to_string(kMaxButton) + " characters";
    } else {
        out.button.clear();
    }
    return std::string();
}

bool LinkAllowed(const std::string& link)
{
    if (link.empty() || link.size() > kMaxLink)
        return false;
    for (char c : link) {
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // '~'.
        if (c < '!' || c > '~' || c == '\\')
            return false;
    }
    if (link.rfind("https://", 0) != 0)
        return false;
    // The host starts at offset 8, after the scheme, and runs to the first slash, question mark or
    // hash, or to the end. A port or user name stays part of it and has to match the list as well.
    const size_t hostEnd = std::min(link.find_first_of("/?#", 8), link.size());
    const std::string host = LowerAscii(link.substr(8, hostEnd - 8));
    const std::vector<std::string>& allowed = AllowedLinkHosts();
    if (std::find(allowed.begin(), allowed.end(), host) == allowed.end())
        return false;
    // The first question mark counts even when it follows a hash, so such text in a fragment is
    // checked like a query.
    const size_t question = link.find('?');
    if (question == std::string::npos)
        return true;
    const size_t queryEnd = std::min(link.find('#', question + 1), link.size());
    const std::string query = link.substr(question + 1, queryEnd - question - 1);
    size_t start = 0;
    while (true) {
        size_t end = query.find('&', start);
        const std::string part = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Lower case first, so ?a=1&UID=2 is refused at its second part. A part without '=' is
        // taken whole as the name.
        if (!QueryNameAllowed(LowerAscii(part.substr(0, part.find('=')))))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

const std::vector<std::string>& AllowedLinkHosts()
{
    static const std::vector<std::string> hosts = SplitHosts(KXV_FEED_LINK_HOSTS);
    return hosts;
}

}  // namespace Core::MessagesModel
