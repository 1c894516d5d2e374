#include "app/Session.h"

#include <chrono>

#include "app/Host.h"
#include "app/TerrivoSession.h"

namespace HostApp {

std::vector<SessionStep> SessionSteps()
{
    return {
        {"background job handed back",
         [](SessionContext&) {
             // The add-on starts its update check at start-up; its answer comes
             // back through the event loop within the check's 10 s time-out.
             WaitForEventLoopRequests(1, std::chrono::seconds(12));
             TurnEventLoop();
         }},
        {"idle and event loop",
         [](SessionContext&) {
             for (int i = 0; i < 3; ++i) {
                 TurnEventLoop();
                 TickIdle();
             }
         }},
        {"open a project",
         [](SessionContext&) {
             RaiseProjectEvent(APINotify_Open);
             TurnEventLoop();
             TickIdle();
         }},
        {"Terrivo: make a mesh from the sample survey", RunTerrivoSample},
    };
}

}  // namespace HostApp
