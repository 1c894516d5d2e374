#pragma once
// The stand-in build's <objc/objc.h>: the runtime's basic types.
extern "C" {

typedef struct objc_object* id;
typedef struct objc_class* Class;
typedef struct objc_selector* SEL;
typedef signed char BOOL;
}
