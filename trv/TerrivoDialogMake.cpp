// Making the mesh from the import dialog. Not built yet: the make-mesh button
// and Enter reach this and nothing happens.
#include "trv/TerrivoDialog.h"

namespace Trv {

void TerrivoDialog::GenerateMesh() {}

void TerrivoDialog::PickOrigin(int) {}

}  // namespace Trv
