#include "shell/HomePage.h"

namespace Shell {

// Placeholder: the page shows its resource only; no tool rows, update or installer offers yet.
HomePage::HomePage(PageHost& host, const DG::TabControl& tabs, short tabItem) : Page(host, tabs, tabItem, ResourceId)
{
}

}  // namespace Shell
