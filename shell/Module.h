#pragma once
// Shell::Module: how one tool plugs into the frame. Each tool defines one
// implementation as a single static object returned by its GetModule; nobody
// deletes a module. The registry lists the four in Core::ToolId order.
#include "core/LegacyDetector.h"
#include "core/ToolTable.h"
#include "dg/DG.h"
#include "gs/UniString.h"
#include "shell/PageHost.h"

namespace Shell {

class Page;

class Module {
public:
    virtual ~Module() { }
    virtual Core::ToolId Id() const = 0;
    // Icon resource of the rail tile and the tool rows.
    virtual short LogoIcon() const = 0;
    // False, `out` untouched: the tool has no standalone add-on.
    virtual bool StandaloneTool(Core::LegacyTool& out) const;
    virtual void Start() { }
    virtual void Stop() { }
    // With a standalone add-on: true while it was found and not switched off
    // in the Add-On Manager at start.
    virtual bool IsPaused() const;
    virtual GS::UniString PausedSummary() const { return GS::UniString(); }
    // The tool's page on tab item `tabItem`; the palette owns and deletes it.
    virtual Page* CreatePage(PageHost& host, const DG::TabControl& tabs, short tabItem) = 0;
    // Shows the palette on the tool's page.
    virtual void MenuCommand();
};

// The first of exactly four entries, index = Core::ToolId; filled once.
Module* const* Modules();
// The module of a tool; an id outside 0 to 3 gives Terrivo's. Never null.
Module* ModuleFor(Core::ToolId id);

}  // namespace Shell

// Each tool defines its own; declared here so that the registry needs no
// tool header.
namespace Trv {
Shell::Module* GetModule();
}
namespace Lmn {
Shell::Module* GetModule();
}
namespace Pvx {
Shell::Module* GetModule();
}
namespace Skribo {
Shell::Module* GetModule();
}
