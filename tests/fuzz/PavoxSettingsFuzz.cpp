// Pavox's settings file, read as the tool reads it: through the suite's file
// reader (any size it allows, any nesting). What is read must write and read
// back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "core/Settings.h"
#include "pvx/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kxvfuzz::MemoryFile file(data, size);
    std::string text;
    if (!Core::Settings::ReadText(file.Path(), text))
        return 0;
    Pvx::Settings settings;
    if (settings.FromJson(text)) {
        Pvx::Settings again;
        if (!again.FromJson(settings.ToJson()))
            __builtin_trap();
    }
    return 0;
}
