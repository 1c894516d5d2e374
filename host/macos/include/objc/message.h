#pragma once
// The stand-in build's <objc/message.h>: objc_msgSend, declared as on arm64,
// without a type of its own: every call casts it to the function type of the
// message, and an uncast call does not compile.
#include <objc/objc.h>

extern "C" {

void objc_msgSend(void);
}
