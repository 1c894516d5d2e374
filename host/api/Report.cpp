/*
 * Passes text from the add-on to the host's records: report lines as UTF-8, and debug text
 * formatted in printf style.
 */
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "app/HostState.h"

namespace HostApi {

GSErrCode WriteReportLine(const GS::UniString& text, bool withDial)
{
    HostApp::RequireMainThread("ACAPI_WriteReport");
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_WriteReport"))
        return err;
    HostApp::AddReportLine(text.ToUtf8(), withDial);
    return NoError;
}

}  // namespace HostApi

void DBPrintf(const char* format, ...)
{
    HostApp::RequireMainThread("DBPrintf");
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so the writing pass needs its own copy, taken
    // beforehand.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        // One byte more than measured, for the terminating null: "%d" with 42 measures 2 and needs
        // 3.
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, again);
        HostApp::AddDebugText(std::string(buf.data(), static_cast<std::size_t>(n)));
    }
    va_end(again);
}
