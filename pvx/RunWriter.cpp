/*
 * Reads a run's formatting and builds the text content that goes into runs. ValueContent and
 * NormalizedValue walk a value by the same rules, one producing markup and the other plain text,
 * so a change to the characters one of them drops or converts must be made in both.
 */
#include "pvx/RunWriter.h"

#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

std::string RunProperties(const Scan& scan, size_t run)
{
    const size_t close = scan.match[run];
    for (size_t i = run + 1; i < close && i < scan.tokens.size(); ++i) {
        const Token& t = scan.tokens[i];
        if (t.kind == Token::Text)
            continue;
        if (!scan.IsElement(i, "w:rPr"))
            return "";
        // A self-closing element has no partner token, so it ends where it starts; an open one is
        // copied up to its closing tag.
        const size_t last = t.kind == Token::Open ? scan.match[i] : i;
        return scan.text.substr(t.start, scan.tokens[last].end - t.start);
    }
    return "";
}

std::string TextElement(const std::string& escaped) { return "<w:t xml:space=\"preserve\">" + escaped + "</w:t>"; }

// Masking the last bit makes BE and BF both compare as BE, so one test covers the two characters.
bool IsNonCharacterAt(const std::string& text, size_t position)
{
    // EF BF BE and EF BF BF.
    return position + 2 < text.size() && static_cast<unsigned char>(text[position]) == 0xEF &&
           static_cast<unsigned char>(text[position + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[position + 2]) & 0xFE) == 0xBE;
}

std::string NormalizedValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (IsNonCharacterAt(value, i)) {
            // Together with the loop's own step this skips all three bytes.
            i += 2;
        } else if (c == '\r') {
            out += '\n';
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else if (c == '\t' || c == '\n' || static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out;
}

std::string ValueContent(const std::string& value)
{
    std::string out;
    std::string segment;
    // Must run before each tab or break is written, or the text collected so far would land behind
    // it.
    const auto flush = [&] {
        if (segment.empty())
            return;
        out += TextElement(TextEscape(segment));
        segment.clear();
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (IsNonCharacterAt(value, i)) {
            i += 2;
        } else if (c == '\t') {
            flush();
            out += "<w:tab/>";
        } else if (c == '\r' || c == '\n') {
            flush();
            out += "<w:br/>";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            segment += c;
        }
    }
    flush();
    // A value with nothing to show still yields one empty text element.
    return out.empty() ? TextElement("") : out;
}

}  // namespace Pvx::DocxXml
