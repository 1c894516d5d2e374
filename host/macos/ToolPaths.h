#pragma once
// Moved to seams/ToolPaths.h; this alias goes once no branch includes it.
#include "seams/ToolPaths.h"
namespace MacOS = Seams;
