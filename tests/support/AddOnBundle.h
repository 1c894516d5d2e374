#pragma once
#include <string>

namespace kxvtest {

// A standalone add-on's bundle (Info.plist only).
void MakeAddOn(const std::string& path, const std::string& identifier, const std::string& version);

}  // namespace kxvtest
