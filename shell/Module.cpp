/*
 * Supplies what a tool's module does unless it overrides it, and finds modules by tool id.
 */
#include "shell/Module.h"

#include "shell/VantorPalette.h"

namespace Shell {

bool Module::StandaloneTool(Core::LegacyTool&) const { return false; }

bool Module::IsPaused() const
{
    // The initial value only gives the call something to refer to; a false result returns before
    // it is read.
    Core::LegacyTool tool = Core::LegacyTool::Corvane;
    if (!StandaloneTool(tool))
        return false;
    const Core::LegacyInfo& info = Core::Legacy(tool);
    return info.found && !info.disabledAtStart;
}

void Module::MenuCommand() { VantorPalette::ShowTool(Id()); }

Module* const* Modules()
{
    // A function-local static is filled once, also when two threads race.
    static Module* const modules[Core::kToolCount] = {Trv::GetModule(), Lmn::GetModule(), Pvx::GetModule(),
                                                      Skribo::GetModule()};
    return modules;
}

Module* ModuleFor(Core::ToolId id)
{
    // Checked before indexing: an id of 7, for example, falls back to entry 0.
    const int index = static_cast<int>(id);
    return Modules()[index >= 0 && index < Core::kToolCount ? index : 0];
}

}  // namespace Shell
