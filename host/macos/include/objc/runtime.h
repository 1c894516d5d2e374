#pragma once
// The stand-in build's <objc/runtime.h>: classes and selectors.
#include <objc/objc.h>

extern "C" {

Class objc_getClass(const char* name);
SEL sel_registerName(const char* name);
}
