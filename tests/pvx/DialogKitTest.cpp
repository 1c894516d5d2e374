/*
 * Tests the shared helpers of the Pavox dialogs: path shortening, folder popups, list columns, the
 * document chooser and showing a file in the file browser. The popup and list tests run on
 * KitDialog, a small dialog built from test resources, and read its items back without running it
 * modally. The chooser and browser tests replace the outside world instead: a script answers the
 * chooser, and a hook takes the place of starting a program. HOME, the script and the spawn hook
 * are state beyond a single test, so the order of setting and clearing them matters.
 */
#include "pvx/ui/DialogKit.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "dg/DGHost.h"
#include "seams/ProgramPaths.h"
#include "seams/Spawn.h"
#include "support/TempDir.h"

namespace {

struct KitDialog : DG::ModalDialog {
    // The numbers 1 and 2 are the items' positions in dialog resource 100, so they have to agree
    // with the test's resource data.
    KitDialog() : DG::ModalDialog(Module(), 100, Module()), popup(*this, 1), list(*this, 2) { }
    static GSResModule Module() { return RS::OpenModule(std::string(KXV_TEST_DATA_DIR) + "/pvx/kit"); }
    DG::PopUp popup;
    DG::SingleSelListBox list;
};

std::vector<std::string> Items(const DG::PopUp& popup)
{
    std::vector<std::string> items;
    // Popup items count from 1. Separators have no useful text, so they are written as "-" to keep
    // their place in the comparison.
    for (short i = 1; i <= popup.GetItemCount(); ++i)
        items.push_back(popup.IsSeparator(i) ? "-" : popup.GetItemText(i).ToUtf8());
    return items;
}

GS::Array<GS::UniString> List(std::initializer_list<const char*> items)
{
    GS::Array<GS::UniString> list;
    for (const char* i : items)
        list.Push(i);
    return list;
}

// Sets HOME for one scope.
class Home {
public:
    // The old value is copied before the body changes it, because the pointer from getenv may not
    // survive setenv. A null value removes HOME for the scope.
    explicit Home(const char* value) : old_(std::getenv("HOME") ? std::getenv("HOME") : "")
    {
        value ? setenv("HOME", value, 1) : unsetenv("HOME");
    }
    ~Home() { setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

}  // namespace

TEST(DialogKit, ShortPathWritesTheHomeFolderAsTilde)
{
    {
        Home home("/Users/ana");
        // The home folder has to match as a whole folder: /Users/anastasia starts with the same
        // letters as /Users/ana but stays as it is.
        const char* cases[][2] = {{"/Users/ana/Documents/X", "~/Documents/X"},
                                  {"/Users/ana", "~"},
                                  {"/Users/anastasia/X", "/Users/anastasia/X"},
                                  {"/Volumes/Work/X", "/Volumes/Work/X"}};
        for (const auto& c : cases)
            EXPECT_EQ(Pvx::DialogKit::ShortPath(c[0]).ToUtf8(), c[1]);
    }
    Home none(nullptr);
    EXPECT_EQ(Pvx::DialogKit::ShortPath("/Users/ana/X").ToUtf8(), "/Users/ana/X");
}

TEST(DialogKit, FileNamesAndFolders)
{
    EXPECT_EQ(Pvx::FileNameOf("/w/Projects.xlsx").ToUtf8(), "Projects.xlsx");
    EXPECT_EQ(Pvx::FileNameOf("Projects.xlsx").ToUtf8(), "Projects.xlsx");
    EXPECT_EQ(Pvx::FileNameOf("").ToUtf8(), "");
    EXPECT_EQ(Pvx::FolderOf("/w/sub/Projects.xlsx").ToUtf8(), "/w/sub");
    EXPECT_EQ(Pvx::FolderOf("").ToUtf8(), "");
}

TEST(DialogKit, FolderPopupsCodeEveryItem)
{
    KitDialog dialog;
    DG::PopUp& p = dialog.popup;
    // The answer holds one code for each popup item, with item n at index n - 1. Codes from 0 up
    // index the folder list, -1 marks an item that stands for no choice, such as "No folder" or a
    // separator, and the extra commands count up from -100.
    std::vector<int> codes = Pvx::DialogKit::FillFolderPopup(p, {}, "", {"Choose Folder…"}, "");
    EXPECT_EQ(Items(p), (std::vector<std::string>{"No folder", "-", "Choose Folder…"}));
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -100}));
    EXPECT_EQ(p.GetSelectedItem(), 1);

    codes = Pvx::DialogKit::FillFolderPopup(p, List({"/d/One", "/d/Two"}), "/d/Two", {"A", "B"}, "");
    EXPECT_EQ(Items(p), (std::vector<std::string>{"One", "Two", "-", "A", "B"}));
    EXPECT_EQ(codes, (std::vector<int>{0, 1, -1, -100, -99}));
    EXPECT_EQ(p.GetSelectedItem(), 2);
    // Item 5 is "B", the second command, so its code is -100 + 1 = -99.
    p.SelectItem(5);
    EXPECT_EQ(Pvx::DialogKit::SelectedEntry(p, codes), -99);

    codes = Pvx::DialogKit::FillFolderPopup(p, List({"/d/One"}), "/d/One", {}, "3 documents");
    EXPECT_EQ(Items(p), (std::vector<std::string>{"3 documents", "One"}));
    // The pinned text comes first with a code of its own, -2, so the folder after it still has
    // index 0.
    EXPECT_EQ(codes, (std::vector<int>{-2, 0}));
    EXPECT_EQ(p.GetSelectedItem(), 1);  // the pinned item stays selected

    p.DeleteAllItems();
    // With nothing selected there is no code to look up, and the answer is -1.
    EXPECT_EQ(Pvx::DialogKit::SelectedEntry(p, {}), -1);
}

TEST(DialogKit, ListColumnsAndHeaderTicks)
{
    KitDialog dialog;
    DG::ListBox& list = dialog.list;
    Pvx::DialogKit::SetUpList(list, {{28, ""}, {300, "Document"}, {0, "Status"}});
    ASSERT_EQ(list.GetTabFieldCount(), 3);
    // Each column starts where the one before it ends: 28, then 28 + 300 = 328. The width of 0
    // lets the last column take the rest, up to 600.
    const short spans[][2] = {{0, 28}, {28, 328}, {328, 600}};
    for (short f = 1; f <= 3; ++f) {
        EXPECT_EQ(list.GetTabFieldBeginPosition(f), spans[f - 1][0]);
        EXPECT_EQ(list.GetTabFieldEndPosition(f), spans[f - 1][1]);
    }
    EXPECT_EQ(list.GetHeaderItemText(2).ToUtf8(), "Document");

    EXPECT_EQ(Pvx::DialogKit::TickIcon(true, false), 29133);
    EXPECT_EQ(Pvx::DialogKit::TickIcon(true, true), 29130);
    EXPECT_EQ(Pvx::DialogKit::TickIcon(false, true), 29132);
}

TEST(DialogKit, DocumentChooserOffersWordFilesByGroup)
{
    kxvtest::TempDir dir;
    // The answers are used up in order: the first chooser returns two files and the second is
    // cancelled, which must give an empty array.
    DG::Host::Script({DG::Host::Choose({dir / "a.docx", dir / "b.docx"}), DG::Host::CancelChooser()});
    const GS::Array<GS::UniString> chosen = Pvx::ChooseDocuments(false, "Pick", dir.Path().c_str());
    ASSERT_EQ(chosen.GetSize(), 2u);
    EXPECT_EQ(chosen[1].ToUtf8(), dir / "b.docx");
    EXPECT_TRUE(Pvx::ChooseDocuments(true, "Pick", (dir / "gone").c_str()).IsEmpty());
    const auto& shown = DG::Host::Choosers();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "open files");
    EXPECT_EQ(shown[0].startFolder, dir.Path());
    EXPECT_EQ(shown[0].filters, (std::vector<std::string>{"Word Documents (.docx)", "docx"}));
    // The folder "gone" was never created, so the chooser is opened without a start folder.
    EXPECT_EQ(shown[1].startFolder, "");
    EXPECT_EQ(shown[1].filters,
              (std::vector<std::string>{"Word Templates and Documents (.dotx, .docx)", "docx", "dotx"}));
}

TEST(DialogKit, RevealStartsTheBrowserByItsAbsolutePath)
{
    std::vector<std::vector<std::string>> started;
    // The hook records the arguments and answers exit code 0, so no file browser opens during the
    // test.
    Seams::SetSpawnHook([&](const std::vector<std::string>& argv, bool) {
        started.push_back(argv);
        return std::optional<int>(0);
    });
    Pvx::RevealInFileBrowser("");
    Pvx::RevealInFileBrowser("/w/-n Report.txt");
    // The hook refers to the local vector, so it has to be removed before the test returns.
    Seams::SetSpawnHook(nullptr);
    // The empty path started nothing. The other path stays a single argument in spite of its space
    // and the "-n" within it.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{Seams::ProgramPath(Seams::Program::Open), "-R", "/w/-n Report.txt"}));
}
