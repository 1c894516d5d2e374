#pragma once
// A file-system location: an absolute path held as text.
#include "gs/GSTypes.h"
#include "gs/UniString.h"

namespace IO {

class Name {
public:
    Name() = default;
    explicit Name(const GS::UniString& text) : text_(text) { }
    GS::UniString ToString() const { return text_; }

private:
    GS::UniString text_;
};

class Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path);
    explicit Location(const char* utf8Path) : Location(GS::UniString(utf8Path)) { }

    bool IsEmpty() const { return path_.IsEmpty(); }
    // The path; an error for an empty location.
    GSErrCode ToPath(GS::UniString* path) const;
    GSErrCode GetLastLocalName(Name* name) const;
    // Drops the last component; an error when there is none.
    GSErrCode DeleteLastLocalName();
    GSErrCode AppendToLocal(const Name& name);

    bool operator==(const Location& o) const { return path_ == o.path_; }

private:
    GS::UniString path_;
};

}  // namespace IO
