#include "pvx/ProcessRunner.h"

#include "seams/Spawn.h"

namespace Pvx::ProcessRunner {

int Run(const std::vector<std::string>& argv, const std::string& workingFolder)
{
    Seams::SpawnOptions options;
    options.workingFolder = workingFolder;
    options.quiet = true;
    // Info-ZIP's zip and unzip read extra command-line options from these.
    options.unsetVariables = {"UNZIP", "UNZIPOPT", "ZIP", "ZIPOPT"};
    return Seams::SpawnAndWait(argv, options);
}

}  // namespace Pvx::ProcessRunner
