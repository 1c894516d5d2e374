// Every survey of the corpus opened in the import dialog as a user would:
// each ends in the check its content calls for, with its layers listed.
#include <gtest/gtest.h>

#include "DialogRun.h"

namespace {

using namespace kxvtest;
using Dialog = Trv::TerrivoDialog;
using Trv::DialogArt::Severity;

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
        const std::string expected =
            c.message[0] == ' ' ? "\u201c" + std::string(c.file) + "\u201d" + c.message : c.message;
        RunDialog(store, std::string(KXV_CORPUS_DIR) + "/dxf/" + c.file, {Check([&](Dialog& d) {
                      EXPECT_EQ(d.CurrentSeverity(), c.severity);
                      EXPECT_EQ(MessageOf(d).substr(0, expected.size()), expected);
                      EXPECT_EQ(ListedNames(d).size(), c.rows);
                  })});
    }
    EXPECT_TRUE(DG::Host::Errors().empty());
}

TEST(DialogCorpus, AnEscapedNameWithCodePageBytesShowsEveryBadByte)
{
    BootForDialog();
    Trv::Store store;
    RunDialog(store, std::string(KXV_CORPUS_DIR) + "/dxf/r12_autocad_escaped_unicode_cp1252_layer.dxf",
              {Check([](Dialog& d) {
                  ASSERT_EQ(ListedNames(d).size(), 1u);
                  EXPECT_EQ(ListedNames(d)[0], "\\U+039B\\U+0391\\U+0393\\U+0395\\U+03A1\uFFFD\uFFFD\uFFFD");
              })});
}

}  // namespace
