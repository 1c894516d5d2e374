#pragma once
// The suite's tools in registry order, with their display and folder names.

namespace Core {

enum ToolId : int { Terrivo = 0, Lumeno = 1, Pavox = 2, Skribo = 3 };

constexpr int kToolCount = 4;

// An id outside 0..3 (negative ids too) names tool 0.
const char* ToolName(ToolId id);
const char* FolderName(ToolId id);

}  // namespace Core
