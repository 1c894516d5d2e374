// Pavox's settings file: what is read must write and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pvx/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    Pvx::Settings settings;
    if (settings.FromJson(std::string(reinterpret_cast<const char*>(data), size))) {
        Pvx::Settings again;
        if (!again.FromJson(settings.ToJson()))
            __builtin_trap();
    }
    return 0;
}
