#include "pvx/PvxModule.h"

namespace Pvx {

namespace {

// Placeholder until Pavox's page lands: no page, no work of its own.
class PvxModule : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Pavox; }
    short LogoIcon() const override { return 29100; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Pavox;
        return true;
    }
    Shell::Page* CreatePage(Shell::PageHost&, const DG::TabControl&, short) override { return nullptr; }
};

PvxModule gModule;

}  // namespace

Shell::Module* GetModule() { return &gModule; }

}  // namespace Pvx
