#pragma once
// The one way the suite parses JSON from files and the network, but for
// Terrivo's settings file, which Terrivo reads with a small reader of its
// own (trv/Json.h) whose limits and number forms are that file's. Without
// recursion and with a nesting limit (a text of 200 000 "[" must not exhaust
// a thread's stack), refusing NUL bytes (which would otherwise end the text
// early and let the rest pass unread), and reading numbers outside the range
// of a double as null, so that a reader that wants a number sees the member
// as absent instead of the whole document failing.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <rapidjson/document.h>

namespace Core {

// Deeper than any document the suite reads.
constexpr unsigned kMaxJsonDepth = 64;

namespace JsonDetail {

inline bool IsNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the whole token is one number of the JSON grammar:
// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
inline bool IsJsonNumber(const std::string& token)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < n && IsDigit(token[i]))
            ++i;
        return i > start;
    };
    if (i < n && token[i] == '-')
        ++i;
    if (i < n && token[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && token[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// A copy of `text` with every number a double cannot hold replaced by null;
// false when arrays and objects nest deeper than kMaxJsonDepth. Strings are
// copied as they are; anything malformed is left for the parser to refuse.
inline bool Prepare(const std::string& text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    unsigned depth = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < n && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            j = j < n ? j + 1 : n;
            out.append(text, i, j - i);
            i = j;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t j = i + 1;
            while (j < n && IsNumberByte(text[j]))
                ++j;
            const std::string token = text.substr(i, j - i);
            // Only a well-formed number too large for a double becomes null;
            // a malformed one stays for the parser to refuse. Too small rounds
            // to zero, as in every JSON reader.
            bool huge = false;
            if (IsJsonNumber(token)) {
                errno = 0;
                const double value = std::strtod(token.c_str(), nullptr);
                huge = errno == ERANGE && (value > 1.0 || value < -1.0);
            }
            out += huge ? std::string("null") : token;
            i = j;
        } else {
            if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth)
                    return false;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            out += c;
            ++i;
        }
    }
    return true;
}

}  // namespace JsonDetail

// False when the text is no single well-formed JSON value, holds a NUL byte
// or nests arrays and objects deeper than kMaxJsonDepth. `extraFlags` adds
// reader flags (such as rapidjson::kParseValidateEncodingFlag).
template <unsigned extraFlags = 0> bool ParseJson(const std::string& text, rapidjson::Document& doc)
{
    doc.SetNull();
    std::string prepared;
    if (std::memchr(text.data(), '\0', text.size()) != nullptr || !JsonDetail::Prepare(text, prepared))
        return false;
    doc.Parse<rapidjson::kParseIterativeFlag | extraFlags>(prepared.data(), prepared.size());
    if (doc.HasParseError()) {
        doc.SetNull();
        return false;
    }
    return true;
}

}  // namespace Core
