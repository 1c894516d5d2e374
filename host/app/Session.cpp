#include "app/Session.h"

#include "app/Host.h"

namespace HostApp {

std::vector<SessionStep> SessionSteps()
{
    return {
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
    };
}

}  // namespace HostApp
