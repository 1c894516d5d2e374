#include "trv/EngineReport.h"

#include <charconv>
#include <system_error>

#include "api/ACAPinc.h"

namespace Trv {

void WriteEngineReport(const std::string& line) {
    ACAPI_WriteReport("%s", false, line.c_str());
}

std::string Fixed(double value, int decimals) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace Trv
