/*
 * Reads JSON text in one forward pass by recursive descent, and writes strings and numbers as
 * JSON. Parse sets a Parser on the caller's text; ParseValue chooses a branch by the first
 * character, and arrays and objects call it again one level deeper. The steps share the cursor
 * pos_, and the first false travels straight up to Parse, which clears the half-filled value.
 * Quote and Number keep no state and work without the parser.
 */
#include "trv/Json.h"

#include <cmath>
#include <cstdint>

#include "core/Utf8.h"
#include "trv/NumberText.h"

namespace Trv::Json {
namespace {

// The outermost value has depth 0 and only a greater depth than this fails, so depths 0 to 32
// pass. The limit bounds the recursion, and with it the stack a deeply nested text can use.
constexpr int kMaxDepth = 32;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Marks only how far a number may reach; whether the characters form one is left to ReadDecimal.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// Reads forward only; every step answers false on failure.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) { }

    void SkipSpace()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }

    bool ParseValue(Value& value, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        // Starting from a null value, the branch for false need set only the kind, and the one for
        // null nothing.
        value = Value();
        // At the end of the text no branch below matches, so control reaches ParseNumber, which
        // finds no character and fails.
        char c = AtEnd() ? '\0' : text_[pos_];
        if (!AtEnd() && c == '"') {
            value.kind = kString;
            return ParseString(value.text);
        }
        if (!AtEnd() && c == '[')
            return ParseArray(value, depth);
        if (!AtEnd() && c == '{')
            return ParseObject(value, depth);
        if (!AtEnd() && c == 't') {
            value.kind = kBool;
            value.boolean = true;
            return Literal("true");
        }
        if (!AtEnd() && c == 'f') {
            value.kind = kBool;
            return Literal("false");
        }
        if (!AtEnd() && c == 'n')
            return Literal("null");
        value.kind = kNumber;
        return ParseNumber(value.number);
    }

    // Needs pos_ on the opening quote, which both callers have checked, and leaves it just past
    // the closing one. Bytes from 0x80 up are copied unchanged.
    bool ParseString(std::string& out)
    {
        out.clear();
        ++pos_;  // the opening quote
        for (;;) {
            if (AtEnd())
                return false;
            // Unsigned, because UTF-8 bytes in a signed char would be negative and fail the
            // control character test below.
            unsigned char c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (AtEnd())
                return false;
            char e = text_[pos_++];
            switch (e) {
            case '"':
            case '/':
            case '\\':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t unit = 0;
                if (!Hex4(unit))
                    return false;
                // A low surrogate is valid only after a high one, and the branch below reads those
                // as a pair.
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    uint32_t low = 0;
                    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        return false;
                    pos_ += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    // Joins the pair into one code point: D83D and DE00 give 65536 + 61 * 1024 +
                    // 512 = 128512, which is U+1F600.
                    unit = 0x10000 + (unit - 0xD800) * 1024 + (low - 0xDC00);
                }
                Core::AppendUtf8(out, unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    // Reads exactly four hex digits of either case: 00e9 gives 14 * 16 + 9 = 233. On failure pos_
    // may already have moved, which is harmless as the whole parse ends there.
    bool Hex4(uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd())
                return false;
            char c = text_[pos_++];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
            out = out * 16 + digit;
        }
        return true;
    }

private:
    bool ParseArray(Value& value, int depth)
    {
        value.kind = kArray;
        ++pos_;
        SkipSpace();
        // The empty array is settled here because the loop below wants a value first and after
        // each comma; that is also how [1,] fails.
        if (!AtEnd() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            Value item;
            if (!ParseValue(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
            SkipSpace();
            if (AtEnd())
                return false;
            char c = text_[pos_++];
            if (c == ']')
                return true;
            if (c != ',')
                return false;
        }
    }

    bool ParseObject(Value& value, int depth)
    {
        value.kind = kObject;
        ++pos_;
        SkipSpace();
        if (!AtEnd() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipSpace();
            // A key must follow the brace and each comma, so a trailing comma stops here.
            if (AtEnd() || text_[pos_] != '"')
                return false;
            std::string key;
            if (!ParseString(key))
                return false;
            SkipSpace();
            if (AtEnd() || text_[pos_] != ':')
                return false;
            ++pos_;
            SkipSpace();
            Value member;
            if (!ParseValue(member, depth + 1))
                return false;
            value.members[key] = std::move(member);  // the last one wins
            SkipSpace();
            if (AtEnd())
                return false;
            char c = text_[pos_++];
            if (c == '}')
                return true;
            if (c != ',')
                return false;
        }
    }

    // Compares only the word's own length: in "truex" it accepts "true", and the caller then fails
    // on the x. The callers have seen a character at pos_, so compare can't throw for a start past
    // the end.
    bool Literal(const char* word)
    {
        std::string_view expected(word);
        if (text_.compare(pos_, expected.size(), expected) != 0)
            return false;
        pos_ += expected.size();
        return true;
    }

    // Takes the longest run of number characters and accepts it only if ReadDecimal uses all of it
    // and the result is finite. Both out and pos_ change only on success.
    bool ParseNumber(double& out)
    {
        std::size_t start = pos_;
        std::size_t end = pos_;
        if (end < text_.size() && text_[end] == '-')
            ++end;
        while (end < text_.size() && IsNumberChar(text_[end]))
            ++end;
        if (end == start)
            return false;
        std::string_view taken(text_.data() + start, end - start);
        double value = 0.0;
        std::size_t used = 0;
        if (!ReadDecimal(taken, value, used) || used != taken.size() || !std::isfinite(value))
            return false;
        out = value;
        pos_ = end;
        return true;
    }

    // A reference, so the text must outlive the parser.
    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The pointer leads into members and is good only while this value keeps that entry.
const Value* Value::Find(const std::string& key) const
{
    if (kind != kObject)
        return nullptr;
    auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
}

bool Parse(const std::string& text, Value& value)
{
    Parser parser(text);
    parser.SkipSpace();
    bool ok = parser.ParseValue(value, 0);
    if (ok) {
        parser.SkipSpace();
        // Anything but white space after the first value fails the whole text.
        ok = parser.AtEnd();
    }
    if (!ok)
        value = Value();
    return ok;
}

std::string Quote(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string Number(double x, int decimals)
{
    if (!std::isfinite(x))
        return "0";
    // Below 9e15, which is under 2 to the 53rd, a whole double converts exactly; 2.0 gives "2"
    // whatever decimals says. Larger whole numbers go to Fixed.
    if (x == std::floor(x) && std::fabs(x) < 9e15) {
        long long whole = static_cast<long long>(x);
        return std::to_string(whole);  // minus zero converts to 0
    }
    return Fixed(x, decimals < 0 ? 0 : decimals);
}

}  // namespace Trv::Json
