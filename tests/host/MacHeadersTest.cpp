// The stand-in headers the add-on includes by macOS's names declare what an
// arm64 Mac's do, so that code which compiles here compiles there; and the
// calls behind them behave as macOS's.
#include <gtest/gtest.h>
#include <objc/NSObjCRuntime.h>
#include <objc/message.h>
#include <objc/runtime.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "macos/MainMenu.h"
#include "support/TempDir.h"

namespace {

// An uncast objc_msgSend call does not compile on arm64, whatever it passes.
template <class... Args>
concept UncastMessage = requires(Args... args)
{
    objc_msgSend(args...);
};
static_assert(!UncastMessage<id, SEL>);
static_assert(!UncastMessage<id, SEL, NSInteger>);
static_assert(std::is_same_v<decltype(objc_msgSend), void()>);

static_assert(std::is_same_v<BOOL, bool>);
static_assert(std::is_same_v<decltype(YES), bool> && YES && !NO);

// Only macOS's forms: a position and options after Linux's arguments.
template <class... Args>
concept GetXattr = requires(Args... args)
{
    getxattr(args...);
};
template <class... Args>
concept SetXattr = requires(Args... args)
{
    setxattr(args...);
};
static_assert(GetXattr<const char*, const char*, void*, size_t, u_int32_t, int>);
static_assert(!GetXattr<const char*, const char*, void*, size_t>);
static_assert(SetXattr<const char*, const char*, const void*, size_t, u_int32_t, int>);
static_assert(!SetXattr<const char*, const char*, const void*, size_t, int>);
static_assert(XATTR_NOFOLLOW == 0x0001);

template <class Fn> Fn Message() { return reinterpret_cast<Fn>(objc_msgSend); }

id Send(id target, const char* selector) { return Message<id (*)(id, SEL)>()(target, sel_registerName(selector)); }

id ItemAt(id menu, NSInteger index)
{
    return Message<id (*)(id, SEL, NSInteger)>()(menu, sel_registerName("itemAtIndex:"), index);
}

std::string Title(id object)
{
    id text = Send(object, "title");
    const char* utf8 =
        text != nullptr ? Message<const char* (*)(id, SEL)>()(text, sel_registerName("UTF8String")) : nullptr;
    return utf8 != nullptr ? utf8 : "(none)";
}

}  // namespace

// Every function type the add-on casts objc_msgSend to reaches the runtime
// with its arguments and brings back its result.
TEST(ObjcRuntime, MessagesThroughEachCastType)
{
    HostApp::ResetMainMenu();
    std::shared_ptr<HostApp::AppMenu> tools = HostApp::AddSubmenu(HostApp::MainMenu(), "Tools");
    tools->items.push_back({"On", true, nullptr, nullptr});
    tools->items.push_back({"Off", false, nullptr, nullptr});
    int performed = 0;
    tools->items.push_back({"Act", true, nullptr, [&] { ++performed; }});

    id application = Send(reinterpret_cast<id>(objc_getClass("NSApplication")), "sharedApplication");
    ASSERT_NE(application, nullptr);
    id bar = Send(application, "mainMenu");
    ASSERT_NE(bar, nullptr);
    const NSInteger count = Message<NSInteger (*)(id, SEL)>()(bar, sel_registerName("numberOfItems"));
    ASSERT_EQ(count, static_cast<NSInteger>(HostApp::MainMenu().items.size()));
    id toolsItem = ItemAt(bar, count - 1);
    ASSERT_NE(toolsItem, nullptr);
    EXPECT_EQ(Title(toolsItem), "Tools");
    id menu = Send(toolsItem, "submenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Message<NSInteger (*)(id, SEL)>()(menu, sel_registerName("numberOfItems")), 3);

    const struct {
        NSInteger index;
        const char* title;  // null: no item there
        BOOL enabled;
    } rows[] = {{0, "On", YES}, {1, "Off", NO}, {2, "Act", YES}, {3, nullptr, NO}, {-1, nullptr, NO}};
    for (const auto& row : rows) {
        id item = ItemAt(menu, row.index);
        if (row.title == nullptr) {
            EXPECT_EQ(item, nullptr) << row.index;
            continue;
        }
        ASSERT_NE(item, nullptr) << row.index;
        EXPECT_EQ(Title(item), row.title);
        EXPECT_EQ(Message<BOOL (*)(id, SEL)>()(item, sel_registerName("isEnabled")), row.enabled) << row.index;
    }

    // Only the items there are performed, the first and the last included.
    for (NSInteger index : {-1, 0, 2, 3})
        Message<void (*)(id, SEL, NSInteger)>()(menu, sel_registerName("performActionForItemAtIndex:"), index);
    EXPECT_EQ(performed, 1);
    const std::vector<std::pair<std::string, long>> picked = {{"Tools", 0}, {"Tools", 2}};
    EXPECT_EQ(HostApp::PerformedMenuItems(), picked);
    // A message the runtime does not know answers nil, whatever was cast.
    EXPECT_EQ(Send(menu, "unknownMessage"), nullptr);
    EXPECT_FALSE(Message<BOOL (*)(id, SEL)>()(menu, sel_registerName("isEnabled")));
    // An item kept after its menu lost it (an action may change the menus)
    // answers nil; the one still there still answers.
    id last = ItemAt(menu, 2);
    id first = ItemAt(menu, 0);
    tools->items.pop_back();
    EXPECT_EQ(Send(last, "title"), nullptr);
    EXPECT_FALSE(Message<BOOL (*)(id, SEL)>()(last, sel_registerName("isEnabled")));
    EXPECT_EQ(Title(first), "On");
}

// macOS's getxattr and setxattr over Linux's user namespace: XATTR_NOFOLLOW
// reads a link itself, and what macOS refuses is refused.
TEST(XAttr, MacCallsOverLinuxAttributes)
{
    kxvtest::TempDir dir;
    const std::string file = dir / "file";
    const std::string link = dir / "link";
    std::ofstream(file) << "x";
    std::filesystem::create_symlink(file, link);
    const char* kName = "com.apple.quarantine";
    if (setxattr(file.c_str(), kName, "0081;", 5, 0, 0) != 0 && errno == ENOTSUP)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    ASSERT_EQ(getxattr(file.c_str(), kName, nullptr, 0, 0, 0), 5);

    const struct {
        const char* what;
        std::string path;
        u_int32_t position;
        int options;
        ssize_t size;  // -1: refused with `error`
        int error;
    } rows[] = {
        {"the file", file, 0, 0, 5, 0},
        {"the file, not following", file, 0, XATTR_NOFOLLOW, 5, 0},
        {"through the link", link, 0, 0, 5, 0},
        {"the link itself", link, 0, XATTR_NOFOLLOW, -1, ENODATA},
        {"at a position", file, 1, 0, -1, EINVAL},
        {"with an unknown option", file, 0, 0x0100, -1, EINVAL},
    };
    for (const auto& row : rows) {
        char value[16] = {};
        errno = 0;
        EXPECT_EQ(getxattr(row.path.c_str(), kName, value, sizeof value, row.position, row.options), row.size)
            << row.what;
        if (row.size < 0)
            EXPECT_EQ(errno, row.error) << row.what;
        else
            EXPECT_EQ(std::string(value, 5), "0081;") << row.what;
    }
    errno = 0;
    EXPECT_EQ(getxattr(file.c_str(), nullptr, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(getxattr(file.c_str(), "com.apple.other", nullptr, 0, 0, 0), -1);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(setxattr(file.c_str(), kName, "1", 1, 1, 0), -1);
    EXPECT_EQ(errno, EINVAL);
}
