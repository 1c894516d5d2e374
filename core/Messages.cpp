#include "core/Messages.h"

namespace Core::Messages {
namespace {
std::function<void()> gOnChange;
}  // namespace

void SetOnChange(std::function<void()> callback) { gOnChange = std::move(callback); }
// Placeholder: no feed is read or fetched yet, so nothing is ever unread.
void Start() {}
void OnIdle() {}
int Unread() { return 0; }

}  // namespace Core::Messages
