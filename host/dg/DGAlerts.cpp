/*
 * Replaces modal alerts with records, so a session never stops to wait for a user. The three
 * public functions differ only in the kind they pass to ShowAlert, which collects the buttons,
 * takes an answer from the driver's script and adds the finished record to the host's alert list.
 */
#include "dg/DGAlerts.h"

#include "dg/DGHost.h"

namespace DG {

namespace Host::Internal {
std::vector<AlertRecord>& MutableAlerts();
}

namespace {

short ShowAlert(const char* kind, const GS::UniString& large, const GS::UniString& small, const GS::UniString& b1,
                const GS::UniString& b2, const GS::UniString& b3)
{
    Host::CheckMainThread("DG alert");
    Host::AlertRecord record{kind, large, small, {}, 0};
    for (const GS::UniString* b : {&b1, &b2, &b3}) {
        if (!b->IsEmpty())
            record.buttons.push_back(*b);
    }
    // A scripted answer is used up by the alert that takes it; without one the answer stays 0.
    if (auto answer = Host::TakeScripted(Host::ActionKind::AlertAnswer)) {
        record.answer = answer->row;
        // Answers count the buttons from 1. With two buttons 0, 1 and 2 are kept, while 3 or -1
        // becomes 0.
        if (record.answer < 0 || static_cast<std::size_t>(record.answer) > record.buttons.size())
            record.answer = 0;
    }
    // Stored only now, so that the record holds the answer the caller really gets.
    Host::Internal::MutableAlerts().push_back(record);
    return record.answer;
}

}  // namespace

short InformationAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                       const GS::UniString& button2, const GS::UniString& button3)
{
    return ShowAlert("information", large, small, button1, button2, button3);
}

short WarningAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                   const GS::UniString& button2, const GS::UniString& button3)
{
    return ShowAlert("warning", large, small, button1, button2, button3);
}

short ErrorAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                 const GS::UniString& button2, const GS::UniString& button3)
{
    return ShowAlert("error", large, small, button1, button2, button3);
}

}  // namespace DG
