/*
 * Builds the names of field bookmarks and finds the highest numbers a part already uses.
 * MakeBookmarkName takes the cleaned field name while it fits, or else a shortened one from
 * HashedBookmarkBase, and adds the number. MaxId and MaxBookmarkSuffix read ids and name suffixes
 * back out of the XML and give -1 when they find none.
 */
#include "pvx/BookmarkNaming.h"

#include <cstdint>
#include <cstdio>

#include "pvx/DocxXml.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

namespace {

constexpr int kNumberLimit = 1073741823;
constexpr size_t kNameCodePoints = 40;

bool KeepsInBase(unsigned cp)
{
    if (cp >= '0' && cp <= '9')
        return true;
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'))
        return true;
    // The signs that lie among these letters, multiplication at 0x00D7 and division at 0x00F7, are
    // replaced like punctuation.
    if (cp >= 0x00C0 && cp <= 0x024F)
        return cp != 0x00D7 && cp != 0x00F7;
    if (cp >= 0x0370 && cp <= 0x03FF)
        return cp != 0x037E && cp != 0x0387;
    if (cp >= 0x0400 && cp <= 0x052F)
        return true;
    return cp >= 0x1E00 && cp <= 0x1EFF;
}

// Signed decimal after optional blanks, saturated at the number limit.
long long ReadNumber(const std::string& text, size_t p)
{
    while (p < text.size() && (IsXmlBlank(text[p]) || text[p] == '\v' || text[p] == '\f'))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    long long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Past the limit further digits are read over but not added, so the value stays below 11
        // billion and can't overflow.
        if (value <= kNumberLimit)
            value = value * 10 + (text[p] - '0');
        ++p;
    }
    return negative ? -value : value;
}

}  // namespace

// An underscore isn't kept itself, and a stretch of replaced characters gives just one, so the
// base never holds the "__" that sets off the number. "2. Preis (EUR)" becomes "F_2_Preis_EUR".
std::string SanitizeBookmarkBase(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    bool lastReplaced = false;
    for (size_t i = 0; i < name.size();) {
        size_t length = 0;
        const unsigned cp = DecodeUtf8(name, i, length);
        if (KeepsInBase(cp)) {
            out.append(name, i, length);
            lastReplaced = false;
        } else if (!out.empty() && !lastReplaced) {
            out += '_';
            lastReplaced = true;
        }
        i += length;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.empty())
        return "Field";
    if (out[0] >= '0' && out[0] <= '9')
        out.insert(0, "F_");
    return out;
}

std::string HashedBookmarkBase(const std::string& name, size_t budget)
{
    const std::string base = SanitizeBookmarkBase(name);
    // Five code points are set aside for the underscore and four hex digits: a budget of 37 keeps
    // 32 of the base.
    const size_t keep = budget > 5 ? budget - 5 : 0;
    size_t end = 0;
    for (size_t kept = 0; end < base.size() && kept < keep; ++kept) {
        size_t length = 0;
        DecodeUtf8(base, end, length);
        end += length;
    }
    // An FNV-1a hash over the name as given, not the base, so that names cleaned to the same base,
    // such as "A-B" and "A B", can still be told apart.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Folding the halves together leaves 16 bits, which always print as four digits.
    const unsigned fold = (h >> 16) ^ (h & 0xFFFF);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", fold);
    return base.substr(0, end) + "_" + hex;
}

std::string MakeBookmarkName(const std::string& name, int number, bool forceHash)
{
    const std::string suffix = "__" + std::to_string(number);
    // Number 7 gives the suffix "__7", which leaves 37 code points for the base.
    const size_t budget = kNameCodePoints > suffix.size() ? kNameCodePoints - suffix.size() : 0;
    if (!forceHash) {
        std::string base = SanitizeBookmarkBase(name);
        if (CodePoints(base) <= budget)
            return base + suffix;
    }
    return HashedBookmarkBase(name, budget) + suffix;
}

int MaxId(const std::string& xml)
{
    static constexpr std::string_view kAttr = "w:id=\"";
    long long best = -1;
    for (size_t at = xml.find(kAttr); at != std::string::npos; at = xml.find(kAttr, at + 1)) {
        // A blank must stand before the match, or a longer attribute name ending in w:id would
        // count too.
        if (at == 0 || !IsXmlBlank(xml[at - 1]))
            continue;
        const long long value = ReadNumber(xml, at + kAttr.size());
        if (value > best)
            best = value;
    }
    return static_cast<int>(best > kNumberLimit ? kNumberLimit : best);
}

int MaxBookmarkSuffix(const std::string& xml)
{
    // Most parts have no bookmark at all: they need no tokens.
    if (xml.find("w:bookmarkStart") == std::string::npos)
        return -1;
    const Scan scan(xml, false);
    long long best = -1;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "w:bookmarkStart"))
            continue;
        const std::string name = scan.Attr(i, "w:name");
        const size_t us = name.rfind("__");
        if (us == std::string::npos)
            continue;
        const size_t digits = name.size() - us - 2;
        // "Total__12" gives 12. More than nine digits are passed over, which also keeps the value
        // within an int.
        if (digits < 1 || digits > 9)
            continue;
        long long value = 0;
        bool allDigits = true;
        for (size_t k = us + 2; k < name.size(); ++k) {
            if (name[k] < '0' || name[k] > '9') {
                allDigits = false;
                break;
            }
            value = value * 10 + (name[k] - '0');
        }
        if (allDigits && value > best)
            best = value;
    }
    return static_cast<int>(best > kNumberLimit ? kNumberLimit : best);
}

}  // namespace Pvx::DocxXml
