#pragma once
// Shell::MessagesPage: the palette's Notifications page: the feed's messages
// (dialog resource 32240). The palette creates it and owns it.
#include "shell/Page.h"

namespace Shell {

class MessagesPage : public Page {
public:
    enum { ResourceId = 32240 };
    MessagesPage(PageHost& host, const DG::TabControl& tabs, short tabItem);
};

}  // namespace Shell
