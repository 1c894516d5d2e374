// Every DXF of the corpus, read in place. The expected figures were taken
// from ezdxf (entities of the model and paper space, LAYER records of the
// layer table) and agree with what the files hold.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "trv/DxfParser.h"

namespace {

struct CorpusFile {
    const char* name;
    std::size_t entities;
    std::size_t points;
    std::array<int, 4> perType;  // Point, Line, Polyline, Insert
    std::vector<std::string> layers;
    std::size_t layerRecords;
};

const std::vector<CorpusFile>& Corpus()
{
    static const std::vector<CorpusFile> kFiles = {
        {"ac1021_crlf_ansi1251_tree_block.dxf", 8, 16, {0, 8, 0, 0}, {"0"}, 2},
        {"autocad_2000_entities3d_lwpoly_elev38.dxf", 5, 8, {1, 1, 1, 2}, {"0"}, 2},
        {"autocad_2000_polyline3d.dxf", 1, 6, {0, 0, 1, 0}, {"0"}, 1},
        {"autocad_2004_sample.dxf", 4, 11, {0, 3, 1, 0}, {"Tavolo 1", "0"}, 2},
        {"autocad_2007_sample.dxf", 4, 11, {0, 3, 1, 0}, {"Tavolo 1", "0"}, 2},
        {"autocad_2010_geodata_insert_attribs.dxf",
         5,
         10,
         {0, 0, 2, 3},
         {"Border", "Work", "Symbol_Work", "Symbol_Border"},
         5},
        {"autocad_2013_sample.dxf", 4, 11, {0, 3, 1, 0}, {"Tavolo 1", "0"}, 2},
        {"autocad_2018_sample.dxf", 4, 11, {0, 3, 1, 0}, {"Tavolo 1", "0"}, 2},
        {"autocad_r11_entities3d_crlf.dxf", 5, 8, {1, 1, 1, 2}, {"0"}, 2},
        {"autocad_r12_example_polyface.dxf", 46, 4382, {1, 10, 16, 19}, {"TAVOLO_3", "TAVOLO_2"}, 5},
        {"autocad_r14_example_crlf_cp1252.dxf", 34, 3762, {1, 8, 13, 12}, {"TAVOLO_3", "TAVOLO_2"}, 5},
        {"autocad_r2_10_no_handles.dxf", 6, 9, {2, 1, 1, 2}, {"0"}, 1},
        {"cadman_sdi_entities_only_no_header.dxf", 8, 16, {0, 8, 0, 0}, {"GEOMETRY-CUTTING", "GEOMETRY-ENGRAVING"}, 0},
        {"leica_disto_s910_r12_points.dxf", 21, 31, {11, 10, 0, 0}, {"LEICA_DISTO_POINT_ENTITY", "LEICA_DISTO_3D"}, 3},
        {"librecad_dxfrw_bed_symbol.dxf", 17, 34, {0, 17, 0, 0}, {"Contour"}, 2},
        // 3DFACE and ARC only: nothing a survey reads.
        {"mine_shafts_3dface_utm_entities_only.dxf", 0, 0, {0, 0, 0, 0}, {}, 0},
        {"qcad_dxflib_tux.dxf", 0, 0, {0, 0, 0, 0}, {}, 1},
        {"qgis_dxfexport_points.dxf", 9, 9, {9, 0, 0, 0}, {"points"}, 2},
        {"r10_ac1006_minimal_3dface.dxf", 1, 2, {0, 1, 0, 0}, {"1"}, 2},
        {"r12_3d_polylines_uppercase_ext.DXF", 30, 111, {0, 0, 30, 0}, {"T-2DPLINE-ALL"}, 2},
        // The layer name keeps its bytes: escapes and code page 1252 as written.
        {"r12_autocad_escaped_unicode_cp1252_layer.dxf",
         3,
         5,
         {0, 2, 0, 1},
         {"\\U+039B\\U+0391\\U+0393\\U+0395\\U+03A1\xC4\xDC\xD6"},
         2},
        {"r13_dos932_polylines.dxf", 16, 43, {0, 0, 16, 0}, {"3USMM_PKG", "FOOT_PRINT"}, 3},
        {"survex_cave_survey_fullcoords.dxf", 3, 4, {2, 1, 0, 0}, {"CentreLine", "Stations"}, 7},
    };
    return kFiles;
}

std::string PathOf(const char* name) { return std::string(KXV_CORPUS_DIR) + "/dxf/" + name; }

TEST(DxfCorpus, EveryFileParsesWithTheCountsItHolds)
{
    for (const auto& file : Corpus()) {
        SCOPED_TRACE(file.name);
        Trv::DxfParser p;
        ASSERT_TRUE(p.Parse(PathOf(file.name)));
        EXPECT_EQ(p.entities.size(), file.entities);
        EXPECT_EQ(p.allPoints.size(), file.points);
        EXPECT_EQ(p.layers, file.layers);
        EXPECT_EQ(p.layerColors.size(), file.layerRecords);
        std::array<int, 4> perType{0, 0, 0, 0};
        for (const auto& layer : p.layers) {
            auto counts = p.CountEntities(layer);
            for (int t = 0; t < 4; ++t)
                perType[t] += counts[t];
        }
        EXPECT_EQ(perType, file.perType);
        // The invariants every later step relies on.
        std::size_t next = 0;
        for (const auto& e : p.entities) {
            ASSERT_FALSE(e.points.empty());
            ASSERT_GE(e.layerIndex, 0);
            EXPECT_EQ(p.layers[static_cast<std::size_t>(e.layerIndex)], e.layer);
            for (const auto& point : e.points) {
                ASSERT_LT(next, p.allPoints.size());
                EXPECT_EQ(p.allPoints[next].x, point.x);
                EXPECT_EQ(p.allPoints[next].layer, point.layer);
                ++next;
            }
        }
    }
}

TEST(DxfCorpus, CoordinatesColoursAndElevationsAsWritten)
{
    Trv::DxfParser p;
    ASSERT_TRUE(p.Parse(PathOf("survex_cave_survey_fullcoords.dxf")));
    const auto& line = p.entities[0];
    ASSERT_EQ(line.type, Trv::DxfEntityType::Line);
    EXPECT_EQ(line.points[0].x, 313799.91);
    EXPECT_EQ(line.points[0].y, 5427953.18);
    EXPECT_EQ(line.points[1].z, 21.28);
    EXPECT_EQ(p.LayerColor("CentreLine"), 5);

    ASSERT_TRUE(p.Parse(PathOf("autocad_2000_entities3d_lwpoly_elev38.dxf")));
    for (const auto& e : p.entities) {
        if (e.type != Trv::DxfEntityType::Polyline)
            continue;
        ASSERT_EQ(e.points.size(), 3u);
        EXPECT_EQ(e.points[1].x, 6.0);
        EXPECT_EQ(e.points[1].y, 8.0);
        EXPECT_EQ(e.points[1].z, 2.0);  // the group 38 elevation
    }
    ASSERT_TRUE(p.Parse(PathOf("autocad_2004_sample.dxf")));
    EXPECT_EQ(p.LayerColor("Tavolo 1"), 2);
}

}  // namespace
