#include "shell/MessagesPage.h"

namespace Shell {

// Placeholder: the page shows its resource only; no feed cards yet.
MessagesPage::MessagesPage(PageHost& host, const DG::TabControl& tabs, short tabItem)
    : Page(host, tabs, tabItem, ResourceId)
{
}

}  // namespace Shell
