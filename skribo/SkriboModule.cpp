#include "skribo/SkriboModule.h"

#include "skribo/SkriboPage.h"

namespace Skribo {

namespace {

// The signature add-on is separate: no standalone tool to pause for, no work
// of its own; its page opens the add-on's palette.
class ModuleImpl : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Skribo; }
    short LogoIcon() const override { return 28100; }
    Shell::Page* CreatePage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem) override
    {
        return new SkriboPage(host, tabs, tabItem);
    }
};

}  // namespace

Shell::Module* GetModule()
{
    static ModuleImpl module;
    return &module;
}

}  // namespace Skribo
