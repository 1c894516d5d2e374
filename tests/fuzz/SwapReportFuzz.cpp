// The line the swap script leaves for the next start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/UpdaterFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)Core::Updater::Detail::ParseSwap(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
