/*
 * Builds small .xlsx files from strings: an .xlsx is a zip of XML parts that refer to one another
 * by name and relationship id. The builder's calls only collect sheets, strings, styles and raw
 * replacements. Write then has Parts generate the linking XML and passes the finished map to
 * WriteZip. Replacements go in last, so a test can swap or drop a generated part to get an unusual
 * or broken workbook.
 */
#include "WorkbookFixture.h"

#include <zip.h>

namespace kxvtest {

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r: prefix and as the stem of relationship types, as in kRel
// + "/worksheet".
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Goes through the input once, so the "&" of an entity it has just written is not escaped again:
// a<b becomes a&lt;b. Double quotes are covered because the results also go into attributes
// delimited by them.
std::string Escape(const std::string& text)
{
    std::string out;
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
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Turns a zero-based index into column letters. There is no zero digit, hence the c - 1 in each
// step. For index 27, c starts at 28: 27 % 26 = 1 gives "B", c becomes 1, which puts "A" in front,
// and the result is "AB". Index 25 gives "Z" and 26 gives "AA".
std::string ColumnName(size_t col)
{
    std::string name;
    for (size_t c = col + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

}  // namespace

// The rows go in as they are, without escaping, so a test can pass any cell markup it likes.
std::string SheetXml(const std::string& rowsXml)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" +
           kRel + "\"><sheetData>" + rowsXml + "</sheetData></worksheet>";
}

std::string GridSheetXml(const Grid& grid)
{
    std::string rows;
    for (size_t r = 0; r < grid.size(); ++r) {
        rows += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (size_t c = 0; c < grid[r].size(); ++c) {
            // Skipping a cell does not shift its neighbours, because each reference comes from the
            // grid position: {"a", "", "b"} gives A1 and C1.
            if (grid[r][c].empty())
                continue;
            // Inline strings need no shared-strings part, and xml:space keeps leading and trailing
            // spaces in the text.
            rows += "<c r=\"" + ColumnName(c) + std::to_string(r + 1) +
                    "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + Escape(grid[r][c]) + "</t></is></c>";
        }
        rows += "</row>";
    }
    return SheetXml(rows);
}

WorkbookBuilder& WorkbookBuilder::Sheet(const std::string& name, const std::string& xml)
{
    sheets_.emplace_back(name, xml);
    return *this;
}

WorkbookBuilder& WorkbookBuilder::SharedStrings(const std::string& sstXml)
{
    sst_ = sstXml;
    return *this;
}

// Each call builds the whole part anew, so the last call wins. A cell's s attribute is an index
// into xfIds: with {0, 14}, s="1" selects number format 14.
WorkbookBuilder& WorkbookBuilder::Styles(const std::map<int, std::string>& numFmts, const std::vector<int>& xfIds)
{
    styles_ = std::string("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + kMain + "\">";
    if (!numFmts.empty()) {
        styles_ += "<numFmts count=\"" + std::to_string(numFmts.size()) + "\">";
        for (const auto& [id, code] : numFmts)
            styles_ += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + Escape(code) + "\"/>";
        styles_ += "</numFmts>";
    }
    // cellStyleXfs must not be mistaken for the cell formats.
    styles_ += "<cellStyleXfs count=\"1\"><xf numFmtId=\"49\"/></cellStyleXfs>";
    styles_ += "<cellXfs count=\"" + std::to_string(xfIds.size()) + "\">";
    for (int id : xfIds)
        styles_ += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"><alignment/></xf>";
    styles_ += "</cellXfs></styleSheet>";
    return *this;
}

WorkbookBuilder& WorkbookBuilder::Date1904()
{
    date1904_ = true;
    return *this;
}

WorkbookBuilder& WorkbookBuilder::Part(const std::string& name, const std::string& content)
{
    overrides_[name] = content;
    return *this;
}

std::map<std::string, std::string> WorkbookBuilder::Parts() const
{
    std::map<std::string, std::string> parts;
    // Content types as Excel writes them, so other programs recognise the file.
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        ct +
        "sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"" +
        ct +
        "styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
        ct + "sharedStrings+xml\"/>";
    parts["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    std::string workbook =
        std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">";
    if (date1904_)
        workbook += "<workbookPr date1904=\"1\"/>";
    workbook += "<sheets>";
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The running number ties the parts together: the first sheet gets sheetId 1, relationship
    // rIdS1 and the file sheet1.xml. Relationship targets are relative to xl/, while the map keys
    // hold the full name within the zip.
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        workbook += "<sheet name=\"" + Escape(sheets_[i].first) + "\" sheetId=\"" + n + "\" r:id=\"rIdS" + n + "\"/>";
        rels += "<Relationship Id=\"rIdS" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n +
                ".xml\"/>";
        parts["xl/worksheets/sheet" + n + ".xml"] = sheets_[i].second;
    }
    workbook += "</sheets></workbook>";
    for (size_t i = 0; i < sheets_.size(); ++i) {
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) + ".xml\" ContentType=\"" + ct +
                 "worksheet+xml\"/>";
    }
    parts["[Content_Types].xml"] = types + "</Types>";
    // The part and its relationship are added together, so a workbook without shared strings has
    // neither. Styles below work the same way.
    if (!sst_.empty()) {
        rels += std::string("<Relationship Id=\"rIdSst\" Type=\"") + kRel +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] = sst_;
    }
    if (!styles_.empty()) {
        rels += std::string("<Relationship Id=\"rIdSt\" Type=\"") + kRel + "/styles\" Target=\"styles.xml\"/>";
        parts["xl/styles.xml"] = styles_;
    }
    rels += "</Relationships>";
    parts["xl/workbook.xml"] = workbook;
    parts["xl/_rels/workbook.xml.rels"] = rels;
    // Has to come after all generated parts, or these would overwrite the replacements. Removing a
    // part leaves the relationships and content types that mention it, which gives a workbook that
    // points to an absent part.
    for (const auto& [name, content] : overrides_) {
        if (content.empty())
            parts.erase(name);
        else
            parts[name] = content;
    }
    return parts;
}

bool WorkbookBuilder::Write(const std::string& path) const { return WriteZip(path, Parts()); }

bool WriteZip(const std::string& path, const std::map<std::string, std::string>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops what an existing file at this path held, so no old entries remain.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    for (const auto& [name, content] : entries) {
        // With 0 as the last argument libzip neither copies nor frees the buffer, and it reads the
        // data only at zip_close. The entries must therefore stay alive and unchanged until then;
        // in Write the temporary map lasts until the call returns.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // Once zip_file_add succeeds the archive owns the source; after a failure it still belongs
        // to this code and is freed here. zip_discard then drops the archive without writing it.
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The file is written at this point, so errors such as a full disk show up only in this
    // result.
    return zip_close(archive) == 0;
}

}  // namespace kxvtest
