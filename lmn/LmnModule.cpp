#include "lmn/LmnModule.h"

namespace Lmn {

namespace {

// Placeholder until Lumeno's page lands: no page, no work of its own.
class LmnModule : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Lumeno; }
    short LogoIcon() const override { return 30100; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Lumeno;
        return true;
    }
    Shell::Page* CreatePage(Shell::PageHost&, const DG::TabControl&, short) override { return nullptr; }
};

LmnModule gModule;

}  // namespace

Shell::Module* GetModule() { return &gModule; }

}  // namespace Lmn
