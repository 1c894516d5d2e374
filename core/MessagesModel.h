#pragma once
// The notification feed's model: envelope and document, texts and links,
// the choice of messages, and the read and dismissed state.
#include "core/MessageChoice.h"
#include "core/MessageFeed.h"
#include "core/MessageState.h"
#include "core/MessageText.h"
