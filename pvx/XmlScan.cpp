/*
 * Cuts XML text into tokens that cover it from start to end without gaps, then optionally pairs
 * the tags with a stack. Tokens hold byte offsets only, so names and contents are views into the
 * caller's text. Tokenizing must succeed before pairing runs, and `ok` reports the outcome of
 * both. The lookups work on token indexes, and the ones that need a partner rely on `match`.
 * Escaping, unescaping and UTF-8 decoding stand apart and work on any text.
 */
#include "pvx/XmlScan.h"

#include <cstring>

#include "core/Ascii.h"
#include "core/Utf8.h"

namespace Pvx::DocxXml {

namespace {

bool EndsName(char c) { return IsXmlBlank(c) || c == '/' || c == '>'; }

// Position of `needle` at or after `from`, or npos.
size_t Find(const std::string& text, std::string_view needle, size_t from)
{
    return text.find(needle.data(), from, needle.size());
}

// `p` must not be past the end of the text: the subtraction is unsigned and would wrap to a huge
// length.
bool StartsWith(const std::string& text, size_t p, std::string_view prefix)
{
    return text.size() - p >= prefix.size() && std::memcmp(text.data() + p, prefix.data(), prefix.size()) == 0;
}

// Decodes the reference name between "&" and ";" into `out`; false when the
// name is not one this engine knows (the caller then copies it unchanged).
// Numeric references that are no Unicode scalar value are not decoded.
bool DecodeReference(std::string_view name, std::string& out)
{
    if (name == "lt") {
        out += '<';
        return true;
    }
    if (name == "gt") {
        out += '>';
        return true;
    }
    if (name == "amp") {
        out += '&';
        return true;
    }
    if (name == "quot") {
        out += '"';
        return true;
    }
    if (name == "apos") {
        out += '\'';
        return true;
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    unsigned long value = 0;
    if (name[1] == 'x' || name[1] == 'X') {
        if (name.size() < 3)
            return false;
        for (size_t i = 2; i < name.size(); ++i) {
            if (Core::HexValue(name[i]) < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(Core::HexValue(name[i]));
        }
    } else {
        // The digits build up the value from the left: "#233" gives 2, 23, then 233.
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(name[i] - '0');
        }
    }
    // At most 9 name bytes, so the value cannot overflow.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    Core::AppendUtf8(out, static_cast<uint32_t>(value));
    return true;
}

// One pass over the input, so the "&" of an entity just written is not escaped again. The reserved
// size is only a starting point, as entities make the text longer.
std::string Escape(std::string_view text, bool quote)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (quote)
                out += "&quot;";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

}  // namespace

// The two index tables get their size once the tokens are known, because Pair() writes to them by
// token index. They also match the tokens gathered before a failed tokenizing.
Scan::Scan(const std::string& source, bool pair) : text(source)
{
    ok = Tokenize();
    match.assign(tokens.size(), kNone);
    parent.assign(tokens.size(), kNone);
    if (ok && pair)
        ok = Pair();
}

// Each token starts where the one before it ended. An unclosed comment, tag or quote stops the
// scan with false and leaves the earlier tokens in place.
bool Scan::Tokenize()
{
    const size_t n = text.size();
    const char* data = text.data();
    size_t p = 0;
    while (p < n) {
        Token t;
        t.start = p;
        if (data[p] != '<') {
            const void* lt = std::memchr(data + p, '<', n - p);
            t.kind = Token::Text;
            t.end = lt ? static_cast<size_t>(static_cast<const char*>(lt) - data) : n;
            tokens.push_back(t);
            p = t.end;
            continue;
        }
        std::string_view closer;
        size_t searchFrom = 0;
        // The longer openers are tested before the plain "<!", which would match them too and end
        // a comment at its first ">". Each search starts behind the opener, so the dashes of
        // "<!-->" do not also serve as the closer.
        if (StartsWith(text, p, "<!--")) {
            closer = "-->";
            searchFrom = p + 4;
        } else if (StartsWith(text, p, "<![CDATA[")) {
            closer = "]]>";
            searchFrom = p + 9;
        } else if (StartsWith(text, p, "<?")) {
            closer = "?>";
            searchFrom = p + 2;
        } else if (StartsWith(text, p, "<!")) {
            closer = ">";
            searchFrom = p + 2;
        }
        if (!closer.empty()) {
            const size_t found = Find(text, closer, searchFrom);
            if (found == std::string::npos)
                return false;
            t.kind = Token::Other;
            t.end = found + closer.size();
            tokens.push_back(t);
            p = t.end;
            continue;
        }
        if (p + 1 >= n)
            return false;
        const bool endTag = data[p + 1] == '/';
        size_t q = p + (endTag ? 2 : 1);
        t.nameStart = q;
        while (q < n && !EndsName(data[q]))
            ++q;
        if (q >= n || q == t.nameStart)
            return false;
        t.nameEnd = q;
        // A ">" inside a quoted value does not end the tag: `<a b="1>2">` is one token. The other
        // kind of quote is ordinary text until the open one closes.
        char quote = 0;
        for (; q < n; ++q) {
            const char c = data[q];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (q >= n)
            return false;
        // `q` stands on the ">", so the byte before it tells "<b/>" from "<b>". The name of "<b/>"
        // is still just "b", since EndsName() stops at the slash.
        if (endTag)
            t.kind = Token::Close;
        else
            t.kind = data[q - 1] == '/' ? Token::Empty : Token::Open;
        t.end = q + 1;
        tokens.push_back(t);
        p = t.end;
    }
    return true;
}

// The stack holds the indexes of the elements still open. In "<a><b/></a>" tokens 0 and 2 match
// each other and token 1 has parent 0; token 1 keeps kNone in `match`, as an empty tag has no
// partner.
bool Scan::Pair()
{
    std::vector<size_t> stack;
    for (size_t i = 0; i < tokens.size(); ++i) {
        parent[i] = stack.empty() ? kNone : stack.back();
        const Token& t = tokens[i];
        if (t.kind == Token::Open) {
            stack.push_back(i);
        } else if (t.kind == Token::Close) {
            if (stack.empty())
                return false;
            const size_t open = stack.back();
            if (Name(open) != Name(i))
                return false;
            match[open] = i;
            match[i] = open;
            // At the top of the loop the closing tag was given its own element as parent. It gets
            // the element's parent instead, so both ends lie on the same level.
            parent[i] = parent[open];
            stack.pop_back();
        }
    }
    // Anything left on the stack is an element that was never closed.
    return stack.empty();
}

std::string_view Scan::Name(size_t token) const
{
    const Token& t = tokens[token];
    return std::string_view(text.data() + t.nameStart, t.nameEnd - t.nameStart);
}

bool Scan::IsElement(size_t token, std::string_view name) const
{
    const Token& t = tokens[token];
    return (t.kind == Token::Open || t.kind == Token::Empty) && Name(token) == name;
}

// The token must have a partner: with kNone in `match` the index would lie outside `tokens`.
std::string_view Scan::Content(size_t token) const
{
    const size_t from = tokens[token].end;
    return std::string_view(text).substr(from, tokens[match[token]].start - from);
}

// Tokens without a partner, such as text or empty tags, advance by one.
size_t Scan::After(size_t token) const
{
    if (tokens[token].kind == Token::Open && match[token] != kNone)
        return match[token] + 1;
    return token + 1;
}

// Searches the raw bytes of the tag for the name and checks what surrounds each hit. A hit that
// fails a check moves the search on by one byte.
std::string Scan::Attr(size_t token, std::string_view name) const
{
    if (name.empty())
        return "";
    const Token& t = tokens[token];
    const std::string_view tag(text.data() + t.start, t.end - t.start);
    size_t from = 0;
    while (true) {
        const size_t at = tag.find(name, from);
        if (at == std::string_view::npos)
            return "";
        from = at + 1;
        // A blank must come before the name, so asking for "id" does not stop at `w:id="3"`.
        if (at == 0 || !IsXmlBlank(tag[at - 1]))
            continue;
        size_t q = at + name.size();
        while (q < tag.size() && IsXmlBlank(tag[q]))
            ++q;
        if (q >= tag.size() || tag[q] != '=')
            continue;
        ++q;
        while (q < tag.size() && IsXmlBlank(tag[q]))
            ++q;
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
            continue;
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string_view::npos)
            continue;
        return Unescape(tag.substr(q + 1, close - q - 1));
    }
}

// Checks that each markup piece is closed and that the tags nest with equal names.
bool IsWellFormed(const std::string& text) { return Scan(text, true).ok; }

std::string Unescape(std::string_view text)
{
    size_t amp = text.find('&');
    if (amp == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    out.append(text.substr(0, amp));
    size_t i = amp;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        // Leaves at most 9 bytes for the name, enough for "#x10FFFF" with its 8. With no semicolon
        // that near, the "&" is plain text and the scan goes on behind it.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            ++i;
            continue;
        }
        // Decoded text is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
        if (!DecodeReference(text.substr(i + 1, semi - i - 1), out))
            out.append(text.substr(i, semi + 1 - i));
        i = semi + 1;
    }
    return out;
}

std::string TextEscape(std::string_view text) { return Escape(text, false); }

std::string AttrEscape(std::string_view text) { return Escape(text, true); }

// `position` must lie inside the text. The lead byte sets the length and gives its low bits, and
// each further byte adds six: C3 A9 is 3 << 6 | 0x29 = 0xE9. A sequence cut off by the end of the
// text falls through to the last return with length 1.
unsigned DecodeUtf8(std::string_view text, size_t position, size_t& length)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned b = byte(position);
    const size_t left = text.size() - position - 1;
    length = 1;
    if (b < 0x80)
        return b;
    if (b >= 0xC0 && b <= 0xDF && left >= 1) {
        length = 2;
        return ((b & 0x1F) << 6) | (byte(position + 1) & 0x3F);
    }
    if (b >= 0xE0 && b <= 0xEF && left >= 2) {
        length = 3;
        return ((b & 0x0F) << 12) | ((byte(position + 1) & 0x3F) << 6) | (byte(position + 2) & 0x3F);
    }
    if (b >= 0xF0 && b <= 0xF7 && left >= 3) {
        length = 4;
        return ((b & 0x07) << 18) | ((byte(position + 1) & 0x3F) << 12) | ((byte(position + 2) & 0x3F) << 6) |
               (byte(position + 3) & 0x3F);
    }
    return b;
}

size_t CodePoints(std::string_view text)
{
    size_t n = 0;
    for (char c : text) {
        // Continuation bytes have 10 as their top two bits, so the two bytes C3 A9 count once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

}  // namespace Pvx::DocxXml
