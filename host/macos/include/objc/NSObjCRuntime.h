#pragma once
// The stand-in build's <objc/NSObjCRuntime.h>: the integer types of messages
// (64-bit, as on every Mac the suite runs on). Neither <objc/runtime.h> nor
// <objc/message.h> brings it in, on a Mac or here.
typedef long NSInteger;
typedef unsigned long NSUInteger;
