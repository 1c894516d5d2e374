#include "xl/XmlScan.h"

#include <algorithm>
#include <cstring>

namespace Xlsx {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameEnd(char c)
{
    return IsSpace(c) || c == '>' || c == '/' || c == '=';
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
    explicit XmlReader(XmlHandler& handler) : handler_(handler) {}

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
                if (size > 0)
                    buffer_.append(data, size);
                return RunBuffer(last, error);
            }
        }
        size_t used = 0;
        if (!Run(data, size, last, error, &used))
            return false;
        if (used < size)
            buffer_.assign(data + used, size - used);
        return true;
    }

    // Parses the buffer and drops what was consumed.
    bool RunBuffer(bool last, std::string& error)
    {
        size_t used = 0;
        const bool ok = Run(buffer_.data(), buffer_.size(), last, error, &used);
        buffer_.erase(0, used);
        return ok;
    }

    bool Run(const char* begin, size_t size, bool last, std::string& error, size_t* used = nullptr)
    {
        p_ = begin;
        end_ = begin + size;
        last_ = last;
        const bool ok = Parse();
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
            const char* lt = static_cast<const char*>(std::memchr(p_, '<', static_cast<size_t>(end_ - p_)));
            if (lt == nullptr) {
                const char* safe = last_ ? end_ : SafeTextEnd(p_, end_);
                if (safe > p_ && !EmitText(p_, safe))
                    return false;
                p_ = safe;
                return true;
            }
            if (lt > p_ && !EmitText(p_, lt))
                return false;
            p_ = lt;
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
        if (depth_ == 0) {
            for (const char* q = from; q < to; ++q) {
                if (!IsSpace(*q))
                    return false;
            }
            return true;
        }
        // Most texts are short and plain: one pass decides.
        const char* q = from;
        while (q < to && *q != '&' && *q != '\r')
            ++q;
        if (q == to) {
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

    static std::string_view LocalName(std::string_view qualified)
    {
        const size_t colon = qualified.rfind(':');
        return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    }

    // The open elements' names live in reused strings: no allocation per tag.
    void Push(std::string_view qualified)
    {
        if (depth_ == stack_.size())
            stack_.emplace_back(qualified);
        else
            stack_[depth_].assign(qualified.data(), qualified.size());
        ++depth_;
    }

    Step StartTag()
    {
        const char* q = p_ + 1;
        while (q < end_ && !IsNameEnd(*q))
            ++q;
        if (q >= end_)
            return kMore;
        if (q == p_ + 1)
            return kBad;
        const std::string_view qualified(p_ + 1, static_cast<size_t>(q - p_ - 1));
        attrs_.items_.clear();
        attrs_.decodedOffsets_.clear();
        attrs_.decoded_.clear();
        for (;;) {
            while (q < end_ && IsSpace(*q))
                ++q;
            if (q >= end_)
                return kMore;
            if (*q == '>') {
                FinishAttributes();
                p_ = q + 1;
                sawRoot_ = true;
                Push(qualified);
                handler_.Start(LocalName(qualified), attrs_);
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
                handler_.Start(LocalName(qualified), attrs_);
                handler_.End(LocalName(qualified));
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
        while (q < end_ && !IsNameEnd(*q))
            ++q;
        if (q == nameStart)
            return kBad;
        const std::string_view qualified(nameStart, static_cast<size_t>(q - nameStart));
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
        const char quote = *q++;
        const char* close = q;
        bool plain = true;
        for (; close < end_ && *close != quote; ++close) {
            const char c = *close;
            if (c == '<')
                return kBad;
            if (c == '&' || c == '\r' || c == '\n' || c == '\t')
                plain = false;
        }
        if (close + 1 >= end_)
            return kMore;
        // The next thing must be white space or the tag's end.
        if (!IsSpace(close[1]) && close[1] != '>' && close[1] != '/')
            return kBad;
        // Namespace declarations are not attributes; "xmlns:r" must not pass
        // for an attribute "r".
        if (qualified == "xmlns" || qualified.substr(0, 6) == "xmlns:") {
            q = close + 1;
            return kDone;
        }
        const size_t colon = qualified.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        if (plain) {
            attrs_.items_.push_back({local, std::string_view(q, static_cast<size_t>(close - q))});
            attrs_.decodedOffsets_.push_back(std::string::npos);
        } else {
            const size_t at = attrs_.decoded_.size();
            if (!Decode(q, close, true, attrs_.decoded_))
                return kBad;
            attrs_.items_.push_back({local, std::string_view()});
            attrs_.decodedOffsets_.push_back(at);
            attrs_.decodedOffsets_.push_back(attrs_.decoded_.size() - at);
        }
        q = close + 1;
        return kDone;
    }

    // Points decoded values into the scratch buffer, now that it no longer
    // grows.
    void FinishAttributes()
    {
        size_t k = 0;
        for (XmlAttributes::Attribute& attr : attrs_.items_) {
            const size_t at = attrs_.decodedOffsets_[k++];
            if (at != std::string::npos)
                attr.value = std::string_view(attrs_.decoded_).substr(at, attrs_.decodedOffsets_[k++]);
        }
    }

    Step EndTag()
    {
        const char* nameStart = p_ + 2;
        const char* gt = static_cast<const char*>(std::memchr(nameStart, '>', static_cast<size_t>(end_ - nameStart)));
        if (gt == nullptr)
            return kMore;
        if (depth_ == 0)
            return kBad;
        const char* nameEnd = gt;
        while (nameEnd > nameStart && IsSpace(nameEnd[-1]))
            --nameEnd;
        const std::string_view qualified(nameStart, static_cast<size_t>(nameEnd - nameStart));
        if (qualified != stack_[depth_ - 1])
            return kBad;
        --depth_;
        p_ = gt + 1;
        handler_.End(LocalName(qualified));
        return kDone;
    }

    XmlHandler& handler_;
    std::string buffer_;    // an unfinished construct carried to the next piece
    std::string pending_;   // the first bytes, until the encoding is known
    size_t offset_ = 0;     // bytes of the document already parsed
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    bool last_ = false;
    bool started_ = false;
    bool utf16_ = false;
    bool sawRoot_ = false;
    bool failed_ = false;
    std::string error_;
    std::vector<std::string> stack_;  // open elements' qualified names, [0, depth_)
    size_t depth_ = 0;
    XmlAttributes attrs_;
    std::string text_;
};

XmlStreamParser::XmlStreamParser(XmlHandler& handler) : reader_(std::make_unique<XmlReader>(handler)) {}

XmlStreamParser::~XmlStreamParser() = default;

bool XmlStreamParser::Feed(const char* data, size_t size, bool last)
{
    return reader_->Feed(data, size, last, error_);
}

std::optional<std::string_view> Attr(const XmlAttributes& attrs, std::string_view name)
{
    for (size_t i = 0; i < attrs.Size(); ++i) {
        if (attrs[i].name == name)
            return attrs[i].value;
    }
    return std::nullopt;
}

}  // namespace Xlsx
