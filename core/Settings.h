#pragma once
// The suite's and the tools' folders and whole-file reads and atomic writes.
// Paths are UTF-8 byte strings. No state; callable from any thread.
#include <cstddef>
#include <string>

#include "core/ToolTable.h"

namespace Core::Settings {

// The suite's folder, created if missing; empty when there is no home folder
// or the path is not a folder afterwards.
std::string VantorFolder();
// The tool's folder beside the suite's, created if missing; empty like above.
std::string ToolFolder(ToolId tool);

// The largest file ReadText reads: far above any settings, state or cache
// file the suite writes, and small enough that a planted file costs little.
constexpr std::size_t kLargestText = 4194303;

// True when the file could be opened and read; `out` then holds its bytes.
// A missing file, anything but a regular file (a folder, a FIFO, a device), a
// file larger than kLargestText or a read error give false and leave `out` as
// it was. Never blocks on what it opens; never throws.
bool ReadText(const std::string& path, std::string& out);
// Writes a new temporary file of a unique name beside `path`, flushes it to
// disk and renames it over `path`. Readers see the old file or the whole new
// one, never part of it, also with several writers at once.
bool WriteTextAtomic(const std::string& path, const std::string& text);

}  // namespace Core::Settings
