#pragma once
// Shell::HomePage: the palette's Home page: the suite's overview and its update, installer and retirement offers
// (dialog resource 32210). The palette creates it and owns it.
#include "shell/Page.h"

namespace Shell {

class HomePage : public Page {
public:
    enum { ResourceId = 32210 };
    HomePage(PageHost& host, const DG::TabControl& tabs, short tabItem);
};

}  // namespace Shell
