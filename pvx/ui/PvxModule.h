#pragma once
// Pavox's module: how the tool plugs into the frame. Its GetModule is declared
// with the registry in shell/Module.h.
#include "shell/Module.h"
