#pragma once
// What the Pavox page remembers across page rebuilds and across the projects
// opened while the add-on is loaded. One object for the module; main thread.
// Kept by pvx/ui/PvxModule.cpp.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "gs/UniString.h"
#include "pvx/ProjectInfoSync.h"
#include "pvx/WorkbookState.h"

namespace Pvx {

class PvxPage;

// One finished Generate or Re-sync batch.
struct BatchRecord {
    bool valid = false;
    std::int64_t time = 0;  // Unix seconds when it ended
    GS::UniString path;     // the folder of the documents and the report
    bool resynced = false;  // a Re-sync; else a Generate
    int made = 0;
    int upToDate = 0;
    int skipped = 0;
    int failed = 0;
    int attention = 0;
    GS::UniString report;  // the report file; may be empty
};

struct PageState {
    bool projectOpen = true;
    int column = kNoColumn;  // chosen by hand for the project `columnKey` names
    GS::UniString columnKey;
    std::set<std::string> syncedKeys;  // synced since the add-on was loaded (UTF-8)
    SyncResult lastSync;
    GS::UniString lastSyncKey;
    BatchRecord lastBatch;  // of a project without a key, since it was opened
    bool busy = false;      // a command runs
};

PageState& State();
void SetPage(PvxPage* page);
// Clears the registration only when `page` is the registered one.
void ForgetPage(PvxPage* page);
PvxPage* CurrentPage();
// Runs a page command with the registered page; nothing without one.
void RunCommand(const std::function<void(PvxPage&)>& command);

}  // namespace Pvx
