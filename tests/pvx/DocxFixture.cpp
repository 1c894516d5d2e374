/*
 * Builds small Word packages for the tests, alters them and reads them back, using zip, unzip and
 * Python scripts as separate programs. Parts go from a name-to-text map into a staging folder and
 * from there into an archive; reading and altering take the way back through a folder of their
 * own. The staging folders are temporary objects local to each call, so the functions share no
 * state. Failures come back as false, an empty string or a status, which leaves it to the calling
 * test to fail or skip.
 */
#include "DocxFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pvx/ProcessRunner.h"
#include "pvx/ValueDigest.h"
#include "support/TempDir.h"

namespace kxvtest {

namespace fs = std::filesystem;

// The three parts are the least the tests use: content types, the package's relationships and the
// main part.
Parts MinimalDocx(const std::string& documentXml, const Parts& extra)
{
    Parts parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", documentXml},
    };
    // Assignment lets an extra part replace a default of the same name, which DocxWithFooter
    // relies on for its content types; insert would keep the default.
    for (const auto& [name, text] : extra)
        parts[name] = text;
    return parts;
}

// The footer is tied in by a relationship from the main part and by its own content type. The text
// goes into the XML as it stands, so the caller has to escape characters such as an ampersand.
Parts DocxWithFooter(const std::string& documentXml, const std::string& footerText)
{
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return MinimalDocx(
        documentXml,
        {{"word/footer1.xml",
          "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:r>"
          "<w:t>" +
              footerText + "</w:t></w:r></w:p></w:ftr>"},
         {"word/_rels/document.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId9\" Type=\"" +
              r + "/footer\" Target=\"footer1.xml\"/></Relationships>"},
         {"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/></Types>"}});
}

// Writes each part to a staging folder and zips that folder from inside, so that entry names are
// relative to the package root.
bool MakeDocx(const std::string& path, const Parts& parts)
{
    TempDir staging;
    for (const auto& [name, text] : parts) {
        const fs::path file = fs::path(staging.Path()) / name;
        // Part names hold slashes, so word/document.xml needs its folder first.
        fs::create_directories(file.parent_path());
        if (!WriteFile(file.string(), text))
            return false;
    }
    // zip adds to an archive that exists already, which would leave old entries in the new
    // package.
    fs::remove(path);
    // zip runs inside the staging folder, where a relative target would point somewhere else; the
    // path is therefore made absolute first.
    return Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-r", "-q", fs::absolute(path).string(), "."},
                                   staging.Path()) == 0;
}

std::string ReadPart(const std::string& docx, const std::string& part)
{
    // Names like "[Content_Types].xml" are patterns to unzip: copy, unpack all.
    TempDir out;
    std::error_code ec;
    fs::copy_file(docx, out / "in.zip", ec);
    if (ec || Pvx::ProcessRunner::Run({"/usr/bin/unzip", "-qq", out / "in.zip", "-d", out / "x"}) != 0)
        return "";
    // FileBytes gives an empty string for a file it can't open, so a part the package lacks looks
    // the same as an empty one.
    return FileBytes(out / ("x/" + part));
}

namespace {

// Reports a missing interpreter with 77, the status that callers read as a reason to skip.
int RunPython(const std::string& script, const std::vector<std::string>& args)
{
    if (!fs::exists("/usr/bin/python3"))
        return 77;
    std::vector<std::string> argv{"/usr/bin/python3", std::string(KXV_TEST_DATA_DIR) + "/pvx/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    return Pvx::ProcessRunner::Run(argv);
}

}  // namespace

// The script leaves its text in a file, because only the exit status comes back from the process.
// `skip` is set on each call, while `text` keeps its old value unless the script succeeds.
bool PythonDocxText(const std::string& docx, std::string& text, bool& skip)
{
    TempDir out;
    const int status = RunPython("docx_text.py", {docx, out / "text.txt"});
    skip = status == 77;
    if (status != 0)
        return false;
    text = FileBytes(out / "text.txt");
    return true;
}

bool PythonDocxEdit(const std::string& docx, bool& skip)
{
    const int status = RunPython("docx_edit.py", {docx});
    skip = status == 77;
    return status == 0;
}

bool SetReadOnlyFolder(const std::string& folder, bool readOnly)
{
    // Root writes into any folder its mode forbids, so as root the folder is
    // made immutable too; an immutable folder's mode cannot change, so that
    // flag goes first when the folder is made writable again.
    const bool root = geteuid() == 0;
    const auto flag = [&folder](const char* change) {
        return Pvx::ProcessRunner::Run({"/usr/bin/chattr", change, folder}) == 0;
    };
    // Only root clearing the read-only state needs chattr here. A failure is remembered in ok, but
    // the mode is still set below.
    bool ok = !root || readOnly || flag("-i");
    std::error_code ec;
    // The mode is replaced as a whole: 0500 for read-only, 0700 for writable, with nothing for
    // group and others.
    fs::permissions(folder, readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
    ok = ok && !ec;
    if (root && readOnly)
        ok = ok && flag("+i");
    return ok;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// zip gets the package path unchanged while running in the staging folder, so the path has to be
// absolute. The text is matched against the raw XML, with its escapes.
bool ReplaceInPart(const std::string& package, const std::string& part, const std::string& from, const std::string& to)
{
    TempDir staging;
    if (Pvx::ProcessRunner::Run({"/usr/bin/unzip", "-qq", package, "-d", staging.Path()}) != 0)
        return false;
    const std::string file = staging / part;
    std::string text = FileBytes(file);
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    // Removed only once the text has been found, so a text or part that isn't there leaves the
    // package as it was.
    fs::remove(package);
    return WriteFile(file, text) &&
           Pvx::ProcessRunner::Run({"/usr/bin/zip", "-X", "-r", "-q", package, "."}, staging.Path()) == 0;
}

// With ACME in the bookmark, AC as `kept` and X as `typed`, the bookmark's run then reads AC and a
// new run after the bookmark's end reads X.
std::string CutShort(const std::string& xml, const std::string& kept, const std::string& typed)
{
    // Each search starts where the last one ended, and npos is handed down the chain, so the one
    // check of `end` covers them all.
    const size_t start = xml.find("<w:bookmarkStart ");
    const size_t text = start == std::string::npos ? start : xml.find("<w:t", start);
    const size_t from = text == std::string::npos ? text : xml.find('>', text) + 1;
    const size_t to = from == std::string::npos ? from : xml.find("</w:t>", from);
    const size_t end = to == std::string::npos ? to : xml.find("<w:bookmarkEnd ", to);
    if (end == std::string::npos)
        return "";
    // Steps over the two characters that close the bookmark's end element, so the new run lands
    // outside the bookmark.
    const size_t after = xml.find("/>", end) + 2;
    return xml.substr(0, from) + kept + xml.substr(to, after - to) + "<w:r><w:t xml:space=\"preserve\">" + typed +
           "</w:t></w:r>" + xml.substr(after);
}

int AsEarlierRecords(const std::string& package, const std::string& value, bool withLength)
{
    const std::string part = "docProps/custom.xml";
    // The blank after the record tells one that goes on with its follower from one that stops
    // after the value.
    const std::string record = Pvx::DocxXml::RecordOf(value) + ' ';
    const std::string earlier = withLength ? Pvx::DocxXml::RecordOf(value) : Pvx::DocxXml::DigestOf(value);
    constexpr size_t kFollowerDigits = 64;
    int rewritten = 0;
    // ReplaceInPart changes one occurrence and packs the archive anew, so the part is read again
    // for each pass. A rewritten record has lost the blank and the digits after it, and the search
    // moves on to the next.
    for (std::string text = ReadPart(package, part);; text = ReadPart(package, part)) {
        const size_t at = text.find(record);
        if (at == std::string::npos)
            return rewritten;
        if (!ReplaceInPart(package, part, text.substr(at, record.size() + kFollowerDigits), earlier))
            return -1;
        ++rewritten;
    }
}

// Only text held in the sheet's own XML can be changed this way; strings kept in the workbook's
// shared table are not in this part.
bool ReplaceInWorkbook(const std::string& xlsx, const std::string& from, const std::string& to)
{
    return ReplaceInPart(xlsx, "xl/worksheets/sheet1.xml", from, to);
}

std::string PythonText(const std::string& docx)
{
    std::string text;
    bool skip = false;
    if (!PythonDocxText(docx, text, skip))
        return skip ? "(skipped)" : "(unreadable)";
    return text;
}

}  // namespace kxvtest
