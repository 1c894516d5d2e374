#pragma once
// Pieces of WordprocessingML that filling and re-sync write into runs.
#include <cstddef>
#include <string>

namespace Pvx::DocxXml {

class Scan;

// The run's "w:rPr" element when it is the run's first child element, else "".
std::string RunProperties(const Scan& scan, size_t run);
// A text element that keeps its blanks, around already escaped text.
std::string TextElement(const std::string& escaped);
// The content of a run showing the value: text, tabs and line breaks;
// other control characters and the non-characters U+FFFE and U+FFFF, which
// no XML reader accepts, are dropped.
std::string ValueContent(const std::string& value);
// The text a reader sees in the run ValueContent writes: CR LF and lone CR
// become LF, and the characters ValueContent drops are gone.
std::string NormalizedValue(const std::string& value);
// True when the UTF-8 of U+FFFE or U+FFFF starts at `position`.
bool IsNonCharacterAt(const std::string& text, size_t position);

}  // namespace Pvx::DocxXml
