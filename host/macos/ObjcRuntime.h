#pragma once
// The application object runtime as far as add-ons use it to read and use the
// application's main menu: classes, selectors and messages. Objects answer
// "sharedApplication", "mainMenu", "numberOfItems", "itemAtIndex:",
// "submenu", "title", "UTF8String", "isEnabled" and
// "performActionForItemAtIndex:"; any other message answers nil.
// Callers cast objc_msgSend to the function type of the message, as on macOS.
// The add-on includes the runtime's headers by their own names, each of which
// declares only what its Mac counterpart does.
#include <objc/NSObjCRuntime.h>
#include <objc/message.h>
#include <objc/objc.h>
#include <objc/runtime.h>
