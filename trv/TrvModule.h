#pragma once
// Terrivo's module: how the tool plugs into the frame.
#include "shell/Module.h"

namespace Trv {

Shell::Module* GetModule();

}  // namespace Trv
