#pragma once
// Runs a function on a thread with a small stack, as a host's secondary
// thread may have: a reader that recurses once per nesting level overflows
// it long before the main thread's 8 MiB would.
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace kxvtest {

constexpr std::size_t kSmallStack = 512 * 1024;

// False when no such thread could be started (the body did not run).
inline bool OnSmallStack(const std::function<void()>& body, std::size_t stackBytes = kSmallStack)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)) == 0;
    if (started)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return started;
}

}  // namespace kxvtest
