#pragma once
// The stand-in build's <objc/message.h>: objc_msgSend.
#include "macos/ObjcRuntime.h"
