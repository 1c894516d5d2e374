#pragma once
// The host's relocatable memory blocks ("handles"): a handle points at the
// block's master pointer, so code reads (*handle)[i].
#include "gs/GSTypes.h"

using GSSize = Int64;

constexpr GSFlags ALLOCATE_CLEAR = 0x0001;

// A block of nBytes, zero-filled with ALLOCATE_CLEAR; nullptr when the memory
// cannot be had (or a failure is injected for "BMAllocateHandle").
GSHandle BMAllocateHandle(GSSize nBytes, GSFlags flags, short actionCode);
// Releases the block and sets *handle to nullptr; a null handle is ignored.
void BMKillHandle(GSHandle* handle);
GSSize BMGetHandleSize(const GSHandle handle);
