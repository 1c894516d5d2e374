/*
 * Connects the tool to the frame: a module object turns host events from the hub into calls on the
 * one live page, and keeps the state that a page shares with its successors. Start subscribes the
 * four handlers unless the standalone tool is active, and Stop unsubscribes them and resets the
 * state. The page enters itself through SetPage and leaves the same way, so the handlers check the
 * pointer before they use it.
 */
#include "lmn/LmnModule.h"

#include <vector>

#include "core/EventLog.h"
#include "core/NotificationHub.h"
#include "lmn/DrawOrderUtils.h"
#include "lmn/LmnPage.h"

namespace Lmn {

namespace {

// New, NewAndReset, Open, Close, ChangeWindow and ChangeFloor.
constexpr UInt32 kProjectMask = 1572903;

ToolState gState;
LmnPage* gPage = nullptr;

// Events that come while the page is hidden can be dropped, since LmnPage::Shown reads everything
// again.
bool PageShowing() { return gPage != nullptr && gPage->IsShowing(); }

void OnSelection(const Core::HubEvent&)
{
    if (PageShowing())
        gPage->SelectionChanged();
}

void OnNewElement(const Core::HubEvent& e)
{
    if (!PageShowing())
        return;
    // A new or copied element only queues a read, so a hundred of them cost at most one at the
    // next Idle; the end event reads at once.
    if (e.notifId == APINotifyElement_New || e.notifId == APINotifyElement_Copy)
        gPage->QueueRefresh(LmnPage::kRefreshStack);
    else if (e.notifId == APINotifyElement_EndEvents)
        gPage->ElementsCreated();
}

void OnProject(const Core::HubEvent& e)
{
    switch (e.projectEvent) {
    case APINotify_New:
    case APINotify_NewAndReset:
    case APINotify_Open:
    case APINotify_Close:
        gState.pickOn = false;
        // A hidden page is told too, as its pick box must be unchecked along with pickOn.
        if (gPage != nullptr)
            gPage->ProjectChanged();
        break;
    case APINotify_ChangeWindow:
    case APINotify_ChangeFloor:
        if (PageShowing())
            gPage->QueueRefresh(LmnPage::kRefreshStack);
        break;
    default:
        break;
    }
}

void OnViewOpened(const Core::HubEvent&)
{
    if (PageShowing())
        gPage->QueueRefresh(LmnPage::kRefreshStack);
}

class ModuleImpl : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Lumeno; }
    short LogoIcon() const override { return 30100; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Lumeno;
        return true;
    }
    void Start() override
    {
        const Core::LegacyInfo& info = Core::Legacy(Core::LegacyTool::Lumeno);
        paused_ = info.found && !info.disabledAtStart;
        // Paused means no subscription: ids_ stays empty and Stop has nothing to unsubscribe.
        if (paused_) {
            Log("paused, the standalone Lumeno is active");
            return;
        }
        ids_.push_back(Core::Hub::Subscribe(Core::HubSelection, 0, "Lmn", OnSelection));
        ids_.push_back(Core::Hub::Subscribe(Core::HubNewElement, 0, "Lmn", OnNewElement));
        ids_.push_back(Core::Hub::Subscribe(Core::HubProject, kProjectMask, "Lmn", OnProject));
        ids_.push_back(Core::Hub::Subscribe(Core::HubViewOpened, 0, "Lmn", OnViewOpened));
    }
    void Stop() override
    {
        for (Int32 id : ids_)
            Core::Hub::Unsubscribe(id);
        ids_.clear();
        // Folds, the pick and the host's type names belong to one load of
        // the add-on.
        gState = ToolState();
        DrawOrderUtils::ForgetTypeNames();
    }
    bool IsPaused() const override { return paused_; }
    Shell::Page* CreatePage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem) override
    {
        return new LmnPage(host, tabs, tabItem);
    }

private:
    bool paused_ = false;
    std::vector<Int32> ids_;
};

}  // namespace

Shell::Module* GetModule()
{
    static ModuleImpl module;
    return &module;
}

ToolState* State() { return &gState; }

void SetPage(LmnPage* page) { gPage = page; }

LmnPage* CurrentPage() { return gPage; }

void RunCommand(const std::function<void(LmnPage&)>& action)
{
    // An empty std::function would throw when called, hence the second test.
    if (gPage != nullptr && action)
        action(*gPage);
}

void Log(const std::string& text) { Core::WriteEventLog("Lmn: " + text); }

}  // namespace Lmn
