#pragma once
// A feed message's texts and link, held to narrow rules because they come
// from the network: invisible and direction-changing characters are removed,
// sizes are counted in code points, and a link must be a plain https link to
// one of the maker's own sites. No state; safe on any thread.
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Core::MessagesModel {

// One language's text of a message.
struct Text {
    std::string title;   // one line, 1 to 70 code points
    std::string body;    // 0 to 400 code points, at most 4 line feeds
    std::string button;  // 1 to 24 code points when the message has a link, else empty
};

// The text without control characters, bidirectional controls, line and
// paragraph separators, surrogates and the byte-order mark; line feeds stay
// only with keepLineFeeds. Every other code point keeps its bytes.
std::string Clean(const std::string& text, bool keepLineFeeds);

// The number of code points of a UTF-8 text (bytes that are not 0x80..0xBF).
size_t CodePoints(const std::string& text);

// Reads one language's text object; the reason is empty on success. On a
// reason `out` may be partly filled and must be thrown away.
std::string ParseText(const rapidjson::Value& value, bool hasLink, Text& out);

// True when the link may be shown as a button and opened.
bool LinkAllowed(const std::string& link);

// The maker's web sites a link may point to, in lower case (build configuration).
const std::vector<std::string>& AllowedLinkHosts();

}  // namespace Core::MessagesModel
