// The XML form of a property list, read by hand so that no input can abort
// the process or exhaust the stack: any malformed byte makes the whole list
// unreadable, as CoreFoundation's reader does.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macos/CFObject.h"
#include "macos/PropertyListParse.h"
#include "xl/XmlScan.h"

namespace {

// Stands for a value of a kind the stand-in leaves out (dates); never released.
const char kSkippedTag = 0;
// Distinct from null, so that containers can drop such a value and go on, while null makes the
// whole list unreadable.
const CFTypeRef kSkipped = &kSkippedTag;

// Owns one reference until handed on.
class Ref {
public:
    Ref() = default;
    explicit Ref(CFTypeRef value) : value_(value) { }
    // Not copyable, since two owners of one reference would release it twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { HostCF::Release(value_); }
    // Hands the reference to the caller and leaves null behind, so the destructor no longer gives
    // up the value.
    CFTypeRef Release()
    {
        CFTypeRef out = value_;
        value_ = nullptr;
        return out;
    }
    CFTypeRef Get() const { return value_; }

private:
    CFTypeRef value_ = nullptr;
};

// The six-bit value of a base64 character, or -1 for any other. Data filters out white space and
// '=' before asking.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// A recursive descent over text_ with the single cursor pos_. Value picks a reader by element
// name, and Dictionary and Array call Value again for their children. Each reader starts just past
// its opening tag and, on success, leaves pos_ just past the closing one. After a failure pos_ is
// not restored, so the caller has to give up too.
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : text_(text) { }

    CFTypeRef Document()
    {
        // A NUL anywhere, even inside a string, refuses the text before any parsing.
        if (text_.find('\0') != std::string_view::npos)
            return nullptr;
        // Steps over a UTF-8 byte order mark, which is neither white space nor a tag and would
        // make OpenTag fail.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        SkipMisc();
        std::string name;
        bool empty = false;
        if (!OpenTag(name, empty))
            return nullptr;
        if (name != "plist") {
            // A bare value without the plist wrapper is read as CoreFoundation does.
            Ref value(Known(Value(name, empty, 0)));
            SkipMisc();
            return value.Get() != nullptr && pos_ == text_.size() ? value.Release() : nullptr;
        }
        if (empty)
            return nullptr;
        SkipMisc();
        if (!OpenTag(name, empty))
            return nullptr;
        // The wrapper holds exactly one value: after it CloseTag must find </plist>, so a second
        // value makes the list unreadable. Ref releases the value on the failing paths.
        Ref value(Known(Value(name, empty, 0)));
        if (value.Get() == nullptr || !CloseTag("plist"))
            return nullptr;
        SkipMisc();
        return pos_ == text_.size() ? value.Release() : nullptr;
    }

private:
    // Turns the marker into null before a Ref can own it, as Ref would release it. A date as the
    // outermost value therefore makes the list unreadable.
    static CFTypeRef Known(CFTypeRef value) { return value == kSkipped ? nullptr : value; }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // substr throws when its start lies past the end, so pos_ must never exceed text_.size(). At
    // the end itself it yields an empty view and the answer is false.
    bool StartsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    void SkipSpace()
    {
        while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    // Skips white space, comments, the XML declaration and the document type.
    void SkipMisc()
    {
        for (;;) {
            SkipSpace();
            std::size_t end = std::string_view::npos;
            if (StartsWith("<!--"))
                end = Find("-->", 3);
            else if (StartsWith("<?"))
                end = Find("?>", 2);
            else if (StartsWith("<!DOCTYPE"))
                end = Find(">", 1);
            else
                return;
            if (end == std::string_view::npos) {
                pos_ = text_.size();
                return;
            }
            pos_ = end;
        }
    }

    // Position just past `s`, searching from here; npos when absent.
    std::size_t Find(std::string_view s, std::size_t length)
    {
        const std::size_t at = text_.find(s, pos_ + 1);
        return at == std::string_view::npos ? at : at + length;
    }

    // Reads "<name ...>" or "<name .../>"; attributes are skipped.
    bool OpenTag(std::string& name, bool& empty)
    {
        // Refuses a closing tag, so a caller that expects a value fails at "</" and does not take
        // it for a name.
        if (AtEnd() || text_[pos_] != '<' || StartsWith("</"))
            return false;
        const std::size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos)
            return false;
        std::string_view inside = text_.substr(pos_ + 1, close - pos_ - 1);
        // For <true/> the inside is "true/": the slash sets `empty` and is cut off, leaving
        // "true". With `empty` set there is no closing tag to read, and callers must not look for
        // one.
        empty = !inside.empty() && inside.back() == '/';
        if (empty)
            inside.remove_suffix(1);
        const std::size_t nameEnd = inside.find_first_of(" \t\r\n");
        name.assign(inside.substr(0, nameEnd));
        pos_ = close + 1;
        return !name.empty();
    }

    bool CloseTag(std::string_view name)
    {
        SkipMisc();
        // Compares only as many characters as the name has. A longer name such as </dictionary>
        // for "dict" is refused below, where '>' must follow after optional white space.
        if (!StartsWith("</") || text_.substr(pos_ + 2, name.size()) != name)
            return false;
        pos_ += 2 + name.size();
        SkipSpace();
        if (AtEnd() || text_[pos_] != '>')
            return false;
        ++pos_;
        return true;
    }

    // The character data up to "</name>", with entities and CDATA resolved.
    bool Text(std::string_view name, std::string& out)
    {
        // CDATA and comments also begin with '<', so they are tested before the plain '<' that
        // must start the closing tag. CDATA is copied as it stands and comments vanish: a<!-- b
        // -->c gives "ac". Any other element inside the text makes CloseTag, and so the whole
        // read, fail.
        for (;;) {
            if (AtEnd())
                return false;
            if (StartsWith("<![CDATA[")) {
                const std::size_t end = text_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos)
                    return false;
                out.append(text_.substr(pos_ + 9, end - pos_ - 9));
                pos_ = end + 3;
            } else if (StartsWith("<!--")) {
                const std::size_t end = text_.find("-->", pos_ + 4);
                if (end == std::string_view::npos)
                    return false;
                pos_ = end + 3;
            } else if (text_[pos_] == '<') {
                return CloseTag(name);
            } else if (text_[pos_] == '&') {
                if (!Entity(out))
                    return false;
            } else {
                out += text_[pos_++];
            }
        }
    }

    // Resolves the reference at pos_ and appends it to `out`: one of the five named entities or a
    // character number. Others are refused, since entities declared in a document type are not
    // read.
    bool Entity(std::string& out)
    {
        const std::size_t semi = text_.find(';', pos_);
        // Caps the name at 11 characters, enough for the largest code point, &#x10FFFF;, with a
        // few leading zeros.
        if (semi == std::string_view::npos || semi - pos_ > 12)
            return false;
        const std::string_view name = text_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // For &#x1F600; the name is "#x1F600", so the digits "1F600" are read in base 16.
            // Without the x they are decimal: &#65; gives "A".
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // from_chars stops at the first character it can't use, so `end` must reach the end of
            // the digits; a number too large for 32 bits shows up in `ec`. Surrogates are refused
            // because UTF-8 has no form for them.
            if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            Xlsx::AppendUtf8(out, cp);
        } else {
            return false;
        }
        return true;
    }

    // Reads the element whose opening tag OpenTag has just consumed. Returns a new reference,
    // kSkipped, or null when the list is unreadable.
    CFTypeRef Value(const std::string& name, bool empty, int depth)
    {
        // The outermost value has depth 0 and each container adds one, so recursion through
        // Dictionary and Array stops here rather than when the stack runs out.
        if (depth > HostCF::kMaxPropertyListDepth)
            return nullptr;
        if (name == "true" || name == "false") {
            if (!empty && !CloseTag(name))
                return nullptr;
            return new __CFBoolean(name == "true");
        }
        if (name == "dict")
            return empty ? new __CFDictionary : Dictionary(depth);
        if (name == "array")
            return empty ? HostCF::MakeArray({}) : Array(depth);
        // The remaining kinds hold only text. For an empty element the text stays empty, which is
        // valid for <string/> and <data/>, while Number refuses it.
        std::string text;
        if (!empty && !Text(name, text))
            return nullptr;
        if (name == "string")
            return HostCF::MakeString(text);
        if (name == "integer" || name == "real")
            return Number(text, name == "integer");
        if (name == "data")
            return Data(text);
        // Text has already consumed the content and closing tag, so parsing can go on behind the
        // date. The content itself is not checked.
        if (name == "date")
            return kSkipped;
        return nullptr;
    }

    CFTypeRef Dictionary(int depth)
    {
        // Ref releases the unfinished dictionary on every early return. CFTypeRef points to const,
        // hence the cast to fill the entries in place.
        Ref dict(new __CFDictionary);
        auto* entries = &const_cast<__CFDictionary*>(static_cast<const __CFDictionary*>(dict.Get()))->entries;
        for (;;) {
            SkipMisc();
            if (StartsWith("</"))
                return CloseTag("dict") ? dict.Release() : nullptr;
            std::string name;
            bool empty = false;
            // Keys and values must alternate: anything but <key> here, or a key with no value
            // after it, makes the list unreadable.
            if (!OpenTag(name, empty) || name != "key")
                return nullptr;
            std::string key;
            if (!empty && !Text("key", key))
                return nullptr;
            SkipMisc();
            if (!OpenTag(name, empty))
                return nullptr;
            CFTypeRef value = Value(name, empty, depth + 1);
            if (value == nullptr)
                return nullptr;
            if (value != kSkipped)
                entries->emplace_back(std::move(key), value);
        }
    }

    CFTypeRef Array(int depth)
    {
        std::vector<CFTypeRef> values;
        // Until MakeArray takes the list, these references have no other owner, so each failing
        // path goes through here. It returns null so that callers can return its result directly.
        auto release = [&values] {
            for (CFTypeRef v : values)
                HostCF::Release(v);
            return nullptr;
        };
        for (;;) {
            SkipMisc();
            if (StartsWith("</"))
                return CloseTag("array") ? HostCF::MakeArray(values) : release();
            std::string name;
            bool empty = false;
            if (!OpenTag(name, empty))
                return release();
            CFTypeRef value = Value(name, empty, depth + 1);
            if (value == nullptr)
                return release();
            if (value != kSkipped)
                values.push_back(value);
        }
    }

    static CFTypeRef Number(std::string_view text, bool integer)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
            text.remove_suffix(1);
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        double value = 0;
        const char* end = text.data() + text.size();
        if (integer) {
            long long whole = 0;
            const auto result = std::from_chars(text.data(), end, whole);
            // The whole text must be used up, so "12px" fails, as do an empty text and a whole
            // number outside the range of long long. from_chars also ignores the locale, so the
            // decimal point of a real is always '.'.
            if (result.ec != std::errc() || result.ptr != end)
                return nullptr;
            value = static_cast<double>(whole);
        } else {
            const auto result = std::from_chars(text.data(), end, value);
            if (result.ec != std::errc() || result.ptr != end)
                return nullptr;
        }
        // Both kinds are held as a double, so whole numbers beyond 2^53 may be rounded.
        return new __CFNumber(value);
    }

    static CFTypeRef Data(std::string_view text)
    {
        auto* data = new __CFData;
        std::uint32_t bits = 0;
        int count = 0;
        for (char c : text) {
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '=')
                continue;
            const int v = Base64Value(c);
            if (v < 0) {
                HostCF::Release(data);
                return nullptr;
            }
            // Each character adds six bits, and four make three bytes: "TWFu" is 19, 22, 5, 46,
            // which join to 0x4D616E, the bytes of "Man".
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
            if (++count == 4) {
                data->bytes += static_cast<char>(bits >> 16);
                data->bytes += static_cast<char>((bits >> 8) & 0xFF);
                data->bytes += static_cast<char>(bits & 0xFF);
                bits = 0;
                count = 0;
            }
        }
        // What is left over decides the tail, not the number of '=' signs. Two characters hold 12
        // bits, one byte and 4 spare bits: "TQ" is 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, "M".
        // Three hold 18 bits, two bytes and 2 spare. A single one has too few bits for a byte and
        // is refused.
        if (count == 2) {
            data->bytes += static_cast<char>(bits >> 4);
        } else if (count == 3) {
            data->bytes += static_cast<char>(bits >> 10);
            data->bytes += static_cast<char>((bits >> 2) & 0xFF);
        } else if (count == 1) {
            HostCF::Release(data);
            return nullptr;
        }
        return data;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

namespace HostCF {

// The reader keeps only a view, so `bytes` has to stay valid until this call returns.
CFTypeRef ParseXmlPropertyList(std::string_view bytes) { return XmlReader(bytes).Document(); }

}  // namespace HostCF
