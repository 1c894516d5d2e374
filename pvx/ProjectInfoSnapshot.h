#pragma once
// Project Info as read from the host at one moment: groups in display order,
// each with its fields, and every field of every group in one list.
#include <cstddef>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/UniString.h"

namespace Pvx {

struct PIField {
    API_Guid guid{};
    GS::UniString name;
    GS::UniString value;
    size_t group = 0;  // index into PISnapshot::groups
};

struct PIGroup {
    API_Guid guid{};
    GS::UniString name;
    std::vector<size_t> fieldIndexes;  // into PISnapshot::fields, in the host's order
};

struct PISnapshot {
    int error = 0;  // of the group listing; the lists are empty when it is not 0
    std::vector<PIGroup> groups;
    std::vector<PIField> fields;  // group after group
};

// A group whose name cannot be read keeps an empty name, one whose fields
// cannot be listed has none, and a field that cannot be read is left out.
PISnapshot ReadProjectInfo();

}  // namespace Pvx
