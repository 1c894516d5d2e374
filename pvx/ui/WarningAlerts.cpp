/*
 * Fills the two callbacks of a SyncAlerts with calls to the host's warning alert and returns it.
 */
#include "pvx/ui/WarningAlerts.h"

#include "dg/DG.h"

namespace Pvx {

namespace {

// The alert's answer for its first button.
constexpr short kFirstButton = 1;

}  // namespace

SyncAlerts WarningAlerts()
{
    SyncAlerts alerts;
    // Only the first button counts as yes; any other answer makes this false.
    alerts.ask = [](const GS::UniString& title, const GS::UniString& text, const GS::UniString& yes,
                    const GS::UniString& no) { return DG::WarningAlert(title, text, yes, no, "") == kFirstButton; };
    alerts.tell = [](const GS::UniString& title, const GS::UniString& text) {
        DG::WarningAlert(title, text, "OK", "", "");
    };
    return alerts;
}

}  // namespace Pvx
