// The Pavox job the stand-in application's session runs without the page:
// a Project Info sync of one workbook column (vantor-host looks it up by
// name; Archicad never calls it).
#include <algorithm>
#include <cstring>
#include <string>

#include "pvx/ui/WarningAlerts.h"

extern "C" __attribute__((visibility("default"))) int
KxvStandInPavoxSync(const char* workbookPath, int column, const char* columnName, char* message, int messageSize)
{
    if (workbookPath == nullptr || columnName == nullptr || message == nullptr || messageSize <= 0)
        return -1;
    const Pvx::SyncResult r = Pvx::RunSync(workbookPath, column, columnName, "", Pvx::WarningAlerts());
    const std::string text = r.ok ? "updated " + std::to_string(r.updated) + ", unchanged " +
                                        std::to_string(r.unchanged) + ", created " + std::to_string(r.created) +
                                        ", cleared " + std::to_string(r.cleared) + ", to check " +
                                        std::to_string(r.toCheck) + ", errors " + std::to_string(r.errors)
                                  : r.message.ToUtf8();
    const size_t n = std::min(text.size(), static_cast<size_t>(messageSize) - 1);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
    return r.ok ? 0 : 1;
}
