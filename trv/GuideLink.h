#pragma once
// The address of Terrivo's workflow guide, opened from the import dialog. A
// setting: a compiled-in value that tests may replace.
#include <string>

namespace Trv::GuideLink {

const std::string& Address();

namespace TestHooks {
void Set(const std::string& address);
void Reset();
}  // namespace TestHooks

}  // namespace Trv::GuideLink
