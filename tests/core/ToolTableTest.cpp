/*
 * Checks the tool and folder names, and that an id outside the table, above or below, falls back
 * to a known name.
 */
#include <gtest/gtest.h>

#include "core/ToolTable.h"

TEST(ToolTable, NamesInRegistryOrderAndOutOfRangeIsTerrivo)
{
    EXPECT_STREQ(Core::ToolName(Core::Terrivo), "Terrivo");
    EXPECT_STREQ(Core::ToolName(Core::Lumeno), "Lumeno");
    EXPECT_STREQ(Core::FolderName(Core::Pavox), "Pavox");
    EXPECT_STREQ(Core::FolderName(Core::Skribo), "Skribo");
    for (int id : {4, 255, -1})
        EXPECT_STREQ(Core::ToolName(static_cast<Core::ToolId>(id)), "Terrivo") << id;
}
