#pragma once
// The stand-in build's <objc/message.h>: objc_msgSend.
#include <objc/objc.h>

extern "C" {

id objc_msgSend(id self, SEL op, ...);
}
