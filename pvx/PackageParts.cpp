// Text edits of the package parts around the document text: story parts
// named in [Content_Types].xml, custom document properties, content-type
// overrides and package relationships. Each edit inserts or replaces one
// element and leaves every other byte as it was.
#include <climits>

#include "pvx/DocxXml.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

namespace {

// These strings must match the namespace names in the parts byte for byte, since they are both
// written into new markup and searched for as plain text.
constexpr std::string_view kCustomNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr std::string_view kValueTypesNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr std::string_view kFormatId = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// A content type is matched by its ending alone, so one entry serves whatever vendor prefix stands
// before it. The flag sends the part to the main list or to the other one.
struct StorySuffix {
    std::string_view suffix;
    bool main;
};

constexpr StorySuffix kStorySuffixes[] = {
    {"wordprocessingml.document.main+xml", true}, {"wordprocessingml.template.main+xml", true},
    {"document.macroEnabled.main+xml", true},     {"template.macroEnabledTemplate.main+xml", true},
    {"wordprocessingml.header+xml", false},       {"wordprocessingml.footer+xml", false},
    {"wordprocessingml.footnotes+xml", false},    {"wordprocessingml.endnotes+xml", false},
};

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The root gets a separate closing tag even though it is empty, because SetCustomProperties
// inserts new elements in front of "</Properties>".
std::string NewCustomPart()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties xmlns=\"";
    text += kCustomNamespace;
    text += "\" xmlns:vt=\"";
    text += kValueTypesNamespace;
    text += "\"></Properties>";
    return text;
}

// As atoi reads it: optional blanks and sign, then the leading digits.
long long PidValue(const std::string& text)
{
    size_t p = 0;
    while (p < text.size() && (IsXmlBlank(text[p]) || text[p] == '\v' || text[p] == '\f'))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    long long value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        // Digits stop counting once the value reaches INT_MAX, so a long run of them cannot
        // overflow: "99999999999" stands at 9999999999 after ten digits, skips the eleventh and is
        // cut to 2147483647 below.
        if (value < INT_MAX)
            value = value * 10 + (text[p] - '0');
    }
    if (value > INT_MAX)
        value = INT_MAX;
    return negative ? -value : value;
}

// The prefix bound to the value types namespace; declares "vt" when none is.
std::string ValueTypesPrefix(std::string& text)
{
    const std::string ns(kValueTypesNamespace);
    // The declaration is found by its quoted value, in either quote style, because the document
    // may bind any prefix to this namespace.
    size_t p = text.find("=\"" + ns + "\"");
    if (p == std::string::npos)
        p = text.find("='" + ns + "'");
    if (p == std::string::npos) {
        const size_t at = text.find("<Properties");
        if (at != std::string::npos)
            text.insert(at + 11, " xmlns:vt=\"" + ns + "\"");
        return "vt";
    }
    // The prefix lies between the nearest "xmlns:" before the value and the equals sign:
    // xmlns:vt="..." gives "vt".
    const size_t decl = text.rfind("xmlns:", p);
    if (decl == std::string::npos)
        return "vt";
    return text.substr(decl + 6, p - decl - 6);
}

// The story parts the content types name, main-document parts apart.
void StoryPartsOf(const std::string& contentTypes, std::vector<std::string>& main, std::vector<std::string>& other)
{
    const Scan scan(contentTypes, false);
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "Override"))
            continue;
        const std::string partName = scan.Attr(i, "PartName");
        // Part names here start with a slash, while the lists hold them without it:
        // "/word/document.xml" becomes "word/document.xml". A bare "/" names nothing and is
        // skipped.
        if (partName.size() <= 1 || partName[0] != '/')
            continue;
        const std::string contentType = scan.Attr(i, "ContentType");
        for (const StorySuffix& s : kStorySuffixes) {
            if (!EndsWith(contentType, s.suffix))
                continue;
            (s.main ? main : other).push_back(partName.substr(1));
            break;
        }
    }
}

}  // namespace

// Main document parts come first, then headers, footers and notes, each group in the order of its
// Override elements.
std::vector<std::string> StoryParts(const std::string& contentTypes)
{
    std::vector<std::string> main;
    std::vector<std::string> other;
    StoryPartsOf(contentTypes, main, other);
    main.insert(main.end(), other.begin(), other.end());
    return main;
}

// With several main parts the first Override wins; with none the result is empty, which callers
// must handle.
std::string MainStoryPart(const std::string& contentTypes)
{
    std::vector<std::string> main;
    std::vector<std::string> other;
    StoryPartsOf(contentTypes, main, other);
    return main.empty() ? std::string() : main.front();
}

// Malformed XML gives an empty map. When two properties share a name, the later one in the part
// wins.
std::map<std::string, std::string> ReadCustomProperties(const std::string& customXml)
{
    std::map<std::string, std::string> properties;
    const Scan scan(customXml, true);
    if (!scan.ok)
        return properties;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "property"))
            continue;
        std::string value;
        if (scan.tokens[i].kind == Token::Open) {
            // The value is the content of the first child element that has a start tag, whatever
            // its type; blanks between tags are passed over. A property without such a child is
            // still listed, with an empty value.
            for (size_t c = i + 1; c < scan.match[i]; ++c) {
                if (scan.tokens[c].kind != Token::Open)
                    continue;
                value = Unescape(scan.Content(c));
                break;
            }
        }
        properties[scan.Attr(i, "name")] = value;
    }
    return properties;
}

std::string SetCustomProperties(const std::string& customXml,
                                const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string text = customXml;
    // A part that cannot be edited is replaced by a fresh one, and whatever it held is dropped. A
    // self-closed root also ends up here, as it has no closing tag to insert before.
    if (text.empty() || !IsWellFormed(text) || text.find("</Properties>") == std::string::npos)
        text = NewCustomPart();
    // This may insert a declaration into the text, so it has to run before the first scan takes
    // offsets.
    const std::string prefix = ValueTypesPrefix(text);
    for (const auto& [name, value] : properties) {
        const std::string valueElement = "<" + prefix + ":lpwstr>" + TextEscape(value) + "</" + prefix + ":lpwstr>";
        // Each edit shifts the offsets behind it, so the text is scanned anew for every property.
        // The new scan also sees earlier additions: a name given twice is replaced the second
        // time, and new pids keep rising.
        const Scan scan(text, true);
        // Starting at 1 makes 2 the lowest pid handed out; with pids 2 and 5 present the next is
        // 6.
        long long maxPid = 1;
        size_t found = kNone;
        for (size_t i = 0; i < scan.tokens.size(); ++i) {
            if (!scan.IsElement(i, "property"))
                continue;
            maxPid = std::max(maxPid, PidValue(scan.Attr(i, "pid")));
            // The first property of that name is the one replaced, but the loop runs on because
            // maxPid needs every pid.
            if (found == kNone && scan.Attr(i, "name") == name)
                found = i;
        }
        if (found != kNone && (scan.tokens[found].kind == Token::Empty || scan.match[found] != kNone)) {
            const Token& t = scan.tokens[found];
            // The start tag is kept, so the property retains its pid and other attributes; only
            // its content is swapped, and a value of another type becomes lpwstr.
            std::string tag = text.substr(t.start, t.end - t.start);
            if (t.kind == Token::Empty)
                tag = tag.substr(0, tag.size() - 2) + ">";
            const size_t end = t.kind == Token::Empty ? t.end : scan.tokens[scan.match[found]].end;
            text.replace(t.start, end - t.start, tag + valueElement + "</property>");
            continue;
        }
        // The pid stays within int range; at the limit INT_MAX is used again rather than
        // overflowing.
        const long long pid = maxPid < INT_MAX ? maxPid + 1 : INT_MAX;
        const std::string property = "<property fmtid=\"" + std::string(kFormatId) + "\" pid=\"" + std::to_string(pid) +
                                     "\" name=\"" + AttrEscape(name) + "\">" + valueElement + "</property>";
        const size_t close = text.rfind("</Properties>");
        if (close != std::string::npos)
            text.insert(close, property);
    }
    return text;
}

// An existing override for the part is left alone even if its content type differs, so repeated
// calls add nothing. The name is compared exactly, leading slash included. Without a "</Types>"
// the text comes back unchanged.
std::string AddContentTypeOverride(const std::string& contentTypes, const std::string& partName,
                                   const std::string& contentType)
{
    const Scan scan(contentTypes, false);
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (scan.IsElement(i, "Override") && scan.Attr(i, "PartName") == partName)
            return contentTypes;
    }
    const size_t close = contentTypes.rfind("</Types>");
    if (close == std::string::npos)
        return contentTypes;
    std::string text = contentTypes;
    text.insert(close, "<Override PartName=\"" + AttrEscape(partName) + "\" ContentType=\"" + AttrEscape(contentType) +
                           "\"/>");
    return text;
}

// One relationship per type is enough here: if the type is present, its target stays and the new
// one is ignored. Without a closing tag nothing is added.
std::string AddRelationship(const std::string& rels, const std::string& type, const std::string& target)
{
    const Scan scan(rels, false);
    std::set<std::string> ids;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "Relationship"))
            continue;
        if (scan.Attr(i, "Type") == type)
            return rels;
        ids.insert(scan.Attr(i, "Id"));
    }
    const size_t close = rels.rfind("</Relationships>");
    if (close == std::string::npos)
        return rels;
    std::string id;
    // Takes the lowest free number, so rId1 and rId3 give rId2. The loop ends because the set of
    // used ids is finite.
    for (size_t n = 1;; ++n) {
        id = "rId" + std::to_string(n);
        if (!ids.count(id))
            break;
    }
    std::string text = rels;
    text.insert(close, "<Relationship Id=\"" + id + "\" Type=\"" + AttrEscape(type) + "\" Target=\"" +
                           AttrEscape(target) + "\"/>");
    return text;
}

}  // namespace Pvx::DocxXml
