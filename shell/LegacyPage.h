#pragma once
// Shell::LegacyPage: the palette's still-installed page: the standalone add-on that keeps a tool paused
// (dialog resource 32230). The palette creates it and owns it.
#include "core/LegacyDetector.h"
#include "shell/Page.h"

namespace Shell {

class LegacyPage : public Page {
public:
    enum { ResourceId = 32230 };
    LegacyPage(PageHost& host, const DG::TabControl& tabs, short tabItem, Core::LegacyTool tool);
};

}  // namespace Shell
