/*
 * Answers point inputs from a script instead of waiting for a click. ScriptPoints fills a queue in
 * gInput, ACAPI_UserInput_GetPoint takes its answers from the front, and PointRequests hands back
 * a copy of the prompts seen so far.
 */
#include "api/UserInput.h"

#include <deque>

#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct PointInput {
    std::deque<std::optional<API_Coord>> answers;
    std::vector<HostApp::PointRequest> requests;
};

// Scripted clicks; a test or a session step fills them.
PointInput gInput;
const bool gRestartable = HostApp::AtRestart([] { gInput = {}; });

}  // namespace

GSErrCode ACAPI_UserInput_GetPoint(API_GetPointType* pointInfo, RubberLineInfoProc* rubberLineInfoProc,
                                   Get3DComponentProc* get3DComponentProc)
{
    HostApp::RequireMainThread("ACAPI_UserInput_GetPoint");
    if (pointInfo == nullptr)
        return APIERR_BADPARS;
    // Logged before the injected failure and the queue are looked at, so failed and cancelled
    // inputs count as requests too. strnlen stops at the end of the array when a prompt fills it
    // without a terminator.
    gInput.requests.push_back({std::string(pointInfo->prompt, strnlen(pointInfo->prompt, sizeof pointInfo->prompt)),
                               rubberLineInfoProc != nullptr || get3DComponentProc != nullptr});
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_UserInput_GetPoint"))
        return err;
    if (gInput.answers.empty())
        return APIERR_CANCEL;
    const std::optional<API_Coord> answer = gInput.answers.front();
    gInput.answers.pop_front();
    if (!answer)
        return APIERR_CANCEL;
    pointInfo->pos = API_Coord3D{answer->x, answer->y, 0.0};
    return NoError;
}

namespace HostApp {

void ScriptPoints(const std::vector<std::optional<API_Coord>>& answers)
{
    // Replaces the queue, so answers left over from an earlier script are dropped.
    gInput.answers.assign(answers.begin(), answers.end());
}

std::vector<PointRequest> PointRequests() { return gInput.requests; }

}  // namespace HostApp
