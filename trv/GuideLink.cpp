/*
 * Keeps one process-wide address that starts at the compiled-in default; Address returns a
 * reference, so a later Set or Reset shows through it.
 */
#include "trv/GuideLink.h"

namespace Trv::GuideLink {

namespace {
const char* const kDefault = "https://www.kestrix.com/vantor/terrivo-guide";
std::string gAddress = kDefault;
}  // namespace

const std::string& Address() { return gAddress; }

namespace TestHooks {
void Set(const std::string& address) { gAddress = address; }
void Reset() { gAddress = kDefault; }
}  // namespace TestHooks

}  // namespace Trv::GuideLink
