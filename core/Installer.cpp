#include "core/Installer.h"

namespace Core::Installer {
namespace {
std::function<void()> gOnChange;
}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }
// Placeholder: no installations are looked for yet.
void Scan() {}
void OnUpdateCheckChanged() {}

}  // namespace Core::Installer
