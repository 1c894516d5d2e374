#pragma once
// The download of a newer release, decided from the update check's answer.
#include <functional>
#include <string>

namespace Core::UpdateDownload {

struct Status {
    int state = 0;  // 0 nothing, 1 cannot replace itself, 2 downloading, 3 staged, 4 failed, 5 held back
};

void SetOnChange(std::function<void()> callback);
void Consider();
const Status& Current();
void Poll();
// Why the staged copy may not be installed; empty when it passes every check.
std::string StagedProblem();

}  // namespace Core::UpdateDownload
