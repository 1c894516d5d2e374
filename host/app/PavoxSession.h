#pragma once
// The session step that syncs the sample workbook shipped in the add-on's
// resources into the stand-in project's Project Info and prints the Session
// Report and Project Info before and after.
#include "app/Session.h"

namespace HostApp {

void RunPavoxSample(SessionContext& context);

}  // namespace HostApp
