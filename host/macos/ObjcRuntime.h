#pragma once
// The application object runtime as far as add-ons use it to read and use the
// application's main menu: classes, selectors and messages. Objects answer
// "sharedApplication", "mainMenu", "numberOfItems", "itemAtIndex:",
// "submenu", "title", "UTF8String", "isEnabled" and
// "performActionForItemAtIndex:"; any other message answers nil.
// Callers cast objc_msgSend to the function type of the message, as on macOS.
extern "C" {

typedef struct objc_object* id;
typedef struct objc_class* Class;
typedef struct objc_selector* SEL;
typedef signed char BOOL;
typedef long NSInteger;

Class objc_getClass(const char* name);
SEL sel_registerName(const char* name);
id objc_msgSend(id self, SEL op, ...);
}
