// Terrivo's JSON reader and its settings store.
#include <cstddef>
#include <cstdint>
#include <string>

#include "trv/Json.h"
#include "trv/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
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
