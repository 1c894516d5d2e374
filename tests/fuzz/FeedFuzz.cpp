// The notification feed's readers of outside bytes: the signed envelope (with
// a verifier that accepts, so the document inside is read too), the feed
// document, the choice of messages shown, and the read and dismissed state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageChoice.h"
#include "core/MessageFeed.h"
#include "core/MessageState.h"
#include "core/MessageText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    using namespace Core::MessagesModel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<SigningKey> keys{{"feed-2026", "BAAAAA=="}};
    const Verifier accept = [](const std::string&, const std::string&, const std::string&) { return true; };
    Feed feed;
    std::string keyId;
    (void)OpenSigned(text, keys, accept, 0, feed, keyId);
    std::string reason;
    if (Parse(text, feed, reason)) {
        Context context;
        context.now = 1800000000;
        context.archicad = 30;
        context.os = "15.1";
        context.version = "1.2.0.0";
        context.language = "en";
        for (const Shown& shown : Select(feed, context, State()))
            (void)LinkAllowed(shown.link);
    }
    (void)Clean(text, true);
    State state;
    if (StateFromJson(text, state)) {
        Prune(state, 1800000000);
        State again;
        if (!StateFromJson(StateToJson(state), again))
            __builtin_trap();
    }
    return 0;
}
