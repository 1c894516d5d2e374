#pragma once
// A folder tree as one SHA-256 that a shell script writes again with find,
// shasum and readlink: what the add-on proved of a tree, a script it starts
// can check of a copy it has moved.
#include <string>
#include <vector>

#include "core/FileHash.h"

namespace Core {

// The SHA-256 of the tree's listing: "d ." for the root, then a line per
// folder ("d ./path"), file (its SHA-256, two blanks and "./path") and link
// ("l ./path -> target"), sorted by bytes, each ending in a line feed.
std::string TreeListingDigest(const std::vector<TreeEntry>& tree);

// The shell function `tree` for /bin/sh and the programs it runs on macOS:
// `tree FOLDER` prints that digest of the folder's tree (links not followed),
// or nothing, failing, when the folder cannot be entered, or a name or link
// target in it holds a line feed or a backslash, or it holds anything but
// folders, files and links. `shasum` is the program as the script names it
// (a quoted path or a variable).
std::string TreeListingFunction(const std::string& shasum);

}  // namespace Core
