#pragma once
// Point input: the host waits for the user's click in the current view.
#include <optional>
#include <string>
#include <vector>

#include "api/ElementStore.h"

struct API_GetPointType {
    char prompt[256] = {};  // UTF-8
    bool changeFilter = false;
    bool changePlane = false;
    API_Coord3D pos;  // the clicked point, model metres
};

using RubberLineInfoProc = void(const void* info);
using Get3DComponentProc = void(const void* info);

// 0 with the point in pointInfo->pos; APIERR_CANCEL when the user cancels.
GSErrCode ACAPI_UserInput_GetPoint(API_GetPointType* pointInfo, RubberLineInfoProc* rubberLineInfoProc = nullptr,
                                   Get3DComponentProc* get3DComponentProc = nullptr);

namespace HostApp {

// The answers of the next point inputs, in order; nullopt cancels. An
// unscripted input is cancelled at once.
void ScriptPoints(const std::vector<std::optional<API_Coord>>& answers);
// The prompts of the point inputs so far, and whether each came with callbacks.
struct PointRequest {
    std::string prompt;
    bool withCallbacks = false;
};
std::vector<PointRequest> PointRequests();

}  // namespace HostApp
