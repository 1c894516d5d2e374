#include "shell/ModalScope.h"

namespace Shell {

namespace {
// Raised and lowered only by ModalScope objects.
int gModalDepth = 0;
}  // namespace

ModalScope::ModalScope() { ++gModalDepth; }

ModalScope::~ModalScope() { --gModalDepth; }

bool ModalScope::Active() { return gModalDepth > 0; }

}  // namespace Shell
