/*
 * Builds an .xlsx workbook as XML strings and packs it with libzip. WorkbookPath keeps one file
 * per combination of its two flags: a first request has MakeParts produce a map from part name to
 * content, writes the archive and remembers the path, and later requests get that path back. Cells
 * refer to texts by index, so the shared string table is written after the sheets that add to it.
 * An exit handler removes the files.
 */
#include "BenchWorkbook.h"

#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace kxvbench {

namespace {

constexpr int kExtraRows = 100000;

// Turns a zero-based column index into spreadsheet letters. There is no zero digit, hence the c -
// 1 in both places: 0 gives A, 25 gives Z, 26 gives AA, and 502, the last project column with
// categories, gives SI.
std::string Column(int col)
{
    std::string name;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// Two thirds of the values are (unique) texts, one third numbers with a
// number or date format: a project database as people keep it.
std::map<std::string, std::string> MakeParts(bool extraSheet, bool categories)
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string sst, sheet;
    int strings = 0;
    // Appends a shared string and returns its index, which equals its position in sst. Equal texts
    // are not merged, so "Custom" gets a new entry on each row. The value goes in unescaped and
    // must hold no XML markup. Two calls in one expression may run in either order, since each
    // returns the index of its own entry.
    auto text = [&](const std::string& value) {
        sst += "<si><t>" + value + "</t></si>";
        return std::to_string(strings++);
    };
    sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\"><sheetData>";
    const int first = categories ? 2 : 0;  // the "Field Name" column
    sheet += "<row r=\"1\">";
    if (categories)
        sheet += "<c r=\"A1\" t=\"s\"><v>" + text("Custom") + "</v></c><c r=\"B1\" t=\"s\"><v>" + text("Category") +
                 "</v></c>";
    sheet += "<c r=\"" + Column(first) + "1\" t=\"s\"><v>" + text("Field Name") + "</v></c>";
    for (int p = 0; p < kProjects; ++p)
        sheet += "<c r=\"" + Column(first + p + 1) + "1\" t=\"s\"><v>" + text("Project " + std::to_string(p + 1)) +
                 "</v></c>";
    sheet += "</row>";
    for (int f = 0; f < kFields; ++f) {
        // Row 1 is the header, so field 0 sits on row 2 under the name "Field 1".
        const std::string r = std::to_string(f + 2);
        sheet += "<row r=\"" + r + "\">";
        if (categories)
            sheet += "<c r=\"A" + r + "\" t=\"s\"><v>" + text("Custom") + "</v></c><c r=\"B" + r + "\" t=\"s\"><v>" +
                     text("Group " + std::to_string(f % 5)) + "</v></c>";
        sheet += "<c r=\"" + Column(first) + r + "\" t=\"s\"><v>" + text("Field " + std::to_string(f + 1)) + "</v></c>";
        for (int p = 0; p < kProjects; ++p) {
            const std::string ref = Column(first + p + 1) + r;
            // Gives numbers to exactly a third of the cells. The style alternates by field: f = 1,
            // p = 2 writes 40015.25 with style 2, the date format. The texts count from zero, so
            // "Value of field 0 in project 1" stands under Field 1, Project 2.
            if ((f + p) % 3 == 0)
                sheet += "<c r=\"" + ref + "\" s=\"" + std::to_string(1 + f % 2) + "\"><v>" +
                         std::to_string(40000 + f * 13.25 + p) + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" +
                         text("Value of field " + std::to_string(f) + " in project " + std::to_string(p)) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    parts["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // This string and rels stay open here so that the extra sheet can add its entry; both get
    // their closing tags further down. The r:id of a sheet must match a Relationship Id in rels.
    std::string workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                           "\"><sheets><sheet name=\"Project Info\" sheetId=\"1\" r:id=\"rId1\"/>";
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rIdS\" Type=\"" +
        rel +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rIdT\" Type=\"" +
        rel + "/styles\" Target=\"styles.xml\"/>";
    if (extraSheet) {
        workbook += "<sheet name=\"Log\" sheetId=\"2\" r:id=\"rId2\"/>";
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>";
        // Added once and shared by all the rows, so this sheet is large in cells (100,000 rows of
        // 8) but adds a single string.
        const std::string category = text("Category");
        std::string log = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\"><sheetData>";
        for (int r = 1; r <= kExtraRows; ++r) {
            const std::string n = std::to_string(r);
            log += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + category + "</v></c>";
            for (int c = 1; c < 8; ++c)
                log += "<c r=\"" + Column(c) + n + "\" s=\"1\"><v>" + std::to_string(r * 0.5 + c) + "</v></c>";
            log += "</row>";
        }
        parts["xl/worksheets/sheet2.xml"] = log + "</sheetData></worksheet>";
    }
    parts["xl/workbook.xml"] = workbook + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    // Has to follow the last call of text, or the table and its count would miss entries that
    // cells refer to.
    parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\" uniqueCount=\"" +
                                    std::to_string(strings) + "\">" + sst + "</sst>";
    // The s attribute of a cell is a position in cellXfs: 0 is plain, 1 the custom format 164 and
    // 2 the built-in date format 14. Reordering the xf elements would change what the cells show.
    parts["xl/styles.xml"] =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns +
        "\"><numFmts count=\"1\">"
        "<numFmt numFmtId=\"164\" formatCode=\"#,##0.00 &quot;m&quot;\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    parts["xl/worksheets/sheet1.xml"] = sheet;
    return parts;
}

}  // namespace

std::string WorkbookPath(bool extraSheet, bool categories)
{
    static std::map<std::pair<bool, bool>, std::string> paths;
    const std::pair<bool, bool> key{extraSheet, categories};
    auto it = paths.find(key);
    if (it != paths.end())
        return it->second;
    // The process id and the flag suffixes give each variant and each running process a file of
    // its own.
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::string("kxv-bench-workbook-") + std::to_string(getpid()) +
                               (extraSheet ? "-extra" : "") + (categories ? "-categories" : "") + ".xlsx"))
                                 .string();
    // Must outlive zip_close: zip_source_buffer neither copies nor frees the content when its last
    // argument is 0, and libzip reads it when the archive is closed.
    const auto parts = MakeParts(extraSheet, categories);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : parts)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0), 0);
    zip_close(archive);
    // Registers the handler once, while the map is still empty. It reads the map at exit, so files
    // added later are removed too, and it runs before the map is destroyed because the map was
    // constructed before the registration.
    if (paths.empty())
        std::atexit([] {
            for (const auto& [flags, p] : paths)
                std::filesystem::remove(p);
        });
    return paths.emplace(key, path).first->second;
}

}  // namespace kxvbench
