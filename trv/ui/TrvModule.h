#pragma once
// Terrivo's module: how the tool plugs into the frame (its GetModule is
// declared with the registry in shell/Module.h), its one settings record (read
// from "settings.json" on first use) and the single way the import dialog is
// started.
#include <string>

#include "shell/Module.h"
#include "trv/Store.h"

namespace Trv {

// The tool's settings, read from its file on the first call.
Store& GetStore();
// Writes the settings atomically; a failure goes to the event log only.
void SaveStore();
// Runs the import dialog modally, loading the file at `path` (UTF-8) at once
// unless it is empty; a request while the dialog runs is dropped.
void OpenDialog(const std::string& path);

class TrvPage;
// The live page registers itself, so that a dialog run can refresh it.
void SetPage(TrvPage* page);
void ForgetPage(TrvPage* page);

}  // namespace Trv
