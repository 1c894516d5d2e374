/*
 * Produces the digest of a folder tree in two ways: in C++ from entries already gathered, and as a
 * shell function that walks the folder itself. Both must write the same lines byte for byte and in
 * the same order, so a change to the form of a line has to be made in both.
 */
#include "core/TreeListing.h"

#include <algorithm>

namespace Core {

std::string TreeListingDigest(const std::vector<TreeEntry>& tree)
{
    std::vector<std::string> lines{"d ."};
    for (const TreeEntry& e : tree) {
        const std::string path = "./" + e.path;
        // For a link, `digest` holds the text that goes after the arrow, the target, and not a
        // hash.
        if (e.kind == 'd')
            lines.push_back("d " + path);
        else if (e.kind == 'f')
            lines.push_back(e.digest + "  " + path);
        else
            lines.push_back("l " + path + " -> " + e.digest);
    }
    // std::string compares its chars as unsigned bytes, the order that sort gives under LC_ALL=C.
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + "\n";
    return Sha256Text(listing);
}

// The function's body is a subshell, so its cd and its `exit 1` do not touch the calling script.
std::string TreeListingFunction(const std::string& shasum)
{
    // shasum writes a name with a line feed or a backslash in another form,
    // and such a name could pass for another line of the listing.
    return "tree () (\n"
           "  nl='\n'\n"
           "  cd -P \"$1\" || exit 1\n"
           "  [ -z \"$(find . \\( -name \"*$nl*\" -o -name '*\\\\*' -o -lname \"*$nl*\" -o -lname '*\\\\*' -o \\\n"
           "               ! \\( -type d -o -type f -o -type l \\) \\) -print)\" ] || exit 1\n"
           "  { find . -type d -exec printf 'd %s\\n' {} +\n"
           "    find . -type f -exec " +
           shasum +
           " -a 256 {} +\n"
           "    find . -type l -exec /bin/sh -c 'for l do printf \"l %s -> %s\\n\" \"$l\" \"$(readlink \"$l\")\"; "
           "done' sh {} +\n"
           "  } | LC_ALL=C sort | " +
           shasum +
           " -a 256 | cut -c1-64\n"
           ")\n";
}

}  // namespace Core
