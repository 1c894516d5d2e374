#pragma once
// The notification feed: its start, idle step and unread count.
#include <functional>

namespace Core::Messages {

void SetOnChange(std::function<void()> callback);
void Start();
void OnIdle();
int Unread();

}  // namespace Core::Messages
