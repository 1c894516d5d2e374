#pragma once
// LibreOffice's soffice, for the tests that take it as a second reader.
#include <string>

namespace kxvtest {

// Its path, or "" when LibreOffice is not installed.
std::string FindSoffice();

}  // namespace kxvtest
