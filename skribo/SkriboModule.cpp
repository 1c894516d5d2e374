#include "skribo/SkriboModule.h"

namespace Skribo {

namespace {

// Placeholder until Skribo's page lands: no page, no work of its own.
class SkriboModule : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Skribo; }
    short LogoIcon() const override { return 28100; }
    Shell::Page* CreatePage(Shell::PageHost&, const DG::TabControl&, short) override { return nullptr; }
};

SkriboModule gModule;

}  // namespace

Shell::Module* GetModule() { return &gModule; }

}  // namespace Skribo
