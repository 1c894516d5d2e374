/*
 * Builds the shared bits of dialog wording, with the ellipsis and the curly quotes spelled out as
 * UTF-8 bytes.
 */
#include "pvx/ui/DialogTexts.h"

namespace Pvx::DialogTexts {

GS::UniString Ellipsis(const GS::UniString& text) { return text + "\xE2\x80\xA6"; }

GS::UniString Count(unsigned n, const char* singular, const char* plural)
{
    return GS::UniString::Printf("%u ", n) + (n == 1 ? singular : plural);
}

GS::UniString Quoted(const GS::UniString& text) { return GS::UniString("\xE2\x80\x9C") + text + "\xE2\x80\x9D"; }

}  // namespace Pvx::DialogTexts
