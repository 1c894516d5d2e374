#pragma once
// The stand-in build's <Security/Security.h>.
#include "macos/Security.h"
