#pragma once
// The host's file system queries.
#include "gs/GSTypes.h"
#include "io/Location.h"

namespace IO {

class FileSystem {
public:
    // Whether an item (file, folder or link) is at the location; an error for
    // an empty location or when the query itself fails.
    GSErrCode Contains(const Location& location, bool* result) const;
};

extern FileSystem fileSystem;

}  // namespace IO
