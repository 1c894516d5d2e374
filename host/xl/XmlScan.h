#pragma once
// A small non-validating XML reader for the parts of a workbook package. It
// walks the text with memchr as it is inflated, chunk by chunk, and hands
// elements to a handler
// by their local names (any namespace prefix removed), so transitional and
// strict workbooks and prefixed writers read alike. Well-formedness is
// checked (nesting, quoting, entities); a DOCTYPE is refused, so no entity is
// ever expanded. Several times faster than a general parser on the large
// worksheet and shared-string parts, which decides a workbook's open time.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/CharCodes.h"

namespace Xlsx {

// The attributes of one start tag, decoded; the views are valid during the
// Start call only (they point into the document or a scratch buffer).
class XmlAttributes {
public:
    struct Attribute {
        std::string_view name;  // local name
        std::string_view value;
    };
    size_t Size() const { return count_; }
    const Attribute& operator[](size_t i) const { return items_[i]; }

private:
    friend class XmlReader;
    struct Decoded {
        size_t item;    // index in items_
        size_t offset;  // in decoded_
        size_t length;
    };
    std::vector<Attribute> items_;  // [0, count_) in use; kept from tag to tag
    size_t count_ = 0;
    std::vector<Decoded> decodedItems_;  // the values that needed decoding
    std::string decoded_;
};

using HostText::AppendUtf8;

// Whether `name` is `expected`. Handlers compare names on every tag; with the
// length known here the comparison is a few inline instructions rather than a
// library call.
template <size_t N> inline bool NameIs(std::string_view name, const char (&expected)[N])
{
    if (name.size() != N - 1)
        return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (name[i] != expected[i])
            return false;
    }
    return true;
}

// For handlers' shortcuts: the end of the character data at `text` when it
// needs no decoding (no reference, no CR) and `close` follows it whole before
// `end`; null otherwise.
inline const char* PlainTextBefore(const char* text, const char* end, std::string_view close)
{
    const char* p = text;
    while (p < end && *p != '<' && *p != '&' && *p != '\r')
        ++p;
    if (static_cast<size_t>(end - p) < close.size() || close.compare(0, close.size(), p, close.size()) != 0)
        return nullptr;
    return p;
}

// The value of the attribute whose local name is `name`, if there is one.
std::optional<std::string_view> Attr(const XmlAttributes& attrs, std::string_view name);

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `name` is the local name; valid during the call only.
    virtual void Start(std::string_view name, const XmlAttributes& attrs) = 0;
    virtual void End(std::string_view name) = 0;
    // Character data with entities decoded; may come in several pieces.
    virtual void Text(const char* data, size_t length) = 0;

    // A construct the handler knows, at `p` (a '<') inside the root element,
    // read whole at once: the handler acts as the events it stands for would
    // have it act and returns the end of what it read; null leaves the text
    // to the reader. It must read only well-formed constructs that lie whole
    // in [p, end) and open and close the same elements. Asked only of
    // handlers whose ReadsShortcuts() is true.
    virtual const char* Shortcut(const char* /*p*/, const char* /*end*/) { return nullptr; }
    bool ReadsShortcuts() const { return readsShortcuts_; }

protected:
    bool readsShortcuts_ = false;
};

class XmlReader;

// Parses a document fed in pieces (UTF-8, or UTF-16 with a byte-order mark);
// only an unfinished construct is kept between pieces.
class XmlStreamParser {
public:
    explicit XmlStreamParser(XmlHandler& handler);
    ~XmlStreamParser();
    XmlStreamParser(const XmlStreamParser&) = delete;
    XmlStreamParser& operator=(const XmlStreamParser&) = delete;

    // `last` marks the end of the document. False, with Error() set, once
    // the text is not well-formed.
    bool Feed(const char* data, size_t size, bool last);
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<XmlReader> reader_;
    std::string error_;
};

}  // namespace Xlsx
