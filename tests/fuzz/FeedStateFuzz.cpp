// The feed's read and dismissed state as the service reads it: from its file
// through the suite's file reader, then pruned, written and read back. The
// file is read whenever the suite's one JSON parse reads it as an object (a
// bad member is skipped, not the file), and never beyond that parse's bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "MemoryFile.h"
#include "core/JsonParse.h"
#include "core/MessageState.h"
#include "core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Core::MessagesModel;
    const kxvfuzz::MemoryFile file(data, size);
    std::string text;
    if (!Core::Settings::ReadText(file.Path(), text))
        return 0;
    State state;
    const bool read = StateFromJson(text, state);
    rapidjson::Document doc;
    const bool isObject =
        Core::ParseJson(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text, doc) && doc.IsObject();
    if (read != isObject)
        __builtin_trap();
    if (!read)
        return 0;
    constexpr int64_t kNow = 1800000000;
    Prune(state, kNow);
    for (const auto* times : {&state.read, &state.dismissed})
        for (const auto& [id, time] : *times)
            if (time > kNow)
                __builtin_trap();  // a mark from the future stays for good
    // What is written is read back whole.
    State again;
    if (!StateFromJson(StateToJson(state), again) || again.read != state.read || again.dismissed != state.dismissed ||
        again.showOffers != state.showOffers || again.offersAt != state.offersAt)
        __builtin_trap();
    return 0;
}
