// Terrivo's JSON reader and its settings store, read as the tool reads its
// file: through the suite's file reader (any size it allows, any nesting).
#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "core/Settings.h"
#include "trv/Json.h"
#include "trv/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kxvfuzz::MemoryFile file(data, size);
    std::string text;
    if (!Core::Settings::ReadText(file.Path(), text))
        return 0;
    Trv::Json::Value value;
    (void)Trv::Json::Parse(text, value);
    Trv::Store store;
    if (Trv::StoreFromJson(text, store)) {
        // What was read must write and read back.
        Trv::Store again;
        if (!Trv::StoreFromJson(Trv::StoreToJson(store), again))
            __builtin_trap();
    }
    return 0;
}
