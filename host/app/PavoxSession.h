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
// On the open Pavox page: chooses a copy of the sample workbook and a letters
// folder, generates letters from the sample template through the Generate
// dialog, changes the workbook and re-syncs through the Re-sync dialog;
// pictures of both dialogs and of the page after each batch, light and dark.
void RunPavoxDocuments(SessionContext& context);

}  // namespace HostApp
