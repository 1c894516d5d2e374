#pragma once
// Lumeno's module: how the tool plugs into the frame.
#include "shell/Module.h"

namespace Lmn {

Shell::Module* GetModule();

}  // namespace Lmn
