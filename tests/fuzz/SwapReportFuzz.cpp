// The line the swap script leaves for the next start, as given and as the
// updater reads it from its file: a bounded first line, and quoted for the
// log without a line break.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "core/EventLog.h"
#include "core/UpdaterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Core::Updater::Detail;
    (void)ParseSwap(std::string(reinterpret_cast<const char*>(data), size));
    const kxvfuzz::MemoryFile file(data, size);
    const std::string line = ReadLine(file.Path());
    if (line.size() > kLineBytes || Core::LogQuote(line).find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    (void)ParseSwap(line);
    return 0;
}
