#pragma once
// A seeded stand-in project for the sync tests: verbs to lay out Project Info,
// build workbook rows, answer the sync's questions and read back what the
// sync wrote to the report window and to Project Info.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "pvx/ExcelReader.h"

namespace kxvtest {

// "Group" then "  Field = value" lines, as ProjectInfoLines gives them.
using Layout = std::vector<std::string>;

class SyncTest : public ::testing::Test {
protected:
    // Project Info from lines: "[Group]" starts a group, "Field = value"
    // adds a field; a field name ending in "*" is calculated, in "!" may not
    // move, in "+" is a user's custom field.
    static void Seed(const Layout& lines);
    // Project Info now, in the same form (no flags).
    static Layout ProjectInfoLines();

    static Pvx::ProjectInfoField Row(const char* name, const char* value, const char* category = "", int kind = 0);

    // Answers for the questions, in order: 1 the first button, 2 the second.
    static void Answer(std::vector<short> buttons);
    // Report lines written so far, from the first line of `from` on.
    static std::vector<std::string> Report(size_t from = 0);
    static std::vector<std::string> AlertTitles();
};

}  // namespace kxvtest
