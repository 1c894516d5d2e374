#pragma once
// The installer: other Archicad installations and the suite's copies in them.
#include <functional>

namespace Core::Installer {

void SetOnChange(std::function<void()> callback);
void Scan();
void OnUpdateCheckChanged();

}  // namespace Core::Installer
