/*
 * Looks up a tool's names in a fixed table indexed by its id, so the rows must keep the order of
 * ToolId.
 */
#include "core/ToolTable.h"

namespace Core {
namespace {

struct ToolRow {
    const char* name;
    const char* folder;
};

constexpr ToolRow kTools[kToolCount] = {
    {"Terrivo", "Terrivo"},
    {"Lumeno", "Lumeno"},
    {"Pavox", "Pavox"},
    {"Skribo", "Skribo"},
};

const ToolRow& Row(ToolId id)
{
    // As unsigned, -1 becomes a huge number, so one comparison covers both ends.
    const unsigned index = static_cast<unsigned>(id);
    return kTools[index < kToolCount ? index : 0];
}

}  // namespace

const char* ToolName(ToolId id) { return Row(id).name; }
const char* FolderName(ToolId id) { return Row(id).folder; }

}  // namespace Core
