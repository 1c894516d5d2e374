#include "core/Ascii.h"

#include <gtest/gtest.h>

using Core::LowerAscii;

TEST(Ascii, LowerAsciiLowersOnlyAsciiCapitals)
{
    EXPECT_EQ(LowerAscii("Pvx Backups"), "pvx backups");
    EXPECT_EQ(LowerAscii(""), "");
    // É (C3 89) and Ä (C3 84) keep their bytes; the length never changes.
    EXPECT_EQ(LowerAscii("\xC3\x89T\xC3\x84.DOCX"), "\xC3\x89t\xC3\x84.docx");
    EXPECT_EQ(LowerAscii("AZ@[`az"), "az@[`az");
}
