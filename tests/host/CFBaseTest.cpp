/*
 * Checks the CoreFoundation string, URL and bundle calls against fixed inputs and the exact UTF-8
 * they must give. Results go through Text, which turns a CFString into a std::string that can be
 * compared. Every object a test creates or copies is released by that test, and null is never
 * passed to CFRelease except where the abort itself is expected. The locale is process-wide state,
 * so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macos/CFBundle.h"
#include "macos/CFLocale.h"

namespace {

std::string Text(CFStringRef string)
{
    // The maximum size leaves out the closing NUL, hence the one byte more; without it a string
    // that fills the buffer would be reported as having no text.
    std::vector<char> buffer(
        static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1));
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        return "(no text)";
    return buffer.data();
}

TEST(CFBaseStandIn, ReleasingNullAbortsAsOnTheMac) { EXPECT_DEATH(CFRelease(nullptr), "CFRelease called with NULL"); }

TEST(CFBaseStandIn, APathWithANulInsideNamesNoBundle)
{
    // "/usr\0/x" must not open "/usr" as a bundle.
    const std::string path("/usr\0/x", 7);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const unsigned char*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    // Making the URL must succeed, so that the null below is the bundle's refusal and not the
    // URL's.
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(CFBundleCreate(nullptr, url), nullptr);
    CFRelease(url);
}

// The folding and normalising the file-name keys use, with the flags and
// locales the documentation names.
TEST(CFBaseStandIn, StringsFoldAndNormaliseInPlace)
{
    // Folds first and normalises second, each only if asked: flags of 0 skip the folding, a
    // negative form skips the normalising. Form D is itself 0, so the test for a form has to be >=
    // 0.
    const auto folded = [](const char* text, CFStringCompareFlags flags, CFLocaleRef locale,
                           CFStringNormalizationForm form) {
        CFStringRef source = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, source);
        // The mutable copy has its own characters and outlives its source.
        CFRelease(source);
        if (flags != 0)
            CFStringFold(copy, flags, locale);
        if (form >= 0)
            CFStringNormalize(copy, form);
        std::string out = Text(copy);
        CFRelease(copy);
        return out;
    };
    // Has to come before the copy of the current locale, which is how the test gets a Turkish one.
    HostLocale::SetCurrent("tr_TR");
    CFLocaleRef turkish = CFLocaleCopyCurrent();
    ASSERT_NE(turkish, nullptr);
    const struct {
        const char* text;
        CFStringCompareFlags flags;
        bool turkic;
        CFStringNormalizationForm form;
        const char* want;
    } cases[] = {
        {"Stra\xC3\x9F"
         "e",
         kCFCompareCaseInsensitive, false, -1, "strasse"},
        {"I\xC4\xB0\xC4\xB1", kCFCompareCaseInsensitive, false, -1, "ii\xCC\x87\xC4\xB1"},
        {"I\xC4\xB0", kCFCompareCaseInsensitive, true, -1, "\xC4\xB1i"},  // Turkish: I is ı's capital
        {"\xC3\x84rzte", kCFCompareDiacriticInsensitive, false, -1, "Arzte"},
        {"\xC3\x84rzte", kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive, false, -1, "arzte"},
        {"\xC3\xA4", 0, false, kCFStringNormalizationFormD, "a\xCC\x88"},
        {"a\xCC\x88", 0, false, kCFStringNormalizationFormC, "\xC3\xA4"},
        {"\xEF\xAC\x81", 0, false, kCFStringNormalizationFormKC, "fi"},  // the ﬁ ligature
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(folded(c.text, c.flags, c.turkic ? turkish : nullptr, c.form), c.want);
    }
    CFRelease(turkish);
    HostLocale::ResetCurrent();

    // A copy limited in length keeps whole characters; the house is two
    // UTF-16 units.
    CFStringRef source = CFStringCreateWithCString(nullptr,
                                                   "a\xF0\x9F\x8F\xA0"
                                                   "b",
                                                   kCFStringEncodingUTF8);
    // One unit for a, two for the house and one for b.
    EXPECT_EQ(CFStringGetLength(source), 4);
    // A limit of 2 falls between the house's two units, so the house goes as a whole and only the
    // a is left.
    CFMutableStringRef cut = CFStringCreateMutableCopy(nullptr, 2, source);
    EXPECT_EQ(Text(cut), "a");
    CFRelease(cut);
    CFRelease(source);
    // Bytes that are not UTF-8 make no string; a null string aborts.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingUTF8), nullptr);
    EXPECT_DEATH(CFStringFold(nullptr, kCFCompareCaseInsensitive, nullptr), "CFStringFold called with NULL");
}

}  // namespace
