#include <gtest/gtest.h>

#include "trv/Json.h"
