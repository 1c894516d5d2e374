/*
 * Hands each line to Archicad's report as data, never as the format, so a percent sign prints as
 * it is.
 */
#include "trv/EngineReport.h"

#include "api/ACAPinc.h"

namespace Trv {

void WriteEngineReport(const std::string& line) { ACAPI_WriteReport("%s", false, line.c_str()); }

}  // namespace Trv
