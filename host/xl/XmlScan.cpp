#include "xl/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <deque>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Xlsx {

namespace {

// Character classes, looked up once per byte on the hot paths.
enum : unsigned char {
    kSpace = 1,      // XML white space
    kNameEnd = 2,    // ends a tag or attribute name
    kTextStop = 4,   // '<', or what plain text must not hold: '&', CR
    kValueStop = 8,  // a quote, '<', or what a plain attribute value must not hold
    kNameStop = 16,  // ends a name, or its prefix (':')
};

constexpr auto kClasses = [] {
    struct Table {
        unsigned char bits[256] = {};
    } table;
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        table.bits[c] |= kSpace | kNameEnd;
    for (const unsigned char c : {'>', '/', '='})
        table.bits[c] |= kNameEnd;
    for (int c = 0; c < 256; ++c) {
        if ((table.bits[c] & kNameEnd) != 0 || c == ':')
            table.bits[c] |= kNameStop;
    }
    for (const unsigned char c : {'<', '&', '\r'})
        table.bits[c] |= kTextStop;
    for (const unsigned char c : {'"', '\'', '<', '&', '\r', '\n', '\t'})
        table.bits[c] |= kValueStop;
    return table;
}();

inline bool Is(char c, unsigned char classes) { return (kClasses.bits[static_cast<unsigned char>(c)] & classes) != 0; }

inline bool IsSpace(char c) { return Is(c, kSpace); }

// The first '<' in [p, end), or end; `plain` turns false when a reference or
// a CR comes before it. Sixteen bytes at a time: texts are most of a
// shared-strings part.
inline const char* FindTextEnd(const char* p, const char* end, bool& plain)
{
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto ltBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lt)));
        const auto special = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, amp), _mm_cmpeq_epi8(block, cr))));
        if (ltBits != 0) {
            const auto at = static_cast<unsigned>(__builtin_ctz(ltBits));
            if ((special & ((1u << at) - 1)) != 0)
                plain = false;
            return p + at;
        }
        if (special != 0)
            plain = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (Is(*p, kTextStop)) {
            if (*p == '<')
                return p;
            plain = false;
        }
    }
    return end;
}

#ifdef __SSE2__
inline __m128i Equal(__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); }
#endif

// The first byte from p that ends a name or its prefix, or end. Names vary
// in length; a whole block at once spares a mispredicted branch per tag.
inline const char* FindNameStop(const char* p, const char* end)
{
    // Most names are a few letters long.
    if (end - p >= 4) {
        if (Is(p[0], kNameStop))
            return p;
        if (Is(p[1], kNameStop))
            return p + 1;
        if (Is(p[2], kNameStop))
            return p + 2;
        if (Is(p[3], kNameStop))
            return p + 3;
        p += 4;
    }
#ifdef __SSE2__
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_or_si128(Equal(block, ' '), Equal(block, '>')),
                                                   _mm_or_si128(Equal(block, '/'), Equal(block, '='))),
                                      _mm_or_si128(_mm_or_si128(Equal(block, '\n'), Equal(block, '\r')),
                                                   Equal(block, '\t'))),
                         Equal(block, ':'));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(marks));
        if (bits != 0)
            return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    while (p < end && !Is(*p, kNameStop))
        ++p;
    return p;
}

// The end of the name starting at p: the first name-end byte, or end.
// `local` is where the local name starts: past the last ':', if any.
inline const char* FindNameEnd(const char* p, const char* end, const char*& local)
{
    local = p;
    for (;;) {
        const char* stop = FindNameStop(p, end);
        if (stop == end || *stop != ':')
            return stop;
        p = local = stop + 1;
    }
}

// The closing `quote` of an attribute value starting at p, a '<' (which no
// value may hold), or end; `plain` turns false when a reference or a white
// space other than a blank comes first.
inline const char* FindValueEnd(const char* p, const char* end, char quote, bool& plain)
{
#ifdef __SSE2__
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto stop =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(Equal(block, quote), Equal(block, '<'))));
        const auto special = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Equal(block, '&'), Equal(block, '\r')),
                                           _mm_or_si128(Equal(block, '\n'), Equal(block, '\t')))));
        if (stop != 0) {
            const auto at = static_cast<unsigned>(__builtin_ctz(stop));
            if ((special & ((1u << at) - 1)) != 0)
                plain = false;
            return p + at;
        }
        if (special != 0)
            plain = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (!Is(c, kValueStop))
            continue;
        if (c == quote || c == '<')
            return p;
        if (c != '"' && c != '\'')
            plain = false;
    }
    return end;
}

// Appends [p, end) to `out` with entity and character references decoded and
// line ends normalised; `attribute` also turns white space into blanks.
bool Decode(const char* p, const char* end, bool attribute, std::string& out)
{
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
        const char* stop = amp == nullptr ? end : amp;
        for (const char* q = p; q < stop; ++q) {
            char c = *q;
            if (c == '\r') {
                if (q + 1 < stop && q[1] == '\n')
                    continue;
                c = '\n';
            }
            if (attribute && (c == '\n' || c == '\t'))
                c = ' ';
            out += c;
        }
        if (amp == nullptr)
            break;
        const char* semi = static_cast<const char*>(std::memchr(amp, ';', static_cast<size_t>(end - amp)));
        if (semi == nullptr)
            return false;
        const std::string_view ref(amp + 1, static_cast<size_t>(semi - amp - 1));
        if (ref == "amp") {
            out += '&';
        } else if (ref == "lt") {
            out += '<';
        } else if (ref == "gt") {
            out += '>';
        } else if (ref == "quot") {
            out += '"';
        } else if (ref == "apos") {
            out += '\'';
        } else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            unsigned long cp = 0;
            const size_t first = hex ? 2 : 1;
            if (first >= ref.size())
                return false;
            for (size_t i = first; i < ref.size(); ++i) {
                const char c = ref[i];
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    return false;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                if (cp > 0x10FFFF)
                    return false;
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            AppendUtf8(out, cp);
        } else {
            return false;  // undefined entity: without a DTD there are no others
        }
        p = semi + 1;
    }
    return true;
}

// UTF-16 with a byte-order mark, as UTF-8; false on a broken surrogate pair.
bool FromUtf16(const std::string& in, std::string& out)
{
    const bool little = static_cast<unsigned char>(in[0]) == 0xFF;
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(in[i]);
        const auto b = static_cast<unsigned char>(in[i + 1]);
        return little ? static_cast<unsigned long>(a | (b << 8)) : static_cast<unsigned long>((a << 8) | b);
    };
    out.reserve(in.size());
    for (size_t i = 2; i + 1 < in.size(); i += 2) {
        unsigned long cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= in.size())
                return false;
            const unsigned long low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

}  // namespace

// Parses the text it is fed; a construct cut by the end of a piece waits in
// the buffer for the next one.
class XmlReader {
public:
    explicit XmlReader(XmlHandler& handler) : handler_(handler), shortcuts_(handler.ReadsShortcuts()) { }

    bool Feed(const char* data, size_t size, bool last, std::string& error)
    {
        if (failed_) {
            error = error_;
            return false;
        }
        if (!started_) {
            if (size > 0)
                pending_.append(data, size);
            if (pending_.size() < 3 && !last)
                return true;
            started_ = true;
            const auto* b = reinterpret_cast<const unsigned char*>(pending_.data());
            if (pending_.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
                utf16_ = true;
            else if (pending_.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
                pending_.erase(0, 3);
            data = nullptr;
            size = 0;
            buffer_.swap(pending_);
        }
        if (utf16_) {
            // Rare enough to be converted in one go at the end.
            if (size > 0)
                buffer_.append(data, size);
            if (!last)
                return true;
            std::string utf8;
            if (!FromUtf16(buffer_, utf8))
                return Fail("malformed UTF-16 text", error);
            buffer_.clear();
            if (!Run(utf8.data(), utf8.size(), true, error))
                return false;
        } else if (!FeedUtf8(data, size, last, error)) {
            return false;
        }
        if (last && !(sawRoot_ && depth_ == 0))
            return Fail("the XML document ends early", error);
        return true;
    }

private:
    // Parses the piece in place; only a construct it leaves unfinished is
    // copied, and completed from the next piece.
    bool FeedUtf8(const char* data, size_t size, bool last, std::string& error)
    {
        if (!buffer_.empty()) {
            // A construct longer than the pieces is parsed from its start on
            // every try: try again only once the text carried has doubled,
            // so that a long one costs linear time.
            if (!last && buffer_.size() + size < retryAt_) {
                if (size > 0)
                    buffer_.append(data, size);
                return true;
            }
            // Most carried constructs end at the next '>'.
            const char* gt = size > 0 ? static_cast<const char*>(std::memchr(data, '>', size)) : nullptr;
            const size_t head = gt == nullptr ? size : static_cast<size_t>(gt - data) + 1;
            if (head > 0)
                buffer_.append(data, head);
            data += head;
            size -= head;
            if (!RunBuffer(last && size == 0, error))
                return false;
            if (!buffer_.empty()) {
                if (size == 0)
                    return true;
                buffer_.append(data, size);
                return RunBuffer(last, error);
            }
        }
        size_t used = 0;
        if (!Run(data, size, last, error, &used))
            return false;
        if (used < size) {
            buffer_.assign(data + used, size - used);
            retryAt_ = 2 * buffer_.size();
        }
        return true;
    }

    // Parses the buffer and drops what was consumed.
    bool RunBuffer(bool last, std::string& error)
    {
        size_t used = 0;
        const bool ok = Run(buffer_.data(), buffer_.size(), last, error, &used);
        buffer_.erase(0, used);
        retryAt_ = 2 * buffer_.size();
        return ok;
    }

    bool Run(const char* begin, size_t size, bool last, std::string& error, size_t* used = nullptr)
    {
        p_ = begin;
        end_ = begin + size;
        last_ = last;
        const bool ok = Parse();
        OwnOpenNames();
        const auto consumed = static_cast<size_t>(p_ - begin);
        offset_ += consumed;
        if (used != nullptr)
            *used = consumed;
        if (!ok)
            return Fail("malformed XML near byte " + std::to_string(offset_), error);
        return true;
    }

    enum Step { kDone, kMore, kBad };

    bool Fail(const std::string& message, std::string& error)
    {
        failed_ = true;
        error_ = error = message;
        return false;
    }

    // Parses what the buffer holds; stops before an unfinished construct.
    bool Parse()
    {
        while (p_ < end_) {
            if (*p_ != '<') {
                // One pass finds the text's end and whether it needs decoding.
                bool plain = true;
                const char* lt = FindTextEnd(p_, end_, plain);
                if (lt == end_) {
                    const char* safe = last_ ? end_ : SafeTextEnd(p_, end_);
                    if (safe > p_ && !EmitText(p_, safe))
                        return false;
                    p_ = safe;
                    return true;
                }
                if (!EmitText(p_, lt, plain))
                    return false;
                p_ = lt;
            }
            if (shortcuts_ && depth_ > 0) {
                if (const char* next = handler_.Shortcut(p_, end_)) {
                    p_ = next;
                    continue;
                }
            }
            const Step step = Construct();
            if (step == kBad)
                return false;
            if (step == kMore)
                return !last_;
        }
        return true;
    }

    // Text may end in the middle of a reference or a CR LF pair: keep those
    // for the next piece.
    static const char* SafeTextEnd(const char* from, const char* to)
    {
        const char* safe = to;
        for (const char* q = to; q > from && to - q < 16;) {
            --q;
            if (*q == ';')
                break;
            if (*q == '&') {
                safe = q;
                break;
            }
        }
        if (safe > from && safe[-1] == '\r')
            --safe;
        return safe;
    }

    Step Construct()
    {
        const size_t left = static_cast<size_t>(end_ - p_);
        if (left < 2)
            return kMore;
        if (p_[1] == '/')
            return EndTag();
        if (p_[1] == '!') {
            if (left < 9)
                return StartsWithPrefix("<!--") || StartsWithPrefix("<![CDATA[") ? kMore : kBad;
            if (std::memcmp(p_, "<!--", 4) == 0)
                return SkipPast(4, "-->", false);
            if (std::memcmp(p_, "<![CDATA[", 9) == 0)
                return SkipPast(9, "]]>", true);
            return kBad;  // DOCTYPE and other declarations are refused
        }
        if (p_[1] == '?')
            return SkipPast(2, "?>", false);
        if (depth_ == 0 && sawRoot_)
            return kBad;
        return StartTag();
    }

    bool StartsWithPrefix(const char* marker) const
    {
        const size_t left = static_cast<size_t>(end_ - p_);
        return std::memcmp(p_, marker, std::min(left, std::strlen(marker))) == 0;
    }

    bool EmitText(const char* from, const char* to)
    {
        const char* q = from;
        while (q < to && *q != '&' && *q != '\r')
            ++q;
        return EmitText(from, to, q == to);
    }

    // `plain`: the text holds no reference and no CR.
    bool EmitText(const char* from, const char* to, bool plain)
    {
        if (depth_ == 0) {
            for (const char* q = from; q < to; ++q) {
                if (!IsSpace(*q))
                    return false;
            }
            return true;
        }
        if (plain) {
            handler_.Text(from, static_cast<size_t>(to - from));
            return true;
        }
        text_.clear();
        if (!Decode(from, to, false, text_))
            return false;
        handler_.Text(text_.data(), text_.size());
        return true;
    }

    Step SkipPast(size_t skip, const char* marker, bool cdata)
    {
        const std::string_view rest(p_ + skip, static_cast<size_t>(end_ - p_) - skip);
        const size_t at = rest.find(marker);
        if (at == std::string_view::npos)
            return kMore;
        if (cdata) {
            if (depth_ == 0)
                return kBad;
            handler_.Text(rest.data(), at);
        }
        p_ = rest.data() + at + std::strlen(marker);
        return kDone;
    }

    // What follows the last ':'. Names are short: a plain loop beats the
    // library's search.
    static std::string_view LocalName(std::string_view qualified)
    {
        for (size_t i = qualified.size(); i > 0; --i) {
            if (qualified[i - 1] == ':')
                return std::string_view(qualified.data() + i, qualified.size() - i);
        }
        return qualified;
    }

    // Whether the n bytes at a and b are the same; names are short.
    static bool SameBytes(const char* a, const char* b, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    static bool SameName(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    // An open element's name points into the text being parsed; only the
    // names still open when a piece ends are copied (OwnOpenNames), so most
    // elements cost no copy at all.
    void Push(std::string_view qualified, size_t local)
    {
        if (depth_ == open_.size())
            open_.push_back({qualified, local});
        else
            open_[depth_] = {qualified, local};
        ++depth_;
    }

    void Pop()
    {
        --depth_;
        viewsFrom_ = std::min(viewsFrom_, depth_);
    }

    void OwnOpenNames()
    {
        for (; viewsFrom_ < depth_; ++viewsFrom_) {
            while (owned_.size() <= viewsFrom_)
                owned_.emplace_back();
            std::string& copy = owned_[viewsFrom_];
            copy.assign(open_[viewsFrom_].qualified.data(), open_[viewsFrom_].qualified.size());
            open_[viewsFrom_].qualified = copy;
        }
    }

    void StartAttributes()
    {
        attrs_.count_ = 0;
        attrs_.decodedItems_.clear();
        attrs_.decoded_.clear();
    }

    void AddAttribute(std::string_view name, std::string_view value)
    {
        if (attrs_.count_ == attrs_.items_.size())
            attrs_.items_.push_back({name, value});
        else
            attrs_.items_[attrs_.count_] = {name, value};
        ++attrs_.count_;
    }

    Step StartTag()
    {
        const char* localStart;
        const char* q = FindNameEnd(p_ + 1, end_, localStart);
        if (q >= end_)
            return kMore;
        if (q == p_ + 1)
            return kBad;
        const std::string_view qualified(p_ + 1, static_cast<size_t>(q - p_ - 1));
        const std::string_view local(localStart, static_cast<size_t>(q - localStart));
        StartAttributes();
        for (;;) {
            while (q < end_ && IsSpace(*q))
                ++q;
            if (q >= end_)
                return kMore;
            if (*q == '>') {
                FinishAttributes();
                p_ = q + 1;
                sawRoot_ = true;
                Push(qualified, static_cast<size_t>(localStart - qualified.data()));
                handler_.Start(local, attrs_);
                return kDone;
            }
            if (*q == '/') {
                if (q + 1 >= end_)
                    return kMore;
                if (q[1] != '>')
                    return kBad;
                FinishAttributes();
                p_ = q + 2;
                sawRoot_ = true;
                handler_.Start(local, attrs_);
                handler_.End(local);
                return kDone;
            }
            const Step step = Attribute(q);
            if (step != kDone)
                return step;
        }
    }

    Step Attribute(const char*& q)
    {
        const char* nameStart = q;
        const char* localStart;
        q = FindNameEnd(q, end_, localStart);
        if (q == nameStart)
            return kBad;
        const std::string_view qualified(nameStart, static_cast<size_t>(q - nameStart));
        const std::string_view local(localStart, static_cast<size_t>(q - localStart));
        // Usually name="value", with no white space around the '='.
        if (end_ - q >= 2 && *q == '=' && (q[1] == '"' || q[1] == '\'')) {
            ++q;
        } else {
            while (q < end_ && IsSpace(*q))
                ++q;
            if (q >= end_)
                return kMore;
            if (*q != '=')
                return kBad;
            ++q;
            while (q < end_ && IsSpace(*q))
                ++q;
            if (q >= end_)
                return kMore;
            if (*q != '"' && *q != '\'')
                return kBad;
        }
        const char quote = *q++;
        bool plain = true;
        const char* close = FindValueEnd(q, end_, quote, plain);
        if (close < end_ && *close == '<')
            return kBad;
        if (close + 1 >= end_)
            return kMore;
        // The next thing must be white space or the tag's end.
        if (!IsSpace(close[1]) && close[1] != '>' && close[1] != '/')
            return kBad;
        // Namespace declarations are not attributes; "xmlns:r" must not pass
        // for an attribute "r".
        if (qualified.size() >= 5 && qualified[0] == 'x' &&
            (qualified == "xmlns" || qualified.substr(0, 6) == "xmlns:")) {
            q = close + 1;
            return kDone;
        }
        if (plain) {
            AddAttribute(local, std::string_view(q, static_cast<size_t>(close - q)));
        } else {
            const size_t at = attrs_.decoded_.size();
            if (!Decode(q, close, true, attrs_.decoded_))
                return kBad;
            attrs_.decodedItems_.push_back({attrs_.count_, at, attrs_.decoded_.size() - at});
            AddAttribute(local, std::string_view());
        }
        q = close + 1;
        return kDone;
    }

    // Points decoded values into the scratch buffer, now that it no longer
    // grows.
    void FinishAttributes()
    {
        for (const XmlAttributes::Decoded& d : attrs_.decodedItems_)
            attrs_.items_[d.item].value = std::string_view(attrs_.decoded_).substr(d.offset, d.length);
    }

    Step EndTag()
    {
        const char* nameStart = p_ + 2;
        // Usually the open element's name follows, and the '>' at once.
        if (depth_ > 0) {
            const OpenName& open = open_[depth_ - 1];
            const size_t n = open.qualified.size();
            if (static_cast<size_t>(end_ - nameStart) > n && nameStart[n] == '>' &&
                SameBytes(nameStart, open.qualified.data(), n)) {
                Pop();
                p_ = nameStart + n + 1;
                handler_.End(std::string_view(nameStart + open.local, n - open.local));
                return kDone;
            }
        }
        const char* gt = nameStart;
        while (gt < end_ && *gt != '>')
            ++gt;
        if (gt == end_)
            return kMore;
        if (depth_ == 0)
            return kBad;
        const char* nameEnd = gt;
        while (nameEnd > nameStart && IsSpace(nameEnd[-1]))
            --nameEnd;
        const std::string_view qualified(nameStart, static_cast<size_t>(nameEnd - nameStart));
        if (!SameName(qualified, open_[depth_ - 1].qualified))
            return kBad;
        Pop();
        p_ = gt + 1;
        handler_.End(LocalName(qualified));
        return kDone;
    }

    XmlHandler& handler_;
    const bool shortcuts_;
    std::string buffer_;   // an unfinished construct carried to the next piece
    size_t retryAt_ = 0;   // the buffer's size at which to parse it again
    std::string pending_;  // the first bytes, until the encoding is known
    size_t offset_ = 0;    // bytes of the document already parsed
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    bool last_ = false;
    bool started_ = false;
    bool utf16_ = false;
    bool sawRoot_ = false;
    bool failed_ = false;
    std::string error_;
    struct OpenName {
        std::string_view qualified;
        size_t local;  // where the local name starts in it
    };
    std::vector<OpenName> open_;     // open elements, [0, depth_)
    size_t viewsFrom_ = 0;           // open_[viewsFrom_, depth_) point into the current piece
    std::deque<std::string> owned_;  // copies of the others' names; a deque never moves them
    size_t depth_ = 0;
    XmlAttributes attrs_;
    std::string text_;
};

XmlStreamParser::XmlStreamParser(XmlHandler& handler) : reader_(std::make_unique<XmlReader>(handler)) { }

XmlStreamParser::~XmlStreamParser() = default;

bool XmlStreamParser::Feed(const char* data, size_t size, bool last) { return reader_->Feed(data, size, last, error_); }

std::optional<std::string_view> Attr(const XmlAttributes& attrs, std::string_view name)
{
    for (size_t i = 0; i < attrs.Size(); ++i) {
        if (attrs[i].name == name)
            return attrs[i].value;
    }
    return std::nullopt;
}

}  // namespace Xlsx
