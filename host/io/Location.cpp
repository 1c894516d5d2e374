/*
 * Edits a path purely as text, splitting and joining at "/" without asking the disk. A call that
 * returns an error leaves the location and the out parameter unchanged.
 */
#include "io/Location.h"

namespace IO {
namespace {
constexpr GSErrCode kBadLocation = -2130705400;  // the file system's "bad location"
}

// Kept as given: a folder's location may end with "/", as the host gives it.
Location::Location(const GS::UniString& path) : path_(path) { }

GSErrCode Location::ToPath(GS::UniString* path) const
{
    if (path == nullptr || path_.IsEmpty())
        return kBadLocation;
    *path = path_;
    return NoError;
}

GSErrCode Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr || path_.IsEmpty() || path_ == GS::UniString("/"))
        return kBadLocation;
    // MaxUSize means no slash was seen; otherwise the last one wins, so "/a/b" gives 2 and the
    // name starts at 3.
    USize slash = GS::MaxUSize;
    for (USize i = 0; i < path_.GetLength(); ++i)
        if (path_[i] == u'/')
            slash = i;
    *name = Name(slash == GS::MaxUSize ? path_ : path_.GetSubstring(slash + 1, path_.GetLength()));
    return NoError;
}

GSErrCode Location::DeleteLastLocalName()
{
    USize slash = GS::MaxUSize;
    for (USize i = 0; i < path_.GetLength(); ++i)
        if (path_[i] == u'/')
            slash = i;
    if (path_.IsEmpty() || slash == GS::MaxUSize || path_ == GS::UniString("/"))
        return kBadLocation;
    // "/a/b" becomes "/a", but "/a" has its slash at 0 and becomes "/", not an empty path.
    path_ = slash == 0 ? GS::UniString("/") : path_.GetPrefix(slash);
    return NoError;
}

GSErrCode Location::AppendToLocal(const Name& name)
{
    if (path_.IsEmpty())
        return kBadLocation;
    // "/a" and "/a/" both become "/a/b" for the name "b".
    if (path_.GetLast() != u'/')
        path_ += u'/';
    path_ += name.ToString();
    return NoError;
}

}  // namespace IO
