#pragma once
// Moved to seams/Spawn.h; this alias goes once no branch includes it.
#include "seams/Spawn.h"
namespace MacOS = Seams;
