#pragma once
// The stand-in build's <CoreFoundation/CoreFoundation.h>: the CF stand-ins.
#include "macos/CFBase.h"
#include "macos/CFBundle.h"
#include "macos/CFData.h"
#include "macos/CFDictionary.h"
#include "macos/CFLocale.h"
#include "macos/CFNumber.h"
#include "macos/CFPreferences.h"
#include "macos/CFPreferredLanguages.h"
#include "macos/CFPropertyList.h"
