#pragma once
#include "gs/GSTypes.h"
