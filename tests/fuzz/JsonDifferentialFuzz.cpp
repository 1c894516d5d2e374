// The suite's one JSON parse against the strict reader it wraps: the JSON
// library on its own, iterative, with the same nesting limit and no NUL
// byte. They must agree on every text, except that where the strict reader
// stops at a well-formed number too large for a double, the suite's parse
// reads null in its place and goes on. Checked with and without the UTF-8
// check the feed uses.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include "core/JsonParse.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the JSON number grammar's longest match at `at`, 0 for none.
std::size_t NumberLength(const std::string& text, std::size_t at)
{
    std::size_t i = at;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    if (i < n && text[i] == '0') {
        ++i;
    } else if (i < n && IsDigit(text[i])) {
        while (i < n && IsDigit(text[i]))
            ++i;
    } else {
        return 0;
    }
    if (i + 1 < n && text[i] == '.' && IsDigit(text[i + 1])) {
        i += 2;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - at;
}

unsigned Depth(const rapidjson::Value& root)
{
    unsigned deepest = 0;
    std::vector<std::pair<const rapidjson::Value*, unsigned>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [value, depth] = open.back();
        open.pop_back();
        if (value->IsArray()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& item : value->GetArray())
                open.emplace_back(&item, depth + 1);
        } else if (value->IsObject()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& member : value->GetObject())
                open.emplace_back(&member.value, depth + 1);
        }
    }
    return deepest;
}

// Equal trees; a null on the suite's side may stand for a number of a size at
// the edge of a double's range on the strict side.
bool Same(const rapidjson::Value& ours, const rapidjson::Value& strict)
{
    std::vector<std::pair<const rapidjson::Value*, const rapidjson::Value*>> pending{{&ours, &strict}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->IsNull() && b->IsNumber() && !(std::fabs(b->GetDouble()) < 1e308))
            continue;
        if (a->GetType() != b->GetType())
            return false;
        if (a->IsArray()) {
            if (a->Size() != b->Size())
                return false;
            for (rapidjson::SizeType i = 0; i < a->Size(); ++i)
                pending.emplace_back(&(*a)[i], &(*b)[i]);
        } else if (a->IsObject()) {
            if (a->MemberCount() != b->MemberCount())
                return false;
            for (auto ia = a->MemberBegin(), ib = b->MemberBegin(); ia != a->MemberEnd(); ++ia, ++ib) {
                if (ia->name != ib->name)
                    return false;
                pending.emplace_back(&ia->value, &ib->value);
            }
        } else if (a->IsNumber()) {
            const bool sameKind =
                a->IsInt64() == b->IsInt64() && a->IsUint64() == b->IsUint64() && a->IsDouble() == b->IsDouble();
            const bool sameValue = a->IsDouble()   ? (a->GetDouble() == b->GetDouble() ||
                                                    (std::isnan(a->GetDouble()) && std::isnan(b->GetDouble())))
                                   : a->IsUint64() ? a->GetUint64() == b->GetUint64()
                                                   : a->GetInt64() == b->GetInt64();
            if (!sameKind || !sameValue)
                return false;
        } else if (*a != *b) {
            return false;
        }
    }
    return true;
}

enum class Strict { kRefused, kAccepted, kTooLong };

// The strict reader, taking null for each well-formed number it stops at as
// too large for a double (one parse per number, so only a few are taken).
template <unsigned flags> Strict StrictWithNulls(std::string text, rapidjson::Document& doc)
{
    if (std::memchr(text.data(), '\0', text.size()) != nullptr)
        return Strict::kRefused;
    for (int replaced = 0; replaced <= 64; ++replaced) {
        doc.Parse<rapidjson::kParseIterativeFlag | flags>(text.data(), text.size());
        if (!doc.HasParseError())
            return Depth(doc) <= Core::kMaxJsonDepth ? Strict::kAccepted : Strict::kRefused;
        if (doc.GetParseError() != rapidjson::kParseErrorNumberTooBig)
            return Strict::kRefused;
        const std::size_t at = doc.GetErrorOffset();
        const std::size_t length = NumberLength(text, at);
        if (length == 0)
            __builtin_trap();  // the library named no number there
        const std::string token = text.substr(at, length);
        errno = 0;
        const double value = std::strtod(token.c_str(), nullptr);
        // The library's own limits within a double's range stay refusals.
        if (!(errno == ERANGE && std::fabs(value) > 1.0))
            return Strict::kRefused;
        text.replace(at, length, "null");
    }
    return Strict::kTooLong;
}

template <unsigned flags> void Compare(const std::string& text)
{
    rapidjson::Document strict;
    const Strict verdict = StrictWithNulls<flags>(text, strict);
    if (verdict == Strict::kTooLong)
        return;
    rapidjson::Document ours;
    const bool oursOk = Core::ParseJson<flags>(text, ours);
    if (oursOk != (verdict == Strict::kAccepted) || (oursOk && !Same(ours, strict)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Compare<0>(text);
    Compare<rapidjson::kParseValidateEncodingFlag>(text);
    return 0;
}
