#pragma once
// The system's clocks as the add-on reads them: a steady clock for intervals
// and the wall clock (Unix seconds, local time zone). Tests move or freeze
// both so that time rules are checked without sleeping.
#include <chrono>
#include <ctime>

namespace Seams {

std::chrono::steady_clock::time_point SteadyNow();
std::time_t WallNow();

// Stops both clocks where they are; from then on only MoveClocks moves them.
void FreezeClocks();
void MoveClocks(std::chrono::nanoseconds by);
// Back to the real clocks with no offset.
void ResetClocks();

}  // namespace Seams
