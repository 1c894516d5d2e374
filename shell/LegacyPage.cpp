#include "shell/LegacyPage.h"

namespace Shell {

// Placeholder: the page shows its resource only; the standalone add-on's facts and offers are not shown yet.
LegacyPage::LegacyPage(PageHost& host, const DG::TabControl& tabs, short tabItem, Core::LegacyTool)
    : Page(host, tabs, tabItem, ResourceId)
{
}

}  // namespace Shell
