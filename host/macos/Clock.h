#pragma once
// Moved to seams/Clock.h; this alias goes once no branch includes it.
#include "seams/Clock.h"
namespace MacOS = Seams;
