#pragma once
// The stand-in build's <objc/runtime.h>: classes and selectors.
#include "macos/ObjcRuntime.h"
