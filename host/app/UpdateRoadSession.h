#pragma once
// Session steps for the update road (scripts/update-road.sh and its tests),
// which run only when --step names them: the Home page as each start of the
// road shows it, and its Go Back button pressed.
#include "app/Session.h"

namespace HostApp {

constexpr const char* kRoadHomeStep = "update road: the Home page";
constexpr const char* kRoadGoBackStep = "update road: Go Back from the Home page";

// After the update check's answer: the Home page's updates text and buttons
// as notes, and its pictures (home-*.png).
void RoadHomePage(SessionContext& context);
// Presses Go Back on the Home page: its text and buttons afterwards as notes,
// and its pictures (home-go-back-*.png).
void RoadGoBack(SessionContext& context);

}  // namespace HostApp
