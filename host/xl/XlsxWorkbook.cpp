/*
 * Turns a package's structure parts into a Workbook and supplies the string pool and part parser
 * this needs. ReadWorkbook follows relationships from the package root to the workbook part, then
 * from there to the sheets, shared strings and styles. ParsePart streams each part through an XML
 * parser into a small handler, which fills the Workbook or a local list. The order matters: sheet
 * entries carry only relationship ids, so they get part names once the workbook's own
 * relationships are read. A failure can leave the Workbook partly filled.
 */
#include "xl/XlsxWorkbook.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "xl/SpareBuffers.h"
#include "xl/XmlScan.h"

namespace Xlsx {

namespace {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // resolved zip entry name
};

// Relationship types are long URIs; comparing only the ending makes the namespace in front of it
// irrelevant.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Keeps the trailing slash, so a file name can be appended directly: "xl/workbook.xml" gives
// "xl/", and a name without a folder gives "".
std::string DirectoryOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// A relationship target relative to its source part's folder, or absolute
// from the package root, as a zip entry name.
std::string ResolveTarget(const std::string& baseDir, const std::string& target)
{
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : baseDir + target;
    std::vector<std::string> parts;
    size_t start = 0;
    // With "xl/" as base, "../docProps/app.xml" becomes the segments xl, .., docProps, app.xml and
    // resolves to "docProps/app.xml". A ".." with nothing left to remove is ignored, so the result
    // stays within the package root.
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const std::string& segment : parts)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

class RelsHandler : public XmlHandler {
public:
    RelsHandler(std::string baseDir, std::vector<Relationship>& rels) : baseDir_(std::move(baseDir)), rels_(rels) { }
    void Start(std::string_view name, const XmlAttributes& attrs) override
    {
        if (!NameIs(name, "Relationship"))
            return;
        const auto id = Attr(attrs, "Id");
        const auto target = Attr(attrs, "Target");
        // External targets are not zip entries. An absent TargetMode counts as internal.
        if (!id || !target || Attr(attrs, "TargetMode").value_or("") == "External")
            return;
        // Copies are needed because the attribute values are views into the parser's text, which
        // is reused after this call.
        rels_.push_back({std::string(*id), std::string(Attr(attrs, "Type").value_or("")),
                         ResolveTarget(baseDir_, std::string(*target))});
    }
    void End(std::string_view) override { }
    void Text(const char*, size_t) override { }

private:
    std::string baseDir_;
    std::vector<Relationship>& rels_;
};

// The relationships of `part`; a missing .rels part gives none.
bool ReadRels(const Archive& archive, const std::string& part, std::vector<Relationship>& rels, std::string& error)
{
    const std::string dir = DirectoryOf(part);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty part name stands for the
    // package itself and gives "_rels/.rels".
    const std::string relsPart = dir + "_rels/" + part.substr(dir.size()) + ".rels";
    if (!archive.Has(relsPart))
        return true;
    RelsHandler handler(dir, rels);
    return ParsePart(archive, relsPart, handler, error);
}

// A non-negative decimal number; 0 when the text is not one (or too large).
size_t ToNumber(std::string_view text)
{
    size_t value = 0;
    // Parsing stops at the first non-digit, so "12x" gives 12, while empty text or "-1" gives 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

class WorkbookHandler : public XmlHandler {
public:
    explicit WorkbookHandler(Workbook& workbook) : workbook_(workbook) { }
    void Start(std::string_view name, const XmlAttributes& attrs) override
    {
        if (NameIs(name, "workbook")) {
            sawWorkbook = true;
        } else if (NameIs(name, "workbookPr")) {
            // Extension blocks repeat workbookPr without the flag.
            if (const auto flag = Attr(attrs, "date1904"))
                workbook_.date1904 = *flag == "1" || *flag == "true";
        } else if (NameIs(name, "sheet")) {
            // Attributes are matched by local name, so r:id is found as "id"; sheetId is a
            // different name and does not match.
            sheets.emplace_back(Attr(attrs, "name").value_or(""), Attr(attrs, "id").value_or(""));
        }
    }
    void End(std::string_view) override { }
    void Text(const char*, size_t) override { }

    bool sawWorkbook = false;
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id

private:
    Workbook& workbook_;
};

class SharedStringsHandler : public XmlHandler {
public:
    SharedStringsHandler(StringPool& strings, size_t partSize) : strings_(strings), partSize_(partSize)
    {
        // Must be set during construction: the parser asks for it once, when it is created on this
        // handler.
        readsShortcuts_ = true;
    }

    // The usual item, <si><t>text</t></si>, the text without references or
    // CRs: read as its five events would read it.
    const char* Shortcut(const char* p, const char* end) override
    {
        // 16 is the 7 bytes of the opening tags plus the 9 of the closing ones, the length of an
        // item with empty text. Returning null hands the item to the ordinary events instead,
        // which also cope with formatted runs and phonetic text.
        if (end - p < 16 || std::memcmp(p, "<si><t>", 7) != 0 || phonetic_ != 0)
            return nullptr;
        const char* text = p + 7;
        const char* textEnd = PlainTextBefore(text, end, "</t></si>");
        if (textEnd == nullptr)
            return nullptr;
        text_.assign(text, static_cast<size_t>(textEnd - text));
        strings_.AddDecoded(text_);
        inItem_ = inText_ = false;
        return textEnd + 9;
    }

    // Only text inside a <t> of an item and outside <rPh> is collected. The text is cleared at
    // <si> rather than at <t>, so the runs of a formatted item join: "ab" and "cd" in two runs
    // give "abcd".
    void Start(std::string_view name, const XmlAttributes& attrs) override
    {
        if (NameIs(name, "si")) {
            inItem_ = true;
            text_.clear();
        } else if (NameIs(name, "rPh")) {
            ++phonetic_;
        } else if (NameIs(name, "t") && inItem_ && phonetic_ == 0) {
            inText_ = true;
        } else if (NameIs(name, "sst")) {
            // The count is only a hint for reserving; without a usable one the pool grows as items
            // arrive. A part of 1000 bytes is believed up to 200 items.
            const size_t count = ToNumber(Attr(attrs, "uniqueCount").value_or(""));
            // The texts take fewer bytes than the part that holds them, and
            // every item at least the five of "<si/>": a count beyond that is
            // a lie not worth reserving for.
            if (count > 0 && count < (size_t(1) << 24) && count <= partSize_ / 5)
                strings_.Reserve(count, partSize_);
        }
    }
    void End(std::string_view name) override
    {
        if (NameIs(name, "si")) {
            // Empty items are added too, because cells refer to strings by position and a skipped
            // one would shift all later indexes.
            strings_.AddDecoded(text_);
            inItem_ = false;
        } else if (NameIs(name, "rPh")) {
            --phonetic_;
        } else if (NameIs(name, "t")) {
            inText_ = false;
        }
    }
    // One text can arrive in several calls, split at the parser's piece boundaries or around
    // CDATA, so it is appended.
    void Text(const char* data, size_t length) override
    {
        if (inText_)
            text_.append(data, length);
    }

private:
    StringPool& strings_;
    size_t partSize_;
    std::string text_;
    bool inItem_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(Workbook& workbook) : workbook_(workbook) { }
    void Start(std::string_view name, const XmlAttributes& attrs) override
    {
        if (NameIs(name, "cellXfs")) {
            inCellXfs_ = true;
        } else if (NameIs(name, "xf") && inCellXfs_) {
            // A cell's format index is the position in this list, so an xf without numFmtId still
            // takes a slot, with id 0. The xf elements outside cellXfs must stay out, or they
            // would shift the positions.
            workbook_.cellFormatIds.push_back(static_cast<int>(ToNumber(Attr(attrs, "numFmtId").value_or(""))));
        } else if (NameIs(name, "numFmt")) {
            const auto id = Attr(attrs, "numFmtId");
            const auto code = Attr(attrs, "formatCode");
            if (id && code)
                workbook_.numberFormats[static_cast<int>(ToNumber(*id))] = std::string(*code);
        }
    }
    void End(std::string_view name) override
    {
        if (NameIs(name, "cellXfs"))
            inCellXfs_ = false;
    }
    void Text(const char*, size_t) override { }

private:
    Workbook& workbook_;
    bool inCellXfs_ = false;
};

using HostText::HexValue;

// The UTF-16 unit of an escape "_xHHHH_" at `pos`, or -1.
long EscapeAt(std::string_view text, size_t pos)
{
    // An escape is exactly 7 bytes: "_x000D_" gives 13. The length test comes first, so a position
    // at or near the end of the text simply yields -1.
    if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_')
        return -1;
    long unit = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i) {
        const int h = HexValue(text[i]);
        if (h < 0)
            return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

}  // namespace

void AppendDecodedEscapes(std::string_view text, std::string& out)
{
    // Looks for "_x" first, so that ordinary text is appended in one go. A "_x" that starts no
    // valid escape only costs the slower loop below, which copies it unchanged.
    bool escaped = false;
    for (const char *u = text.data(), *end = u + text.size();
         (u = static_cast<const char*>(std::memchr(u, '_', static_cast<size_t>(end - u)))) != nullptr; ++u) {
        if (u + 1 < end && u[1] == 'x') {
            escaped = true;
            break;
        }
    }
    if (!escaped) {
        out.append(text);
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        const long unit = EscapeAt(text, i);
        // Copies a single byte, so an escape starting right after a false start is still found.
        // Decoded output is not scanned again: "_x005F_x0041_" becomes the literal text "_x0041_".
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        i += 7;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // "_xD83D__xDE00_" joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the next
            // escape is no low surrogate, the position stays put and the loop handles it on its
            // own.
            const long low = EscapeAt(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 7;
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                AppendUtf8(out, 0xFFFD);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else if (unit != 0) {
            // A zero unit appends nothing, since a NUL would end the text early for readers of the
            // pool's C strings.
            AppendUtf8(out, static_cast<unsigned long>(unit));
        }
    }
}

void StringPool::TakeSpare()
{
    Spare::Take(bytes_);
    Spare::Take(offsets_);
}

// Pointers obtained from At must not be used after this.
void StringPool::GiveSpare()
{
    Spare::Give(bytes_);
    Spare::Give(offsets_);
}

void StringPool::AddDecoded(std::string_view text)
{
    // The offset is taken before the text is appended: adding "ab" and "c" records 0 and 3.
    // Appending may move the bytes, so pointers from At hold only until the next addition.
    offsets_.push_back(bytes_.size());
    AppendDecodedEscapes(text, bytes_);
    bytes_ += '\0';
}

bool ParsePart(const Archive& archive, const std::string& part, XmlHandler& handler, std::string& error)
{
    XmlStreamParser parser(handler);
    bool xmlOk = true;
    const bool read = archive.Stream(
        part,
        [&](const char* data, size_t size) {
            // Returning false stops the stream; the flag later tells an XML failure from an
            // archive one.
            xmlOk = parser.Feed(data, size, false);
            return xmlOk;
        },
        error);
    // The closing call detects a document that ends early, and UTF-16 text is parsed only here.
    if (read)
        xmlOk = parser.Feed(nullptr, 0, true);
    if (!xmlOk) {
        // Replaces anything the interrupted stream may have reported, so the XML error is what the
        // caller sees.
        error = part + ": " + parser.Error();
        return false;
    }
    return read;
}

bool ReadWorkbook(const Archive& archive, Workbook& workbook, std::string& error)
{
    std::vector<Relationship> packageRels;
    if (!ReadRels(archive, "", packageRels, error))
        return false;
    std::string workbookPart;
    for (const Relationship& rel : packageRels) {
        // With several matches the last one wins.
        if (EndsWith(rel.type, "/officeDocument"))
            workbookPart = rel.target;
    }
    if (workbookPart.empty())
        workbookPart = "xl/workbook.xml";
    if (!archive.Has(workbookPart)) {
        error = "no workbook part in the package";
        return false;
    }
    WorkbookHandler wbHandler(workbook);
    if (!ParsePart(archive, workbookPart, wbHandler, error))
        return false;
    // Any well-formed XML gets this far; the workbook element is what identifies the part.
    if (!wbHandler.sawWorkbook) {
        error = workbookPart + " is not a SpreadsheetML workbook";
        return false;
    }

    std::vector<Relationship> rels;
    if (!ReadRels(archive, workbookPart, rels, error))
        return false;
    std::string sharedStringsPart, stylesPart;
    for (const Relationship& rel : rels) {
        if (EndsWith(rel.type, "/sharedStrings"))
            sharedStringsPart = rel.target;
        else if (EndsWith(rel.type, "/styles"))
            stylesPart = rel.target;
    }
    // A sheet whose id has no relationship is kept with an empty part name, so the order and
    // number of sheets still match the workbook.
    for (const auto& [name, id] : wbHandler.sheets) {
        std::string part;
        for (const Relationship& rel : rels) {
            if (rel.id == id)
                part = rel.target;
        }
        workbook.sheets.push_back({name, part});
    }

    // Shared strings and styles are optional: a missing part leaves its tables empty and is no
    // error, but a damaged one fails the whole read.
    if (!sharedStringsPart.empty() && archive.Has(sharedStringsPart)) {
        workbook.sharedStrings.TakeSpare();
        SharedStringsHandler handler(workbook.sharedStrings, archive.Size(sharedStringsPart));
        if (!ParsePart(archive, sharedStringsPart, handler, error))
            return false;
    }
    if (!stylesPart.empty() && archive.Has(stylesPart)) {
        StylesHandler handler(workbook);
        if (!ParsePart(archive, stylesPart, handler, error))
            return false;
    }
    return true;
}

}  // namespace Xlsx
