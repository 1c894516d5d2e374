#pragma once
// Floor plans of many elements for Lumeno's benchmarks, and the run's frame:
// a temporary home folder and the machine's load beside every figure.
#include <vector>

#include "api/ACAPinc.h"

namespace lmnbench {

// The stories the plans go on: story 0 holds 10 000 elements, story 1 100 000.
Int16 StoryFor(int elements);
// Seeds both plans once (rooms of walls, doors, furniture, texts, zones and
// fills with outlines, drafting and MEP elements), each element listed in its
// story's floor plan; gives the elements of the plan of that size in creation
// order (the bottom of the draw order first within a level).
const std::vector<API_Guid>& Plan(int elements);
// Makes the floor plan of the story of that size the current view.
void ShowPlan(int elements);
// Every k-th of the plan's elements from `first` on, k elements at most.
std::vector<API_Guid> Spread(const std::vector<API_Guid>& plan, int count, int first);
// The one-minute load average.
double LoadAverage();
// Runs the registered benchmarks with HOME in a fresh temporary folder.
int RunInTemporaryHome(int argc, char** argv);

}  // namespace lmnbench
