#pragma once
// The document engine's own XML tokenizer. Word parts are edited as text:
// every edit is a byte splice at token boundaries, so bytes that are not
// edited are written back exactly as read. No document tree is built.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Utf8.h"
#include "pvx/DocxXml.h"

namespace Pvx::DocxXml {

inline constexpr size_t kNone = static_cast<size_t>(-1);

// One lexical unit: [start, end) in the scanned text; for tags the element
// name, prefix included, is [nameStart, nameEnd).
struct Token {
    enum Kind : unsigned char { Text = 0, Open = 1, Close = 2, Empty = 3, Other = 4 };
    Kind kind = Text;
    size_t start = 0;
    size_t end = 0;
    size_t nameStart = 0;
    size_t nameEnd = 0;
};

// Tokens of one text. Refers to the caller's text, which must outlive the
// scan and stay unchanged. `match` and `parent` hold kNone unless the scan
// was made with pairing and `ok` is true.
class Scan {
public:
    Scan(const std::string& text, bool pair);

    // The attribute's unescaped value; "" when absent or empty.
    std::string Attr(size_t token, std::string_view name) const;

    std::string_view Name(size_t token) const;
    // Token is an Open or Empty tag with exactly this name.
    bool IsElement(size_t token, std::string_view name) const;
    // The raw bytes between an Open token and its Close (paired scans only).
    std::string_view Content(size_t token) const;
    // Index after the element that starts at `token` (after its Close for Open).
    size_t After(size_t token) const;

    const std::string& text;
    std::vector<Token> tokens;
    std::vector<size_t> match;
    std::vector<size_t> parent;
    bool ok = false;

private:
    bool Tokenize();
    bool Pair();
};

// Code point of the UTF-8 sequence at `position`; a malformed or cut byte
// counts as one code point of its own value.
unsigned DecodeUtf8(std::string_view text, size_t position, size_t& length);

// Number of code points: bytes that are not UTF-8 continuation bytes.
size_t CodePoints(std::string_view text);

// Appends the code point as UTF-8.
using Core::AppendUtf8;

inline bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace Pvx::DocxXml
