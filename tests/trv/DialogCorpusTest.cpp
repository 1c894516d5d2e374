// Every survey of the corpus opened in the import dialog as a user would:
// each ends in the check its content calls for, with its layers listed.
#include <gtest/gtest.h>

#include "DialogRun.h"
#include "support/TempDir.h"

namespace {

using namespace kxvtest;
using Dialog = Trv::TerrivoDialog;
using Trv::DialogArt::Severity;

// Opens DXF files in the import dialog and compares what it shows with expected results, held in
// tables where there are several cases. A test boots the host, then passes RunDialog a Store, a
// path and a Check whose lambda reads the open dialog: its severity, message, listed layers, card
// and Make Mesh item. The looping tests build a new Store inside the loop, so options from one
// case can't reach the next.
TEST(DialogCorpus, EachFileEndsInTheCheckItsContentCallsFor)
{
    BootForDialog();
    const std::string noHeights = " has no height coordinates: every point and line in it is at Z = 0.";
    const std::string noEntities = " has no points, lines or polylines in its ENTITIES section.";
    const struct {
        const char* file;
        Severity severity;
        std::string message;  // its start; a leading “ stands for the file's quoted name
        std::size_t rows;
    } cases[] = {
        {"ac1021_crlf_ansi1251_tree_block.dxf", Severity::Warning, noHeights, 1},
        {"autocad_2000_entities3d_lwpoly_elev38.dxf", Severity::Ready, "Ready: 6 points from 1 layer.", 1},
        {"autocad_2010_geodata_insert_attribs.dxf", Severity::Warning, noHeights, 4},
        {"autocad_r14_example_crlf_cp1252.dxf", Severity::Warning,
         "Only 1 point is left after the filters; a mesh needs at least 3.", 1},
        {"leica_disto_s910_r12_points.dxf", Severity::Ready, "Ready: 11 points from 2 layers.", 2},
        {"mine_shafts_3dface_utm_entities_only.dxf", Severity::Warning, noEntities, 0},
        {"qgis_dxfexport_points.dxf", Severity::Warning, noHeights, 1},
        {"r10_ac1006_minimal_3dface.dxf", Severity::Warning,
         "Only 2 points are left after the filters; a mesh needs at least 3.", 1},
        {"r12_3d_polylines_uppercase_ext.DXF", Severity::Ready, "Ready: 101 points from 1 layer.", 1},
        {"r13_dos932_polylines.dxf", Severity::Warning, noHeights, 2},
        {"survex_cave_survey_fullcoords.dxf", Severity::Warning,
         "The points left after the filters lie on one line or on top of each other", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Trv::Store store;
        // A message that begins with a space gets the file name in curly quotes put before it; the
        // others are compared as written. So noEntities becomes
        // “mine_shafts_3dface_utm_entities_only.dxf” has no points, and so on.
        const std::string expected =
            c.message[0] == ' ' ? "\u201c" + std::string(c.file) + "\u201d" + c.message : c.message;
        RunDialog(store, std::string(KXV_CORPUS_DIR) + "/dxf/" + c.file, {Check([&](Dialog& d) {
                      EXPECT_EQ(d.CurrentSeverity(), c.severity);
                      // Cutting the shown message to the expected length tests its start, so a
                      // table entry may stop early, as the survex one does.
                      EXPECT_EQ(MessageOf(d).substr(0, expected.size()), expected);
                      EXPECT_EQ(ListedNames(d).size(), c.rows);
                  })});
    }
    EXPECT_TRUE(DG::Host::Errors().empty());
}

TEST(DialogCorpus, ACutCopyTellsTheUserItEndsEarly)
{
    BootForDialog();
    const std::string name = "leica_disto_s910_r12_points.dxf";
    const std::string text = ReadFile(std::string(KXV_CORPUS_DIR) + "/dxf/" + name);
    const std::string quoted = "\u201c" + name + "\u201d";
    const struct {
        const char* where;
        // How much of the file is kept, counted from its start. 2070 is a fixed offset and must be
        // measured again if the corpus file changes. The point search is 10 + 3 + 9 = 22 bytes
        // long, so adding 22 cuts right after the first coordinate's line.
        std::size_t bytes;
        Severity severity;
        std::string message;
        std::string card;
        bool ready;
    } cases[] = {
        // Inside the fifth point, after its northing: four points are whole.
        {"at a line end in ENTITIES", 2070, Severity::Warning,
         quoted + " ends early, partway through its ENTITIES section, so its last entities may be missing.",
         "1 layer \u00B7 4 points \u00B7 4 vertices", true},
        {"inside its first point", text.find("AcDbPoint\n10\n0.000000\n") + 22, Severity::Warning,
         quoted + " ends early, partway through its ENTITIES section, so no entities could be read.",
         "No points, lines or polylines. Click here to choose another file.", false},
        {"inside TABLES", text.find("LEICA_DISTO_3D"), Severity::Warning,
         quoted + " ends early, before its ENTITIES section, so no entities could be read.",
         "No points, lines or polylines. Click here to choose another file.", false},
        // Whole up to the last section's end.
        {"without its EOF", text.rfind("0\nEOF"), Severity::Ready, "Ready: 11 points from 2 layers.",
         "2 layers \u00B7 11 points \u00B7 10 lines \u00B7 31 vertices", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TempDir dir;
        // The copy keeps the original name because the expected messages quote it.
        ASSERT_TRUE(WriteFile(dir / name, text.substr(0, c.bytes)));
        Trv::Store store;
        RunDialog(store, dir / name, {Check([&](Dialog& d) {
                      EXPECT_EQ(d.CurrentSeverity(), c.severity);
                      std::string shown;
                      // The bar breaks its text into lines; joining them with single spaces makes
                      // the comparison independent of where the breaks fall.
                      for (const std::string& line : MessageBarLines(d))
                          shown += (shown.empty() ? "" : " ") + line;
                      EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
                      const std::vector<std::string> card = DrawnTexts(d, Dialog::kFileCard);
                      // A failed ASSERT leaves this lambda, not the test, and keeps card[1] from
                      // being read out of bounds.
                      ASSERT_GE(card.size(), 2u);
                      EXPECT_EQ(card[1], c.card);
                      // A warning alone doesn't disable the button: four whole points still make a
                      // mesh, while a cut that leaves no entities does disable it.
                      EXPECT_EQ(ItemEnabled(d, Dialog::kMakeMesh), c.ready);
                  })});
    }
}

TEST(DialogCorpus, AnEscapedNameWithCodePageBytesShowsEveryBadByte)
{
    BootForDialog();
    Trv::Store store;
    RunDialog(store, std::string(KXV_CORPUS_DIR) + "/dxf/r12_autocad_escaped_unicode_cp1252_layer.dxf",
              {Check([](Dialog& d) {
                  ASSERT_EQ(ListedNames(d).size(), 1u);
                  // The \U+ escapes stay as plain text, and the three bytes after them give one
                  // replacement character apiece instead of being merged into one.
                  EXPECT_EQ(ListedNames(d)[0], "\\U+039B\\U+0391\\U+0393\\U+0395\\U+03A1\uFFFD\uFFFD\uFFFD");
              })});
}

}  // namespace
