#pragma once
// TE: fonts and text measuring. Widths come from a real font (DejaVu Sans
// Condensed, whose widths are close to the Mac's system font; measured through
// Cairo) or, for tests whose numbers must come out exactly,
// from fixed metrics: every code point advances kFixedAdvance x size
// (kFixedBoldAdvance for bold) and the cap height is kFixedCap x size.
#include <string>
#include <string_view>

#include "gs/UniString.h"

namespace TE {

// The family of the host's dialog font here.
inline constexpr const char* kDialogFamily = "DejaVu Sans Condensed";

constexpr double kFixedAdvance = 0.5;
constexpr double kFixedBoldAdvance = 0.6;
constexpr double kFixedCap = 0.7;

class FontFamily {
public:
    explicit FontFamily(std::string name = kDialogFamily) : name_(std::move(name)) { }
    const std::string& GetName() const { return name_; }
    // Height of a capital I at the given size, in points.
    double GetCapISize(double size) const;

private:
    std::string name_;
};

class Font {
public:
    enum Style { Plain = 0, Bold = 1 };

    Font() = default;
    Font(std::string family, double size, int style) : family_(std::move(family)), size_(size), style_(style) { }

    double GetSize() const { return size_; }
    void SetSize(double size) { size_ = size; }
    int GetStyle() const { return style_; }
    void SetStyle(int style) { style_ = style; }
    bool IsBold() const { return (style_ & Bold) != 0; }
    FontFamily GetFontFamily() const { return FontFamily(family_); }
    const std::string& GetFamilyName() const { return family_; }

    bool operator==(const Font&) const = default;

private:
    std::string family_ = kDialogFamily;
    double size_ = 13.0;
    int style_ = Plain;
};

class TextEngine {
public:
    // Advance width of a UTF-8 text in the font, in points.
    double GetTextWidthUtf8(std::string_view utf8, const Font& font) const;
    double GetTextWidth(const GS::UniString& text, const Font& font) const
    {
        return GetTextWidthUtf8(text.ToUtf8(), font);
    }
};

extern TextEngine textEngine;

// The text with every malformed byte replaced by U+FFFD, so that Cairo accepts it.
std::string ValidUtf8(std::string_view utf8);

// Number of code points of a UTF-8 text; a malformed byte counts as one.
std::size_t CountCodePoints(std::string_view utf8);

namespace Internal {
// Makes sure Cairo's and fontconfig's font caches are released at exit; every
// user of Cairo fonts calls it first.
void KeepFontCachesTidy();
}  // namespace Internal

namespace TestHooks {
// Switches between the real font and the fixed metrics; off at start.
void SetFixedMetrics(bool on);
bool FixedMetrics();
}  // namespace TestHooks

}  // namespace TE
