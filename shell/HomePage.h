#pragma once
// Shell::HomePage: the palette's Home page: the suite's overview and its update, installer and retirement offers
// (dialog resource 32210). The palette creates it and owns it.
#include <string>

#include "gs/UniString.h"
#include "shell/Page.h"

namespace Shell {

class HomePage : public Page {
public:
    enum { ResourceId = 32210 };
    HomePage(PageHost& host, const DG::TabControl& tabs, short tabItem);

    // The text under "Updates": version, last swap, update check, download,
    // Go Back, the installer and the standalone Corvane, one line each.
    GS::UniString UpdatesText() const;
    // The installer's lines, each beginning with a line feed; empty when none applies.
    std::string InstallerText() const;

private:
    std::string note;  // the message of the last Put Back
};

}  // namespace Shell
