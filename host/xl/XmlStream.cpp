/*
 * Drives an expat parser over XML bytes and passes its element and text events to an XmlHandler,
 * with prefixes cut from element names. The constructor registers the handler as expat's user
 * data, which the callbacks cast back, so the handler must outlive the stream. Events arrive
 * inside Feed, in document order.
 */
#include "xl/XmlStream.h"

#include <climits>
#include <cstring>

#include <expat.h>

namespace Xlsx {

namespace {

const char* LocalName(const char* name)
{
    // Cuts at the last colon: "x:row" gives "row", a pointer into the same string, so it lives no
    // longer than `name`.
    const char* colon = std::strrchr(name, ':');
    return colon == nullptr ? name : colon + 1;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs)
{
    static_cast<XmlHandler*>(data)->Start(LocalName(name), attrs);
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    static_cast<XmlHandler*>(data)->End(LocalName(name));
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    static_cast<XmlHandler*>(data)->Text(text, length);
}

}  // namespace

const char* Attr(const char** attrs, const char* name)
{
    // Names sit at even indexes, each followed by its value; the first match wins.
    for (size_t i = 0; attrs[i] != nullptr; i += 2) {
        if (std::strcmp(LocalName(attrs[i]), name) == 0)
            return attrs[i + 1];
    }
    return nullptr;
}

XmlStream::XmlStream(XmlHandler& handler) : parser_(XML_ParserCreate("UTF-8")), handler_(handler)
{
    if (parser_ != nullptr) {
        XML_SetUserData(parser_, &handler_);
        XML_SetElementHandler(parser_, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser_, OnText);
    }
}

XmlStream::~XmlStream()
{
    if (parser_ != nullptr)
        XML_ParserFree(parser_);
}

bool XmlStream::Feed(const char* data, size_t size, bool last)
{
    if (parser_ == nullptr) {
        error_ = "no XML parser";
        return false;
    }
    // XML_Parse takes an int length, so larger input goes in INT_MAX slices with `last` false;
    // only the remainder may end the document.
    while (size > INT_MAX) {
        if (!Feed(data, INT_MAX, false))
            return false;
        data += INT_MAX;
        size -= INT_MAX;
    }
    if (XML_Parse(parser_, data, static_cast<int>(size), last ? 1 : 0) == XML_STATUS_ERROR) {
        error_ = std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser_));
        return false;
    }
    return true;
}

bool ParseXml(const std::string& document, XmlHandler& handler, std::string& error)
{
    XmlStream stream(handler);
    if (!stream.Feed(document.data(), document.size(), true)) {
        error = stream.Error();
        return false;
    }
    return true;
}

}  // namespace Xlsx
