#pragma once
#include <rapidjson/document.h>

namespace Core {

// The value of member `name`, or null when `object` is no object or has no
// such member. FindMember gives the first of repeated names, the one that
// counts. A pointer rather than an iterator: comparing RapidJSON's const and
// non-const member iterators is ambiguous under C++20.
inline const rapidjson::Value* JsonMember(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace Core
