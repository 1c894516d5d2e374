#pragma once
// The benchmarks' project workbook: 300 fields x 500 project columns, two
// thirds unique texts and one third numbers with a number or date format, as
// people keep a project database. Written once per process to a temporary
// file that is removed at exit.
#include <string>

namespace kxvbench {

constexpr int kFields = 300;
constexpr int kProjects = 500;

// `extraSheet` adds a sheet of 100,000 rows the reader never needs;
// `categories` puts "Custom" and "Category" columns left of "Field Name"
// (field f is Custom in group "Group f%5").
std::string WorkbookPath(bool extraSheet, bool categories = false);

}  // namespace kxvbench
