#pragma once
// How a background service (update check, download, installer, messages)
// tells the palette that its state changed: through the one function the
// start-up code set, none before it or after unload.
#include <functional>

namespace Core {

// Calls `onChange` when one is set.
inline void Notify(const std::function<void()>& onChange)
{
    if (onChange)
        onChange();
}

}  // namespace Core
