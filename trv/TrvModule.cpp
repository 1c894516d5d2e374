#include "trv/TrvModule.h"

namespace Trv {

namespace {

// Placeholder until Terrivo's page lands: no page, no work of its own.
class TrvModule : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Terrivo; }
    short LogoIcon() const override { return 31100; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Terrivo;
        return true;
    }
    Shell::Page* CreatePage(Shell::PageHost&, const DG::TabControl&, short) override { return nullptr; }
};

TrvModule gModule;

}  // namespace

Shell::Module* GetModule() { return &gModule; }

}  // namespace Trv
