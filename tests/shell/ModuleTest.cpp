// The module registry and the modules' default pause rule.
#include <gtest/gtest.h>

#include "shell/Module.h"

namespace {

TEST(Modules, RegistryHoldsTheFourToolsInOrderAndMapsStrayIdsToTerrivo)
{
    Shell::Module* const* first = Shell::Modules();
    // Repeated calls must return the same table, so callers may keep the pointer.
    ASSERT_EQ(Shell::Modules(), first);
    const short icons[] = {31100, 30100, 29100, 28100};
    for (int i = 0; i < Core::kToolCount; ++i) {
        EXPECT_EQ(first[i]->Id(), static_cast<Core::ToolId>(i));
        EXPECT_EQ(first[i]->LogoIcon(), icons[i]);
        EXPECT_EQ(Shell::ModuleFor(static_cast<Core::ToolId>(i)), first[i]);
    }
    // The first value past the end, one far beyond it and a negative one all fall back to the
    // first module.
    for (int stray : {4, 100, -1})
        EXPECT_EQ(Shell::ModuleFor(static_cast<Core::ToolId>(stray)), first[0]) << stray;
}

// A standalone add-on that was already switched off at the start does not pause the tool, and
// Terrivo's state must leave Skribo alone.
TEST(Modules, AToolIsPausedWhileItsStandaloneAddOnIsFoundAndSwitchedOn)
{
    const struct {
        bool found;
        bool disabledAtStart;
        bool paused;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    Shell::Module* terrivo = Shell::ModuleFor(Core::Terrivo);
    Shell::Module* skribo = Shell::ModuleFor(Core::Skribo);
    for (const auto& c : cases) {
        Core::LegacyTestHooks::SetFound(Core::LegacyTool::Terrivo, c.found, c.disabledAtStart);
        EXPECT_EQ(terrivo->IsPaused(), c.paused) << c.found << c.disabledAtStart;
        EXPECT_FALSE(skribo->IsPaused());
    }
    // Starts as a different tool, so that the result can only come from the call. Skribo has no
    // standalone counterpart: it returns false and leaves the argument as it was.
    Core::LegacyTool tool = Core::LegacyTool::Corvane;
    EXPECT_TRUE(terrivo->StandaloneTool(tool));
    EXPECT_EQ(tool, Core::LegacyTool::Terrivo);
    tool = Core::LegacyTool::Pavox;
    EXPECT_FALSE(skribo->StandaloneTool(tool));
    EXPECT_EQ(tool, Core::LegacyTool::Pavox);  // untouched
    EXPECT_STREQ(Core::Legacy(Core::LegacyTool::Lumeno).bundleId, "com.graphisoft.lumeno");
}

}  // namespace
