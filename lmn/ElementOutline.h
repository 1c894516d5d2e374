#pragma once
// Whether a point lies on a filled element's exact outline: slabs, roofs,
// meshes, zones and fills, their arcs turned into short chords and their
// holes counted by crossings.
#include "api/ACAPinc.h"

namespace Lmn::ElementOutline {

enum Answer : int {
    NotTested = 0,  // not a filled type, or its outline cannot be read
    Inside = 1,     // inside, or within 0.01 m of an edge
    Outside = 2,
};

Answer Test(const API_Elem_Head& head, double x, double y);

}  // namespace Lmn::ElementOutline
