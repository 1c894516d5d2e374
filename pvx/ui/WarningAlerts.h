#pragma once
// The Project Info sync's questions and notices as the host's warning alerts.
#include "pvx/ProjectInfoSync.h"

namespace Pvx {

SyncAlerts WarningAlerts();

}  // namespace Pvx
