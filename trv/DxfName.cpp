#include "trv/DxfName.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace Trv {

DxfName::DxfName(const std::string& name)
{
    if (name.empty())
        return;
    // Set elements keep their address; names given by hand are few.
    static std::mutex guard;
    static std::unordered_set<std::string> kept;
    std::lock_guard<std::mutex> lock(guard);
    text_ = &*kept.insert(name).first;
}

const std::string& DxfName::str() const
{
    static const std::string none;
    return text_ ? *text_ : none;
}

std::ostream& operator<<(std::ostream& out, const DxfName& name) { return out << name.str(); }

}  // namespace Trv
