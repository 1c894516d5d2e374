#pragma once
// The host's Unicode string: UTF-16 code units, converted from and to UTF-8 at
// the boundary. Case mapping and white space follow ICU (root locale), fixed
// here in one place.
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "gs/GSTypes.h"

namespace GS {

enum CaseComparison { CaseSensitive, CaseInsensitive };

class UniString {
public:
    // A UTF-8 copy of the text, alive as long as this object.
    class CStr {
    public:
        explicit CStr(std::string text) : text_(std::move(text)) { }
        const char* Get() const { return text_.c_str(); }
        operator const char*() const { return text_.c_str(); }

    private:
        std::string text_;
    };

    UniString() = default;
    UniString(const char* utf8);  // NOLINT: implicit like the host's
    UniString(const std::string& utf8);
    UniString(std::string_view utf8);
    UniString(const char16_t* text);
    UniString(std::u16string text) : text_(std::move(text)) { }
    UniString(UniChar ch, USize count = 1) : text_(count, ch) { }

    static UniString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    CStr ToCStr() const { return CStr(ToUtf8()); }
    const std::u16string& Units() const { return text_; }

    USize GetLength() const { return static_cast<USize>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Clear() { text_.clear(); }
    UniChar operator[](USize index) const { return text_[index]; }
    UniChar GetLast() const { return text_.empty() ? UniChar(0) : text_.back(); }

    UniString& Append(const UniString& other);
    UniString& operator+=(const UniString& other) { return Append(other); }
    UniString& operator+=(UniChar ch);
    friend UniString operator+(UniString a, const UniString& b) { return a += b; }

    bool IsEqual(const UniString& other, CaseComparison cs = CaseSensitive) const;
    bool operator==(const UniString& other) const { return text_ == other.text_; }
    bool operator!=(const UniString& other) const { return text_ != other.text_; }
    bool operator<(const UniString& other) const { return text_ < other.text_; }
    // Negative, zero or positive, code unit by code unit (or case-folded).
    int Compare(const UniString& other, CaseComparison cs = CaseSensitive) const;

    bool BeginsWith(const UniString& prefix) const;
    bool EndsWith(const UniString& suffix) const;
    bool Contains(const UniString& part) const { return FindFirst(part) != MaxUSize; }
    // Index of the first occurrence, MaxUSize when absent.
    USize FindFirst(const UniString& part, USize from = 0) const;
    USize FindFirst(UniChar ch, USize from = 0) const;
    UniString GetSubstring(USize from, USize length) const;
    UniString GetPrefix(USize length) const { return GetSubstring(0, length); }
    UniString GetSuffix(USize length) const;

    void DeleteFirst();
    void DeleteLast();
    void Delete(USize from, USize length);
    void Insert(USize at, const UniString& part);
    void ReplaceAll(const UniString& what, const UniString& with);

    // White space is Unicode white space.
    void Trim();
    void TrimLeft();
    void TrimRight();

    void SetToUpperCase();
    void SetToLowerCase();
    UniString ToUpperCase() const;
    UniString ToLowerCase() const;

    // printf-style formatting over a UTF-8 format; "%s" takes UTF-8 texts or
    // UniStrings, "%d", "%u", "%.3f" and the rest are the C library's.
    template <typename... Args> static UniString Printf(const UniString& format, const Args&... args);

    std::size_t Hash() const;

private:
    std::u16string text_;
};

namespace PrintfDetail {
UniString Format(const char* format, ...);

template <typename T> struct Arg {
    explicit Arg(const T& value) : value_(value) { }
    T Get() const { return value_; }
    T value_;
};
template <> struct Arg<UniString> {
    explicit Arg(const UniString& value) : text_(value.ToUtf8()) { }
    const char* Get() const { return text_.c_str(); }
    std::string text_;
};
template <> struct Arg<std::string> {
    explicit Arg(const std::string& value) : text_(value) { }
    const char* Get() const { return text_.c_str(); }
    const std::string& text_;
};
template <std::size_t N> struct Arg<char[N]> {
    explicit Arg(const char (&value)[N]) : text_(value) { }
    const char* Get() const { return text_; }
    const char* text_;
};
}  // namespace PrintfDetail

template <typename... Args> UniString UniString::Printf(const UniString& format, const Args&... args)
{
    const std::string fmt = format.ToUtf8();
    return PrintfDetail::Format(fmt.c_str(), PrintfDetail::Arg<Args>(args).Get()...);
}

inline UniString operator+(const char* a, const UniString& b) { return UniString(a) + b; }

}  // namespace GS

template <> struct std::hash<GS::UniString> {
    std::size_t operator()(const GS::UniString& s) const { return s.Hash(); }
};
