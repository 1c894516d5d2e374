#include "support/Soffice.h"

#include <unistd.h>

namespace kxvtest {

std::string FindSoffice()
{
    for (const char* candidate : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

}  // namespace kxvtest
