#pragma once
// Skribo's module: how the tool plugs into the frame.
#include "shell/Module.h"

namespace Skribo {

Shell::Module* GetModule();

}  // namespace Skribo
