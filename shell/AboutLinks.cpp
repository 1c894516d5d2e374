/*
 * Holds one replaceable set of About values; kDefaults must stay above gValues, which is copied
 * from it at start-up, and Current() returns a reference that sees later replacements.
 */
#include "shell/AboutLinks.h"

namespace Shell::AboutLinks {

namespace {

const Values kDefaults{
    "https://www.kestrix.com/vantor",
    "www.kestrix.com",
    "support@kestrix.com",
    "\xC2\xA9 2026 KESTRIX. All rights reserved.",
};

// Replaced only through TestHooks::Set.
Values gValues = kDefaults;

}  // namespace

const Values& Current() { return gValues; }

namespace TestHooks {
void Set(const Values& values) { gValues = values; }
void Reset() { gValues = kDefaults; }
}  // namespace TestHooks

}  // namespace Shell::AboutLinks
