#pragma once
// The stand-in build's <objc/objc.h>: the runtime's basic types, as on arm64,
// where BOOL is bool.
extern "C" {

typedef struct objc_object* id;
typedef struct objc_class* Class;
typedef struct objc_selector* SEL;
typedef bool BOOL;
}

#define YES ((BOOL)1)
#define NO ((BOOL)0)
#ifndef nil
#define nil nullptr
#endif
#ifndef Nil
#define Nil nullptr
#endif
