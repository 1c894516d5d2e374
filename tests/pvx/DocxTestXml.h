#pragma once
// Small WordprocessingML pieces for the document engine's tests.
#include <string>

namespace kxvtest {

inline std::string Body(const std::string& content)
{
    return "<w:document xmlns:w=\"w\"><w:body>" + content + "</w:body></w:document>";
}

inline std::string Para(const std::string& content)
{
    return Body("<w:p>" + content + "</w:p>");
}

inline std::string TextRun(const std::string& text, const std::string& props = "")
{
    return "<w:r>" + props + "<w:t>" + text + "</w:t></w:r>";
}

// The run Word writes for a value: preserved text element.
inline std::string ValueRun(const std::string& text, const std::string& props = "")
{
    return "<w:r>" + props + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

inline std::string Bookmark(int id, const std::string& name, const std::string& inside)
{
    const std::string n = std::to_string(id);
    return "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"" + name + "\"/>" + inside + "<w:bookmarkEnd w:id=\"" + n +
           "\"/>";
}

}  // namespace kxvtest
