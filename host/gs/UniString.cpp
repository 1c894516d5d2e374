/*
 * Implements a UTF-16 string that takes UTF-8 in and gives UTF-8 out. Text passes through a
 * decoder and an encoder that replace malformed input with U+FFFD, while ICU supplies case
 * mapping, case folding and the white space test. Lengths and positions count 16-bit units, so a
 * character above U+FFFF takes two. The editing methods clamp or ignore positions past the end
 * instead of letting std::u16string throw, and formatting runs over UTF-8 before its result is
 * decoded.
 */
#include "gs/UniString.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <vector>

namespace GS {
namespace {

std::u16string Utf8To16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    // Malformed sequences become U+FFFD, one per bad byte.
    while (p < end) {
        unsigned char c = *p;
        char32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            // A value that a shorter form could hold is refused. C0 80 decodes to 0, so C0 yields
            // U+FFFD, the position moves one byte, and 80 yields a second U+FFFD.
            len = cp >= 0x80 ? 2 : 1;
            if (len == 1)
                cp = 0xFFFD;
        } else if ((c >> 4) == 0xE && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // Besides overlong forms this refuses D800 to DFFF, which UTF-16 reserves for
            // surrogates and which would look like half a pair in the output.
            len = (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ? 3 : 1;
            if (len == 1)
                cp = 0xFFFD;
        } else if ((c >> 3) == 0x1E && end - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
                   (p[3] & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            len = (cp >= 0x10000 && cp <= 0x10FFFF) ? 4 : 1;
            if (len == 1)
                cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits 0x3D give D83D and its lower ten
            // 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        p += len;
    }
    return out;
}

std::string Utf16To8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // The bound on i + 1 keeps a high surrogate at the end from reading past it. Unpaired
        // surrogates fall to the next branch and are written as U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps the text as a whole, since the result may be longer than its source: ß in upper case is SS.
// If ICU reports a failure, the text comes back unchanged.
std::u16string MapCase(const std::u16string& text, CaseMap map)
{
    if (text.empty())
        return text;
    std::u16string out(text.size() + 8, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &err);
    // On overflow ICU returns the length needed, so the second call gets a buffer of exactly that
    // size. The error code is reset because ICU functions do nothing when handed a failure. The
    // missing terminator merely raises a warning, which U_FAILURE does not count.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), u'\0');
        err = U_ZERO_ERROR;
        n = map(reinterpret_cast<UChar*>(out.data()), n, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), "", &err);
    }
    if (U_FAILURE(err))
        return text;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Testing single units is enough, as no Unicode white space lies above U+FFFF.
bool IsSpace(char16_t ch) { return u_isUWhiteSpace(ch); }

}  // namespace

UniString::UniString(const char* utf8) : text_(utf8 ? Utf8To16(utf8) : std::u16string()) { }
UniString::UniString(const std::string& utf8) : text_(Utf8To16(utf8)) { }
UniString::UniString(std::string_view utf8) : text_(Utf8To16(utf8)) { }
UniString::UniString(const char16_t* text) : text_(text ? text : u"") { }

UniString UniString::FromUtf8(std::string_view utf8) { return UniString(utf8); }
std::string UniString::ToUtf8() const { return Utf16To8(text_); }

UniString& UniString::Append(const UniString& other)
{
    text_ += other.text_;
    return *this;
}

UniString& UniString::operator+=(UniChar ch)
{
    text_.push_back(ch);
    return *this;
}

bool UniString::IsEqual(const UniString& other, CaseComparison cs) const { return Compare(other, cs) == 0; }

int UniString::Compare(const UniString& other, CaseComparison cs) const
{
    // Goes by units, whereas the folded path goes by code points, so U+FF21 sorts after U+1F600
    // (D83D DE00) here and before it there.
    if (cs == CaseSensitive)
        return text_.compare(other.text_);
    // Simple case folding, one character to one, as the host compares: ß
    // stays ß and so differs from "ss".
    const std::u16string& a = text_;
    const std::u16string& b = other.text_;
    int32_t i = 0, j = 0;
    const int32_t na = static_cast<int32_t>(a.size()), nb = static_cast<int32_t>(b.size());
    while (i < na && j < nb) {
        UChar32 ca, cb;
        U16_NEXT(a.data(), i, na, ca);
        U16_NEXT(b.data(), j, nb, cb);
        ca = u_foldCase(ca, U_FOLD_CASE_DEFAULT);
        cb = u_foldCase(cb, U_FOLD_CASE_DEFAULT);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // At least one side is used up here. For "ab" against "abc" this gives 0 - 1, so the shorter
    // text sorts first.
    return (i < na) - (j < nb);
}

bool UniString::BeginsWith(const UniString& prefix) const { return text_.starts_with(prefix.text_); }
bool UniString::EndsWith(const UniString& suffix) const { return text_.ends_with(suffix.text_); }

USize UniString::FindFirst(const UniString& part, USize from) const
{
    const auto pos = text_.find(part.text_, from);
    return pos == std::u16string::npos ? MaxUSize : static_cast<USize>(pos);
}

USize UniString::FindFirst(UniChar ch, USize from) const
{
    const auto pos = text_.find(ch, from);
    return pos == std::u16string::npos ? MaxUSize : static_cast<USize>(pos);
}

UniString UniString::GetSubstring(USize from, USize length) const
{
    // substr throws for a start past the end; a length that is too large it cuts by itself.
    if (from >= text_.size())
        return UniString();
    return UniString(text_.substr(from, length));
}

UniString UniString::GetSuffix(USize length) const
{
    if (length >= text_.size())
        return *this;
    return UniString(text_.substr(text_.size() - length));
}

void UniString::DeleteFirst()
{
    if (!text_.empty())
        text_.erase(0, 1);
}

void UniString::DeleteLast()
{
    if (!text_.empty())
        text_.pop_back();
}

void UniString::Delete(USize from, USize length)
{
    if (from < text_.size())
        text_.erase(from, length);
}

void UniString::Insert(USize at, const UniString& part)
{
    text_.insert(at < text_.size() ? at : text_.size(), part.text_);
}

void UniString::ReplaceAll(const UniString& what, const UniString& with)
{
    // An empty pattern matches at every position, so the loop below would not end.
    if (what.IsEmpty())
        return;
    std::size_t pos = 0;
    while ((pos = text_.find(what.text_, pos)) != std::u16string::npos) {
        text_.replace(pos, what.text_.size(), with.text_);
        // Skipping the inserted text keeps it from being searched again: replacing "a" with "aa"
        // in "aba" gives "aabaa" and stops.
        pos += with.text_.size();
    }
}

void UniString::Trim()
{
    TrimRight();
    TrimLeft();
}

void UniString::TrimLeft()
{
    std::size_t i = 0;
    while (i < text_.size() && IsSpace(text_[i]))
        ++i;
    text_.erase(0, i);
}

void UniString::TrimRight()
{
    while (!text_.empty() && IsSpace(text_.back()))
        text_.pop_back();
}

void UniString::SetToUpperCase() { text_ = MapCase(text_, u_strToUpper); }
void UniString::SetToLowerCase() { text_ = MapCase(text_, u_strToLower); }

UniString UniString::ToUpperCase() const
{
    UniString copy(*this);
    copy.SetToUpperCase();
    return copy;
}

UniString UniString::ToLowerCase() const
{
    UniString copy(*this);
    copy.SetToLowerCase();
    return copy;
}

// Hashes the same units that operator== compares, as hash containers need. Texts that are equal
// only when case is ignored may hash differently.
std::size_t UniString::Hash() const { return std::hash<std::u16string>()(text_); }

namespace PrintfDetail {

UniString Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the retry needs its own copy, which both exits below
    // close with va_end.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return UniString();
    }
    // n leaves out the terminator: 255 characters fit the 256 bytes, while 256 take the retry with
    // a buffer of 257.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.assign(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return UniString(out);
}

}  // namespace PrintfDetail
}  // namespace GS
