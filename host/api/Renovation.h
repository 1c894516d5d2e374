/*
 * Declares the add-on's calls for listing, naming, reading and switching renovation filters, and
 * the HostApp functions with which scenarios set them up.
 */
#pragma once
// Renovation filters: the project's list and the one the views show.
#include <string>
#include <vector>

#include "api/APIdefs_Base.h"
#include "gs/Array.h"

GSErrCode ACAPI_Renovation_GetRenovationFilters(GS::Array<API_Guid>* filters);
GSErrCode ACAPI_Renovation_GetRenovationFilterName(const API_Guid& filter, GS::UniString* name);
GSErrCode ACAPI_Renovation_GetActualRenovationFilter(API_Guid* filter);
GSErrCode ACAPI_Renovation_SetActualRenovationFilter(const API_Guid& filter);

namespace HostApp {

struct RenovationFilter {
    API_Guid guid{};
    std::string name;
    // False makes the name query fail, while the filter is still listed and can still be made
    // actual.
    bool nameReadable = true;
};
void SetRenovationFilters(const std::vector<RenovationFilter>& filters, const API_Guid& actual);
API_Guid ActualRenovationFilter();

}  // namespace HostApp
