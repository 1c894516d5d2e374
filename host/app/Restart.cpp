/*
 * Collects reset functions in a function-local list, built on first use so that other files'
 * static initialisers can register in whatever order they run.
 */
#include "app/Restart.h"

#include <vector>

namespace HostApp {
namespace {

std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

bool AtRestart(void (*reset)())
{
    Resets().push_back(reset);
    return true;
}

void Restart()
{
    for (void (*reset)() : Resets())
        reset();
}

}  // namespace HostApp
