#pragma once
// Word packages for the document package's tests: made from parts with
// /usr/bin/zip, read back with /usr/bin/unzip and checked with python-docx.
#include <map>
#include <string>

namespace kxvtest {

// Part name -> content.
using Parts = std::map<std::string, std::string>;

// A minimal package whose main part is `documentXml` (plus any extra parts).
Parts MinimalDocx(const std::string& documentXml, const Parts& extra = {});
// A minimal package whose sections may name the footer "rId9", which holds
// one paragraph of `footerText`.
Parts DocxWithFooter(const std::string& documentXml, const std::string& footerText);
// Zips the parts into `path`; false when zip fails.
bool MakeDocx(const std::string& path, const Parts& parts);
// The text of one part of a package; "" when it cannot be read.
std::string ReadPart(const std::string& docx, const std::string& part);

// What python-docx reads (paragraphs, cells, headers, footers, one per
// line). Returns false and sets `skip` when python-docx is missing.
bool PythonDocxText(const std::string& docx, std::string& text, bool& skip);
// What python-docx reads, or "(skipped)" without python-docx, or
// "(unreadable)".
std::string PythonText(const std::string& docx);
// Adds paragraphs before and after the content with python-docx.
bool PythonDocxEdit(const std::string& docx, bool& skip);

// Makes a folder read-only (permissions, and for the superuser the
// immutable flag) or writable again; false when that is not possible here.
bool SetReadOnlyFolder(const std::string& folder, bool readOnly);

// Changes the first occurrence of a text in one part of a package; false
// when the text is not there or the package can't be written.
bool ReplaceInPart(const std::string& package, const std::string& part, const std::string& from, const std::string& to);
// The part with the end of the first field bookmark's value cut, the
// bookmark keeping `kept` (as the part holds it), and `typed` written in a
// run of its own right after the bookmark's end, as a user edits a letter;
// "" when the part has no such bookmark.
std::string CutShort(const std::string& xml, const std::string& kept, const std::string& typed);
// Rewrites every record of `value` in the package's custom properties as
// earlier letters keep it: the digest and the length (`withLength`), or the
// digest alone, without what followed the value. Returns how many it
// rewrote; -1 when the package can't be read or written.
int AsEarlierRecords(const std::string& package, const std::string& value, bool withLength);
// Changes a text in the workbook's first sheet, as the user would in Excel.
bool ReplaceInWorkbook(const std::string& xlsx, const std::string& from, const std::string& to);

// Whole file content, byte for byte.
std::string FileBytes(const std::string& path);

}  // namespace kxvtest
