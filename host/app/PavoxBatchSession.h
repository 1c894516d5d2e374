#pragma once
// The session step that generates letters from the sample template for three
// projects of the sample workbook, changes a value in the workbook as a user
// would, re-syncs the letters and prints both report files.
#include "app/Session.h"

namespace HostApp {

void RunPavoxBatches(SessionContext& context);

}  // namespace HostApp
