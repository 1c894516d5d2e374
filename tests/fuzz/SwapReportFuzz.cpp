// The line the swap script leaves for the next start, as given and as the
// updater reads it from its file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "core/UpdaterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Core::Updater::Detail;
    (void)ParseSwap(std::string(reinterpret_cast<const char*>(data), size));
    const kxvfuzz::MemoryFile file(data, size);
    (void)ParseSwap(ReadLine(file.Path()));
    return 0;
}
