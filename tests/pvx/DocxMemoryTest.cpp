// Running out of memory in the middle of a document. This program replaces
// the global allocation functions so that a test can make every allocation
// above a size fail, as it would on a loaded machine (the sanitizer's own
// allocator never throws).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "DocxFixture.h"
#include "pvx/DocxPackage.h"
#include "support/TempDir.h"

namespace {

// Zero means no limit. The initial value is a constant, so it is in place before the first
// allocation of other static objects, and atomic access lets allocations on other threads read it.
std::atomic<size_t> gFailAbove{0};

// Serves the replaced forms of new. Only requests above the limit fail: with 1 << 20, a request of
// 1048576 bytes still succeeds and one of 1048577 throws.
void* Allocate(size_t size)
{
    const size_t limit = gFailAbove.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit)
        throw std::bad_alloc();
    // malloc may return null for zero bytes, which would pass for a failure, so at least one byte
    // is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// An exception leaving a noexcept function ends the program, so the failure is turned into the
// null pointer this form promises.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Memory from the forms above comes from malloc, so the matching forms of delete have to hand it
// to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace Pvx {
namespace {

namespace fs = std::filesystem;

// Allocations above the size fail while the object lives.
class FailAbove {
public:
    // The destructor sets the limit to zero and not to an earlier value, so these objects must not
    // be nested.
    explicit FailAbove(size_t size) { gFailAbove = size; }
    ~FailAbove() { gFailAbove = 0; }
};

// Points TMPDIR at a folder of its own, so that working folders left behind by a package can be
// counted.
class DocxMemory : public testing::Test {
protected:
    void SetUp() override { setenv("TMPDIR", tmp_.Path().c_str(), 1); }
    void TearDown() override { unsetenv("TMPDIR"); }

    int TempFolders() const
    {
        int n = 0;
        // rfind with position 0 tests for the prefix, and each match adds one.
        for (const auto& entry : fs::directory_iterator(tmp_.Path()))
            n += entry.path().filename().string().rfind("kestrix-pvx-", 0) == 0;
        return n;
    }

    // A document whose main part is a few MiB of ordinary paragraphs.
    std::string LargeDocument()
    {
        std::string body;
        // A paragraph takes about 64 bytes, so 40000 of them make some 2.5 million, well above the
        // 1 MiB limit the test sets. The placeholder in each gives Save something to fill.
        for (int i = 0; i < 40000; ++i)
            body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " {{Client Name}}</w:t></w:r></w:p>";
        const std::string path = dir_ / "Large.docx";
        EXPECT_TRUE(kxvtest::MakeDocx(
            path, kxvtest::MinimalDocx(
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                      body + "</w:body></w:document>")));
        return path;
    }

    kxvtest::TempDir dir_;
    kxvtest::TempDir tmp_;
};

TEST_F(DocxMemory, SaveAndPeekFailCleanly)
{
    const std::string source = LargeDocument();
    const std::string target = dir_ / "Offer.docx";
    kxvtest::WriteFile(target, "the user's document");
    DocxPackage package;
    // Opened before the limit is set, so that the failure falls into Save.
    ASSERT_TRUE(package.Open(source, DocxPackage::Generate)) << package.error;
    DocxPackage::Result result;
    {
        // The inner block ends the limit before the checks run, because those allocate memory too.
        const FailAbove fail(1 << 20);
        result = package.Save({{"Client Name", "ACME"}}, {}, target);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "There wasn't enough memory to write \xE2\x80\x9COffer.docx\xE2\x80\x9D, so it was not changed.");
    EXPECT_EQ(kxvtest::FileBytes(target), "the user's document");
    // Neither the file written beside the target nor a working folder may outlive the failure.
    EXPECT_FALSE(fs::exists(target + ".pvx-tmp"));
    EXPECT_EQ(TempFolders(), 0);

    std::vector<DocxPackage::Glance> glances;
    std::string error;
    bool peeked = true;
    {
        const FailAbove fail(1 << 20);
        peeked = DocxPackage::Peek({source, source}, "", glances, error, nullptr);
    }
    EXPECT_FALSE(peeked);
    EXPECT_EQ(error, "There wasn't enough memory to read the documents.");
    // Even a failed Peek leaves one glance for each path; the size is asserted before the first is
    // read.
    ASSERT_EQ(glances.size(), 2u);
    EXPECT_FALSE(glances[0].readable);
    EXPECT_EQ(TempFolders(), 0);
}

}  // namespace
}  // namespace Pvx
