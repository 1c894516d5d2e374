/*
 * Connects the tool to the frame and to project events. Start subscribes two handlers, unless the
 * standalone tool is active. The handlers update the shared PageState and pass the event on to the
 * current page. That page registers itself through SetPage in its constructor and leaves through
 * ForgetPage in its destructor, so gPage may be null at any event. Stop ends the subscriptions and
 * resets the state for the next Start.
 */
#include "pvx/ui/PvxModule.h"

#include <vector>

#include "api/ACAPinc.h"
#include "core/EventLog.h"
#include "core/NotificationHub.h"
#include "pvx/Settings.h"
#include "pvx/ui/IconIds.h"
#include "pvx/ui/PageState.h"
#include "pvx/ui/PvxPage.h"

namespace Pvx {

namespace {

// Project events the page follows: New, NewAndReset, Open, Close, Quit and
// ReceiveChanges.
constexpr UInt32 kProjectEvents = 65639;

bool gPaused = false;
std::vector<Int32> gSubscriptions;
// Not owned here: CreatePage hands the new page to its caller, and this pointer only follows the
// page's lifetime.
PvxPage* gPage = nullptr;

void OnProject(const Core::HubEvent& event)
{
    PageState& state = State();
    switch (event.projectEvent) {
    case APINotify_New:
    case APINotify_NewAndReset:
    case APINotify_Open:
        // Set before Refresh, which reads the open project only while this flag is true.
        state.projectOpen = true;
        state.column = kNoColumn;
        state.lastBatch = BatchRecord();
        // A hidden page can be skipped because Shown does a full Refresh itself.
        if (gPage != nullptr && gPage->IsShowing())
            gPage->Refresh();
        break;
    case APINotify_Close:
    case APINotify_Quit:
        state.projectOpen = false;
        // Done for a hidden page too, so that it drops the closed project's data at once.
        if (gPage != nullptr)
            gPage->ProjectClosed();
        break;
    case APINotify_ReceiveChanges:
        if (gPage != nullptr && gPage->IsShowing())
            gPage->Refresh();
        break;
    default:
        break;
    }
}

void OnLockChange(const Core::HubEvent& event)
{
    if (!State().projectOpen || gPage == nullptr || !gPage->IsShowing())
        return;
    // Locks on other objects are ignored; only the Project Info set decides whether a sync is
    // allowed.
    if (ACAPI_Teamwork_FindLockableObjectSet("ProjectInfo") == event.guid)
        gPage->RefreshReservation();
}

class ModuleImpl : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Pavox; }
    short LogoIcon() const override { return IconIds::kLogo; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Pavox;
        return true;
    }
    void Start() override
    {
        const Core::LegacyInfo& standalone = Core::Legacy(Core::LegacyTool::Pavox);
        // Found but disabled at start means not paused: both conditions must hold.
        gPaused = standalone.found && !standalone.disabledAtStart;
        if (gPaused) {
            Core::WriteEventLog("Pvx: paused, the standalone Pavox is active");
            return;
        }
        gSubscriptions.push_back(Core::Hub::Subscribe(Core::HubProject, kProjectEvents, "Pvx", OnProject));
        gSubscriptions.push_back(Core::Hub::Subscribe(Core::HubLockChange, 0, "Pvx", OnLockChange));
    }
    void Stop() override
    {
        for (Int32 id : gSubscriptions)
            Core::Hub::Unsubscribe(id);
        gSubscriptions.clear();
        // What the page remembers belongs to one load of the add-on: what
        // was synced before FreeData is not synced in the next load.
        State() = PageState();
        Settings::ForgetRun();
    }
    bool IsPaused() const override { return gPaused; }
    Shell::Page* CreatePage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem) override
    {
        return new PvxPage(host, tabs, tabItem);
    }
};

}  // namespace

PageState& State()
{
    static PageState state;
    return state;
}

void SetPage(PvxPage* page) { gPage = page; }

void ForgetPage(PvxPage* page)
{
    // A page that is no longer the registered one must not clear its successor's pointer.
    if (gPage == page)
        gPage = nullptr;
}

PvxPage* CurrentPage() { return gPage; }

void RunCommand(const std::function<void(PvxPage&)>& command)
{
    if (gPage != nullptr && command)
        command(*gPage);
}

Shell::Module* GetModule()
{
    static ModuleImpl module;
    return &module;
}

}  // namespace Pvx
