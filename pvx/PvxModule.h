#pragma once
// Pavox's module: how the tool plugs into the frame.
#include "shell/Module.h"

namespace Pvx {

Shell::Module* GetModule();

}  // namespace Pvx
