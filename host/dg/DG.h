#pragma once
// The dialog manager, whole: panels, items, dialogs, alerts, drawing, the
// C-style calls. Host-side driving is in dg/DGHost.h.
#include "dg/DGAlerts.h"
#include "dg/DGCalls.h"
#include "dg/DGDialogs.h"
#include "dg/DGDrawing.h"
#include "dg/DGFileDialogs.h"
#include "dg/DGItems.h"
#include "dg/DGPanel.h"
#include "dg/DGTypes.h"
