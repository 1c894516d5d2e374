#include "core/UpdateDownload.h"

namespace Core::UpdateDownload {
namespace {
std::function<void()> gOnChange;
Status gStatus;
}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }
// Placeholder: no release is downloaded yet; the state stays "nothing to do".
void Consider() {}
const Status& Current() { return gStatus; }
void Poll() {}
// Placeholder: nothing downloaded is checked yet, so no download installs.
std::string StagedProblem() { return "the staged copy is not checked"; }

}  // namespace Core::UpdateDownload
