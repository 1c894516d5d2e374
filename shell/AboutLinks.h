#pragma once
// The maker's addresses and the notice shown in the About dialog. They are
// settings: compiled-in values that tests may replace.
#include <string>

namespace Shell::AboutLinks {

struct Values {
    std::string homeAddress;     // opened in the browser
    std::string homeText;        // shown for it: its host name
    std::string supportAddress;  // shown as it is, opened as a mailto: address
    std::string notice;          // the fixed one-line notice
};

const Values& Current();

namespace TestHooks {
void Set(const Values& values);
void Reset();
}  // namespace TestHooks

}  // namespace Shell::AboutLinks
