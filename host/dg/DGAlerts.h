#pragma once
// Alerts: modal message boxes with up to three buttons (an empty text means no
// such button). They are recorded and answered by the driver's script; an
// unscripted alert answers 0, "closed", which is none of its buttons.
#include "gs/UniString.h"

namespace DG {

short InformationAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                       const GS::UniString& button2 = GS::UniString(), const GS::UniString& button3 = GS::UniString());
short WarningAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                   const GS::UniString& button2 = GS::UniString(), const GS::UniString& button3 = GS::UniString());
short ErrorAlert(const GS::UniString& large, const GS::UniString& small, const GS::UniString& button1,
                 const GS::UniString& button2 = GS::UniString(), const GS::UniString& button3 = GS::UniString());

}  // namespace DG
