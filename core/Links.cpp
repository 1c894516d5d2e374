#include "core/Links.h"

#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"

namespace Core {

// "open" is started by absolute path, never found through PATH. A text that
// begins with "-" would be read as one of its options, so it is not passed on.
void OpenURL(const GS::UniString& address)
{
    const std::string text = address.ToUtf8();
    if (text.empty() || text[0] == '-')
        return;
    Seams::SpawnAndWait({Seams::ProgramPath(Seams::Program::Open), text});
}

void RevealInFinder(const std::string& path)
{
    if (path.empty() || path[0] == '-')
        return;
    Seams::SpawnAndWait({Seams::ProgramPath(Seams::Program::Open), "-R", path});
}

}  // namespace Core
