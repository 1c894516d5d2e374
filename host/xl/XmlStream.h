#pragma once
// A move-only owner of an expat parser that hands elements to a handler by
// their local names (any namespace prefix removed), so transitional and
// strict workbooks and prefixed writers read alike.
#include <string>

struct XML_ParserStruct;

namespace Xlsx {

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `attrs` holds name, value pairs, null-terminated; names keep prefixes
    // (use Attr to look one up by local name).
    virtual void Start(const char* name, const char** attrs) = 0;
    virtual void End(const char* name) = 0;
    virtual void Text(const char* data, int length) = 0;
};

// The value of the attribute whose local name is `name`, or null.
const char* Attr(const char** attrs, const char* name);

class XmlStream {
public:
    explicit XmlStream(XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Feeds the next bytes; `last` marks the end of the document. False on
    // malformed XML, with Error() describing it.
    bool Feed(const char* data, size_t size, bool last);
    const std::string& Error() const { return error_; }

private:
    XML_ParserStruct* parser_;
    XmlHandler& handler_;
    std::string error_;
};

// Parses a whole document held in memory.
bool ParseXml(const std::string& document, XmlHandler& handler, std::string& error);

}  // namespace Xlsx
