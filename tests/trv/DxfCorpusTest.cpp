// Every DXF of the corpus, read in place. The expected figures were taken
// from ezdxf (entities of the model and paper space, LAYER records of the
// layer table) and agree with what the files hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "trv/DxfParser.h"

namespace {

// In the listed rows `entities` equals the sum of `perType`, as 46 = 1 + 10 + 16 + 19 for the R12
// polyface file. The types are counted layer by layer below, so this agrees only while the corpus
// entities have named layers; an entity without one would be missing from the sum.
struct CorpusFile {
    const char* name;
    std::size_t entities;
    std::size_t points;
    std::array<int, 4> perType;  // Point, Line, Polyline, Insert
    // Names used by the entities that are read, in the order they first occur. The test compares
    // whole vectors, so the order counts. A layer that stands only in the layer table does not
    // belong here.
    std::vector<std::string> layers;
    // Records of the layer table, used or not: the survex file has 7 of them but entities on two
    // layers only. Zero goes with a file that has no such records, even if its entities name
    // layers.
    std::size_t layerRecords;
};

const std::vector<CorpusFile>& Corpus()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid for the tests that loop over it.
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

// The parse of the text, written under TMPDIR and gone afterwards.
Trv::DxfParser ParseCopy(const std::string& text)
{
    // The folder goes when this function returns, while the parser lives on with the caller, so
    // the results must stand without the file.
    kxvtest::TempDir dir;
    const std::string path = dir / "copy.dxf";
    // EXPECT and not ASSERT, here and for the parse: a failing ASSERT returns without a value,
    // which gtest allows only in functions that return void.
    EXPECT_TRUE(kxvtest::WriteFile(path, text));
    Trv::DxfParser p;
    EXPECT_TRUE(p.Parse(path));
    return p;
}

// The first `points` points of each entity are the same in both, read as
// written.
void ExpectSameEntity(const Trv::DxfEntity& got, const Trv::DxfEntity& want, std::size_t points)
{
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.layer, want.layer);
    // Both sizes are asserted before the loop because it indexes both lists. `points` may be
    // smaller than the wanted entity's count: a polyline cut in its third vertex has 2 points to
    // compare with the first 2 of 3.
    ASSERT_EQ(got.points.size(), points);
    ASSERT_LE(points, want.points.size());
    for (std::size_t i = 0; i < points; ++i) {
        // Compared without a tolerance: both values come from the same characters, so they must be
        // the same double.
        EXPECT_EQ(got.points[i].x, want.points[i].x) << i;
        EXPECT_EQ(got.points[i].y, want.points[i].y) << i;
        EXPECT_EQ(got.points[i].z, want.points[i].z) << i;
        EXPECT_EQ(got.points[i].layer, want.points[i].layer) << i;
    }
}

// A copy of a corpus file stopped by an interrupted copy: the text up to and
// including `then` (nothing when empty) after the nth `marker`.
struct Cut {
    const char* name;
    const char* file;
    std::string marker;
    // Counted from 1, so 1 is the marker's first occurrence in the file.
    int nth;
    std::string then;
};

std::string CutText(const Cut& cut)
{
    const std::string text = kxvtest::ReadFile(PathOf(cut.file));
    std::size_t at = 0;
    for (int n = 0; n < cut.nth; ++n) {
        // The first search starts at 0, later ones a single character past the last hit.
        // Occurrences that overlap therefore count separately.
        at = text.find(cut.marker, n == 0 ? 0 : at + 1);
        EXPECT_NE(at, std::string::npos) << cut.marker;
    }
    at += cut.marker.size();
    if (!cut.then.empty()) {
        // Searched from the marker's end, so a coordinate line that also stands earlier in the
        // file is passed over and the cut falls inside the chosen record.
        at = text.find(cut.then, at);
        EXPECT_NE(at, std::string::npos) << cut.then;
        at += cut.then.size();
    }
    return text.substr(0, at);
}

TEST(DxfCorpus, EveryFileParsesWithTheCountsItHolds)
{
    for (const auto& file : Corpus()) {
        SCOPED_TRACE(file.name);
        Trv::DxfParser p;
        // Asserted, since the checks below index into the result; a file that does not parse ends
        // the test here, and the trace names it.
        ASSERT_TRUE(p.Parse(PathOf(file.name)));
        EXPECT_EQ(p.entities.size(), file.entities);
        EXPECT_EQ(p.allPoints.size(), file.points);
        EXPECT_EQ(p.layers, file.layers);
        EXPECT_EQ(p.layerColors.size(), file.layerRecords);
        std::array<int, 4> perType{0, 0, 0, 0};
        // Summed over the named layers and not over the entities, which tests `CountEntities`
        // along with the parser. The array's order is that of `perType`.
        for (const auto& layer : p.layers) {
            auto counts = p.CountEntities(layer);
            for (int t = 0; t < 4; ++t)
                perType[t] += counts[t];
        }
        EXPECT_EQ(perType, file.perType);
        EXPECT_FALSE(p.cutShort);
        EXPECT_FALSE(p.cutBeforeEntities);
        // The invariants every later step relies on.
        std::size_t next = 0;
        // Walks the entities and `allPoints` in step: the flat list must hold the entities' points
        // one entity after another, in file order. `next` is the place in the flat list, asserted
        // before it is used as an index.
        for (const auto& e : p.entities) {
            ASSERT_FALSE(e.points.empty());
            // An entity without a layer name would have index -1. The corpus has none, so the
            // index can be used on `layers` right away.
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

TEST(DxfCorpus, AWholeFileWithoutItsEofOrItsLastLineEndReadsTheSame)
{
    for (const auto& file : Corpus()) {
        SCOPED_TRACE(file.name);
        Trv::DxfParser whole;
        ASSERT_TRUE(whole.Parse(PathOf(file.name)));
        const std::string text = kxvtest::ReadFile(PathOf(file.name));
        // The last EOF in the text is the marker; the same letters might stand earlier in some
        // value.
        const std::size_t eof = text.rfind("EOF");
        ASSERT_NE(eof, std::string::npos);
        // The EOF record's code line starts after the line end before it.
        const std::size_t record = text.rfind('\n', text.rfind('\n', eof) - 1) + 1;
        // This copy keeps its EOF marker but loses the line end after it, so the last line is
        // closed by the end of the file alone.
        std::string unended = text;
        while (!unended.empty() && (unended.back() == '\n' || unended.back() == '\r'))
            unended.pop_back();
        // The first copy ends just before the marker's group-code line, the second right after the
        // marker's own text. Neither may count as cut, because the end of the entities was read
        // before either point.
        for (const std::string& copy : {text.substr(0, record), unended}) {
            const Trv::DxfParser p = ParseCopy(copy);
            EXPECT_FALSE(p.cutShort);
            EXPECT_FALSE(p.cutBeforeEntities);
            EXPECT_EQ(p.layers, whole.layers);
            EXPECT_EQ(p.layerColors, whole.layerColors);
            ASSERT_EQ(p.entities.size(), whole.entities.size());
            for (std::size_t i = 0; i < p.entities.size(); ++i)
                ExpectSameEntity(p.entities[i], whole.entities[i], whole.entities[i].points.size());
        }
    }
}

TEST(DxfCorpus, ACopyCutInsideItsEntitiesKeepsOnlyTheRecordsWhoseEndWasRead)
{
    const char* leica = "leica_disto_s910_r12_points.dxf";
    const char* crlf = "autocad_r11_entities3d_crlf.dxf";
    const struct {
        Cut cut;
        // Entities expected from the copy, a partly read polyline among them. The pair of
        // record-boundary cases shows the rule: after the fifth `230`/`1` pair 4 are kept, and
        // with one more line, the next record's `0`, it is 5.
        std::size_t entities;
        // Below the whole entity's count when a polyline of separate vertex records is cut: in the
        // R11 file a cut in the third vertex leaves 2 points, one in the second leaves 1. It is 0
        // where nothing was kept.
        std::size_t lastPoints;  // of the last entity kept
    } cases[] = {
        // The fifth point without its height (the first 2070 bytes).
        {{"after a value line", leica, "\n20\n-0.277057\n", 1, ""}, 4, 1},
        {{"after a group-code line", leica, "\n20\n-0.277057\n30\n", 1, ""}, 4, 1},
        // Whole in the file, but nothing here says the record ends there.
        {{"at a record boundary", leica, "\n230\n1\n", 5, ""}, 4, 1},
        {{"after the next record's group code", leica, "\n230\n1\n0\n", 5, ""}, 5, 1},
        {{"before any entity ended", leica, "\n0\nPOINT\n", 1, "\n20\n"}, 0, 0},
        // The third of three vertices has no height yet; the two before are whole.
        {{"inside a polyline's vertex", crlf, "\r\nVERTEX\r\n", 3, " 20\r\n7.0\r\n"}, 5, 2},
        {{"inside its second vertex", crlf, "\r\nVERTEX\r\n", 2, " 20\r\n8.0\r\n"}, 4, 1},
        {{"after the vertices' end", crlf, "\r\nSEQEND\r\n", 2, ""}, 5, 3},
        // A lightweight polyline is one record: all of it or nothing.
        {{"inside a lightweight polyline", "autocad_r14_example_crlf_cp1252.dxf", "LWPOLYLINE\r\n", 1,
          " 20\r\n1016.513309439171\r\n"},
         1,
         2},
        {{"inside a 3D polyline's vertex", "r12_3d_polylines_uppercase_ext.DXF", "\nVERTEX\n", 3,
          " 20\n-5.2748053052915234\n"},
         1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut.name);
        Trv::DxfParser whole;
        ASSERT_TRUE(whole.Parse(PathOf(c.cut.file)));
        const Trv::DxfParser p = ParseCopy(CutText(c.cut));
        EXPECT_TRUE(p.cutShort);
        EXPECT_FALSE(p.cutBeforeEntities);
        EXPECT_EQ(p.entities.size(), c.entities);
        // The smaller count bounds the loop because the size check above does not stop the test.
        // Entities before the last must have their full number of points; only the last may be
        // shorter.
        for (std::size_t i = 0; i < std::min(c.entities, p.entities.size()); ++i)
            ExpectSameEntity(p.entities[i], whole.entities[i],
                             i + 1 < c.entities ? whole.entities[i].points.size() : c.lastPoints);
        // The flat list must not hold points of a record that was dropped, so its size has to
        // match what the kept entities add up to.
        std::size_t points = 0;
        for (const auto& e : p.entities)
            points += e.points.size();
        EXPECT_EQ(p.allPoints.size(), points);
    }
}

TEST(DxfCorpus, ACopyCutBeforeItsEntitiesSaysSo)
{
    const char* crlf = "autocad_r11_entities3d_crlf.dxf";
    // The cuts move from the header towards the entities, and the last ends within the section's
    // name: `ENTIT` does not open the section, so even that file counts as cut before its
    // entities.
    const Cut cuts[] = {
        {"inside HEADER", "leica_disto_s910_r12_points.dxf", "$ACADVER\n1\nAC1009\n", 1, ""},
        {"inside a layer record", "leica_disto_s910_r12_points.dxf", "LEICA_DISTO_3D\n70\n0\n62\n", 1, ""},
        {"inside CLASSES", "autocad_r14_example_crlf_cp1252.dxf", "\r\nCLASS\r\n", 3, ""},
        // Not the block's own line.
        {"inside a block", crlf, "BLOCK1\r\n  0\r\nLINE\r\n", 1, " 21\r\n1.0\r\n"},
        {"after BLOCKS", crlf, "\r\nENDBLK\r\n  8\r\n0\r\n  0\r\nENDSEC\r\n", 1, ""},
        {"inside the section's name", crlf, "  2\r\nENTIT", 1, ""},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const Trv::DxfParser p = ParseCopy(CutText(cut));
        // The two flags tell different cuts apart. With no entities section reached, only this one
        // is set, though the parse itself succeeds.
        EXPECT_TRUE(p.cutBeforeEntities);
        EXPECT_FALSE(p.cutShort);
        EXPECT_TRUE(p.entities.empty());
        // Empty even for the cut inside the layer table, since `layers` lists what entities use
        // and not what the table declares.
        EXPECT_TRUE(p.layers.empty());
    }
}

TEST(DxfCorpus, CoordinatesColoursAndElevationsAsWritten)
{
    Trv::DxfParser p;
    ASSERT_TRUE(p.Parse(PathOf("survex_cave_survey_fullcoords.dxf")));
    // A reference into the parser's entities. The next `Parse` on the same parser replaces them,
    // so the checks on this line must come first.
    const auto& line = p.entities[0];
    ASSERT_EQ(line.type, Trv::DxfEntityType::Line);
    EXPECT_EQ(line.points[0].x, 313799.91);
    EXPECT_EQ(line.points[0].y, 5427953.18);
    EXPECT_EQ(line.points[1].z, 21.28);
    EXPECT_EQ(p.LayerColor("CentreLine"), 5);

    ASSERT_TRUE(p.Parse(PathOf("autocad_2000_entities3d_lwpoly_elev38.dxf")));
    for (const auto& e : p.entities) {
        // The file's other kinds carry no group 38, so only its one polyline is checked.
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
