#pragma once
// The stand-in build's <CommonCrypto/CommonDigest.h>.
#include "macos/CommonDigest.h"
