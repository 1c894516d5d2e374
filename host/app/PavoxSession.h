#pragma once
// The session step that syncs the sample workbook shipped in the add-on's
// resources into the stand-in project's Project Info and prints the Session
// Report and Project Info before and after.
#include "app/Session.h"

namespace HostApp {

void RunPavoxSample(SessionContext& context);
// Opens the Pavox page from the suite's menu, chooses the sample workbook and
// syncs from the page; pictures of the palette before and after, light and dark.
void RunPavoxPage(SessionContext& context);

}  // namespace HostApp
