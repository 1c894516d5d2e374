#pragma once
// A layer name as the DXF reader keeps it: each distinct name is stored once
// and every entity and point on it holds a pointer to that copy, so a point
// costs no string. Reads as the std::string it names; empty when unset.
#include <iosfwd>
#include <string>

namespace Trv {

class DxfName {
public:
    DxfName() = default;
    // A name given by hand (tests, callers building entities themselves): kept
    // once for the whole process, so it stays valid wherever the name goes.
    DxfName(const std::string& name);
    // A name kept by its owner (the parser's name store); null for no name.
    static DxfName Of(const std::string* kept)
    {
        DxfName name;
        name.text_ = kept;
        return name;
    }

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    bool empty() const { return text_ == nullptr || text_->empty(); }

    friend bool operator==(const DxfName& a, const DxfName& b) { return a.text_ == b.text_ || a.str() == b.str(); }
    friend bool operator==(const DxfName& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const DxfName& a, const char* b) { return a.str() == b; }

private:
    const std::string* text_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const DxfName& name);

}  // namespace Trv
