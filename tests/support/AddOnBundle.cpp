/*
 * Writes the smallest bundle a test needs to pass for an installed add-on: a Contents folder with
 * an Info.plist.
 */
#include "support/AddOnBundle.h"

#include <filesystem>

#include "support/TempDir.h"

namespace kxvtest {

void MakeAddOn(const std::string& path, const std::string& identifier, const std::string& version)
{
    std::filesystem::create_directories(path + "/Contents");
    // Identifier and version go into the XML as they are, so pass text without & or <.
    WriteFile(path + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>CFBundleIdentifier</key><string>" +
                  identifier +
                  "</string>\n"
                  "<key>CFBundleShortVersionString</key><string>" +
                  version +
                  "</string>\n"
                  "</dict></plist>\n");
}

}  // namespace kxvtest
