#pragma once
// Small WordprocessingML pieces for the document engine's tests.
#include <ctime>
#include <string>

namespace kxvtest {

inline std::string Body(const std::string& content)
{
    return "<w:document xmlns:w=\"w\"><w:body>" + content + "</w:body></w:document>";
}

inline std::string Para(const std::string& content) { return Body("<w:p>" + content + "</w:p>"); }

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

// CPU time of the calling thread, in seconds: steadier than the wall clock
// on a machine shared with other work.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace kxvtest
