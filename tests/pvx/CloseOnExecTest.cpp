// Every descriptor the suite's file writers and the document package open is
// closed on exec as it is made: zip, unzip or a download script that another
// thread starts meanwhile must inherit none of them. This program replaces
// the C library's ways of opening files and notes each descriptor made
// without the flag while a test watches.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "DocxFixture.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "pvx/DocxPackage.h"
#include "pvx/Settings.h"
#include "support/TempDir.h"

namespace {

// Atomic because the replaced calls below may run on threads other than the test's, and Note reads
// it before taking the lock. It starts false, so files opened outside Inherited go unrecorded.
std::atomic<bool> gWatching{false};
std::mutex gMutex;
std::vector<std::string> gInherited;  // "call path" of each descriptor made without the flag

// RTLD_NEXT searches the libraries that come after this program, which yields the C library's
// function. Calling fopen by name here would land in the replacement below and recurse without
// end. Fn has to match the real signature, since the cast checks nothing.
template <class Fn> Fn Next(const char* name) { return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name)); }

void Note(int fd, const char* call, const char* path)
{
    // A failed open is dropped before fcntl runs, which leaves that failure's errno for the
    // caller. Asking the descriptor itself, rather than reading the flags argument, lets the same
    // check serve fopen and mkstemp.
    if (fd < 0 || !gWatching || (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    gInherited.push_back(std::string(call) + " " + (path ? path : ""));
}

std::FILE* NoteFile(std::FILE* file, const char* call, const char* path)
{
    // fileno needs a real stream, so a failed fopen goes back to the caller as null with nothing
    // noted.
    if (file != nullptr)
        Note(fileno(file), call, path);
    return file;
}

mode_t ModeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// The C library's `call` (open or open64), noted.
int Opened(const char* call, const char* path, int flags, mode_t mode)
{
    // The function type stays variadic like the real one, so that mode is passed the way the C
    // library reads it.
    const int fd = Next<int (*)(const char*, int, ...)>(call)(path, flags, mode);
    Note(fd, call, path);
    return fd;
}

}  // namespace

extern "C" {

// C linkage gives this the C library's own symbol name, so calls resolved by the dynamic linker,
// including those from shared libraries, find it first.
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return Opened("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return Opened("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    const int fd = Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
    Note(fd, "openat", path);
    return fd;
}

std::FILE* fopen(const char* path, const char* mode)
{
    return NoteFile(Next<std::FILE* (*)(const char*, const char*)>("fopen")(path, mode), "fopen", path);
}

std::FILE* fopen64(const char* path, const char* mode)
{
    return NoteFile(Next<std::FILE* (*)(const char*, const char*)>("fopen64")(path, mode), "fopen64", path);
}

int mkstemp(char* name)
{
    const int fd = Next<int (*)(char*)>("mkstemp")(name);
    // The C library has replaced the X's of the template in place by now, so the name noted is
    // that of the file made.
    Note(fd, "mkstemp", name);
    return fd;
}

int mkostemp(char* name, int flags)
{
    const int fd = Next<int (*)(char*, int)>("mkostemp")(name, flags);
    Note(fd, "mkostemp", name);
    return fd;
}

}  // extern "C"

namespace {

class CloseOnExec : public testing::Test {
protected:
    // Runs `body` while descriptors are watched; the ones made without the flag.
    template <class F> std::vector<std::string> Inherited(F body)
    {
        {
            // This lock must end before body runs: Note takes the same non-recursive mutex, and
            // holding it here would deadlock at the first descriptor to be recorded.
            std::lock_guard<std::mutex> lock(gMutex);
            gInherited.clear();
        }
        gWatching = true;
        body();
        gWatching = false;
        // A thread that passed Note's check before the watch ended may still be adding its entry,
        // so the copy is made under the lock.
        std::lock_guard<std::mutex> lock(gMutex);
        return gInherited;
    }

    kxvtest::TempDir dir_;
};

TEST_F(CloseOnExec, TheWatchSeesADescriptorMadeWithoutTheFlag)
{
    const std::string path = dir_ / "plain.txt";
    // Proves that the replacement is really in the call path; if it were not, the empty lists the
    // other tests expect would show nothing. The entry outlives the close because it is recorded
    // when the descriptor is made.
    const auto inherited = Inherited([&] { close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600)); });
    ASSERT_EQ(inherited.size(), 1u);
    EXPECT_EQ(inherited[0], "open " + path);
}

TEST_F(CloseOnExec, FileWritersAndReaders)
{
    const std::string path = dir_ / "a.json";
    std::string text;
    EXPECT_EQ(Inherited([&] {
                  EXPECT_TRUE(Core::Settings::WriteTextAtomic(path, "{}"));
                  EXPECT_TRUE(Core::Settings::ReadText(path, text));
                  EXPECT_TRUE(Core::WriteRegularFile(path, "[]", Core::WriteMode::Replace));
                  Pvx::Settings settings;
                  settings.Save();
                  EXPECT_TRUE(settings.Load());
              }),
              std::vector<std::string>());
}

TEST_F(CloseOnExec, DocumentPackageWhileZipAndUnzipRun)
{
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:t>Project {{Project Number}}</w:t></w:r></w:p></w:body></w:document>";
    const std::string source = dir_ / "Template.docx";
    ASSERT_TRUE(kxvtest::MakeDocx(source, kxvtest::MinimalDocx(document)));
    const std::string target = dir_ / "Letter.docx";
    EXPECT_EQ(Inherited([&] {
                  Pvx::DocxPackage package;
                  // A failed ASSERT returns from the lambda alone, so Inherited still switches the
                  // watch off.
                  ASSERT_TRUE(package.Open(source, Pvx::DocxPackage::Generate)) << package.error;
                  const auto result = package.Save({{"Project Number", "P-7"}},
                                                   {"Column A", "P-7", "Template.docx", "KESTRIX"}, target);
                  EXPECT_TRUE(result.error.empty()) << result.error;
              }),
              std::vector<std::string>());
    // Shows that the package was really written, so the empty list does not come from a save that
    // did nothing. The angle brackets also require P-7 to be the whole text of its element, apart
    // from the "Project " before it.
    EXPECT_NE(kxvtest::ReadPart(target, "word/document.xml").find(">P-7<"), std::string::npos);
}

}  // namespace
