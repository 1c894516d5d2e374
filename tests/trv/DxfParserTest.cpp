#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "trv/NumberText.h"

#include "support/TempDir.h"
#include "trv/DxfParser.h"

namespace {

using Trv::DxfEntityType;
using Trv::DxfParser;

// Writes group-code/value lines joined by the given line end and parses them.
class DxfFile {
public:
    // An item of the list is one line of the file, so its place, counted from 1, is its line
    // number; the tests of `firstLeftOutLine` rely on that. The last item gets a line end too, so
    // a text that stops in mid-line has to go through `ParseText`.
    DxfParser Parse(std::initializer_list<const char*> lines, const char* eol = "\n")
    {
        std::string text;
        for (const char* line : lines) {
            text += line;
            text += eol;
        }
        return ParseText(text);
    }
    // The same path for every text of this object, so a test can parse the latest one again or add
    // `.gone` for a file that does not exist.
    std::string Path() const { return dir_ / "survey.dxf"; }
    DxfParser ParseText(const std::string& text)
    {
        std::string path = Path();
        EXPECT_TRUE(kxvtest::WriteFile(path, text));
        DxfParser parser;
        // Success is expected here, so tests of files that must fail call `Parse` on a parser
        // themselves.
        EXPECT_TRUE(parser.Parse(path));
        return parser;
    }

private:
    // Removed with this object and not after a parse, which keeps the last text readable for as
    // long as the test holds the `DxfFile`.
    kxvtest::TempDir dir_;
};

// A decimal of up to `maxWhole - 1` and `maxFraction - 1` digits on each
// side of the point, sometimes negative, sometimes ending in a bare point.
std::string RandomDecimal(std::mt19937_64& random, int maxWhole, int maxFraction)
{
    // The draws below come in a fixed order from a seeded generator, so a test sees the same texts
    // in every run. Adding or moving a draw changes all texts after it.
    std::string text = (random() % 4 == 0) ? "-" : "";
    const int whole = static_cast<int>(random() % maxWhole);
    const int fraction = static_cast<int>(random() % maxFraction);
    for (int d = 0; d < whole; ++d)
        text += static_cast<char>('0' + random() % 10);
    // Digits after the point need one; without them it is still written half the time. Both counts
    // can be 0, so the result may also be empty, "-", "." or "-.", and callers must cope with text
    // that is no number.
    if (fraction > 0 || random() % 2)
        text += '.';
    for (int d = 0; d < fraction; ++d)
        text += static_cast<char>('0' + random() % 10);
    return text;
}

TEST(DxfParser, ReadsEveryKindWithLayersAndColours)
{
    DxfFile file;
    // Four layer records, two of them for Ground, then five entities, of which TEXT is a kind the
    // parser does not keep. The polyline has flag 1, closed, and its elevation in group 38.
    DxfParser p = file.Parse(
        {"0",  "SECTION", "2",  "TABLES",   "0",  "TABLE",      "2",  "LAYER",       "0",  "LAYER",  "2",  "Ground",
         "62", "-3",      "0",  "LAYER",    "2",  "Kerb",       "62", "256",         "0",  "LAYER",  "2",  "Ground",
         "62", "1",       "0",  "LAYER",    "2",  "Old",        "62", "-2147483648", "0",  "ENDTAB", "0",  "ENDSEC",
         "0",  "SECTION", "2",  "ENTITIES", "0",  "POINT",      "8",  "Ground",      "10", "1.5",    "20", "2.5",
         "30", "3.5",     "0",  "INSERT",   "8",  "Trees",      "2",  "TREE",        "10", "4",      "20", "5",
         "0",  "LINE",    "8",  "Kerb",     "10", "0",          "20", "0",           "30", "1",      "11", "10",
         "21", "0",       "31", "2",        "0",  "LWPOLYLINE", "8",  "Kerb",        "70", "1",      "38", "7",
         "10", "0",       "20", "0",        "10", "1",          "20", "0",           "10", "1",      "20", "1",
         "0",  "TEXT",    "8",  "Notes",    "10", "9",          "20", "9",           "0",  "ENDSEC", "0",  "EOF"});
    ASSERT_EQ(p.entities.size(), 4u);
    EXPECT_EQ(p.entities[0].type, DxfEntityType::Point);
    EXPECT_EQ(p.entities[0].points[0].z, 3.5);
    EXPECT_EQ(p.entities[1].type, DxfEntityType::Insert);
    // The INSERT gives no group 30, and a missing height reads as 0.
    EXPECT_EQ(p.entities[1].points[0].z, 0.0);
    EXPECT_EQ(p.entities[2].type, DxfEntityType::Line);
    EXPECT_EQ(p.entities[2].points[1].x, 10.0);
    EXPECT_EQ(p.entities[2].points[1].z, 2.0);
    ASSERT_EQ(p.entities[3].type, DxfEntityType::Polyline);
    // Closed: a copy of the first point ends it; the elevation is each vertex's z.
    ASSERT_EQ(p.entities[3].points.size(), 4u);
    EXPECT_EQ(p.entities[3].points[3].x, 0.0);
    EXPECT_EQ(p.entities[3].points[3].y, 0.0);
    EXPECT_EQ(p.entities[3].points[2].z, 7.0);
    // In order of first use by a kept entity, not of the table: Trees comes before Kerb. Old has
    // no entities and Notes only a TEXT, so neither is listed.
    EXPECT_EQ(p.layers, (std::vector<std::string>{"Ground", "Trees", "Kerb"}));
    EXPECT_EQ(p.entities[3].layerIndex, 2);
    EXPECT_EQ(p.allPoints.size(), 1u + 1u + 2u + 4u);
    // Index 4 is the polyline's first vertex, after one point, one insert and the two ends of the
    // line.
    EXPECT_EQ(p.allPoints[4].layer, "Kerb");
    // Records are kept as they come, the second Ground included; the lookup by name picks between
    // them.
    ASSERT_EQ(p.layerColors.size(), 4u);
    EXPECT_EQ(p.layerColors[0].second, 3);  // switched off: absolute value
    EXPECT_EQ(p.layerColors[1].second, 7);  // 256 (by layer) is out of range
    EXPECT_EQ(p.layerColors[2].second, 1);  // the lowest colour, red
    EXPECT_EQ(p.layerColors[3].second, 7);  // the smallest int has no absolute value
    EXPECT_EQ(p.LayerColor("Ground"), 3);   // the first of two records
    // Names are matched with their case, and a name without a record gets 7, just as Trees does
    // below.
    EXPECT_EQ(p.LayerColor("ground"), 7);
    EXPECT_EQ(p.LayerColor("Trees"), 7);
    EXPECT_EQ(p.CountEntities("Kerb"), (std::array<int, 4>{0, 1, 1, 0}));
}

TEST(DxfParser, MissingFileFailsAndLeavesItEmpty)
{
    DxfFile file;
    // A parse that finds something comes first, so that the failing one has results to clear away.
    DxfParser p = file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "20", "1", "0", "EOF"});
    ASSERT_EQ(p.entities.size(), 1u);
    kxvtest::TempDir dir;
    EXPECT_FALSE(p.Parse(dir / "gone/survey.dxf"));
    EXPECT_TRUE(p.entities.empty());
    EXPECT_TRUE(p.allPoints.empty());
    EXPECT_TRUE(p.layers.empty());
}

TEST(DxfParser, FolderCannotBeOpened)
{
    kxvtest::TempDir dir;
    DxfParser p;
    EXPECT_FALSE(p.Parse(dir.Path()));
    EXPECT_TRUE(p.entities.empty());
}

TEST(DxfParser, AFifoOrDeviceCannotBeOpenedAndNothingWaits)
{
    kxvtest::TempDir dir;
    const std::string fifo = dir / "survey.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Runs in a child process. If opening the FIFO waits for a writer, the alarm's signal ends the
    // child, which is not an exit with code 0, and the test fails instead of hanging. `/dev/zero`
    // has no end, so it must be turned down as well; the child exits with 1 if either path parses.
    EXPECT_EXIT(
        {
            alarm(10);  // a reader waiting for a writer ends here
            DxfParser p;
            std::exit(p.Parse(fifo) || p.Parse("/dev/zero") ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(DxfParser, LargeFileAcrossReadChunksAndVeryLongLines)
{
    // Several read chunks with CR LF ends, a value line longer than a chunk,
    // and a last line without its line end.
    std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        // The fractions .125 and .5 are exact in binary, so the comparisons below can be exact.
        // The layer names cycle through three, and the numbers grow with `i`, so a point that is
        // lost or read twice shows up.
        text += "  0\r\nPOINT\r\n  8\r\nL" + std::to_string(i % 3) + "\r\n 10\r\n" + std::to_string(650000 + i) +
                ".125\r\n 20\r\n" + std::to_string(i) + "\r\n 30\r\n" + std::to_string(i % 100) + ".5\r\n";
        // One long value halfway through: 8 characters short of a mebibyte, so it stays within the
        // longest line the parser takes. The TEXT itself is not kept.
        if (i == count / 2)
            text += "  0\r\nTEXT\r\n  1\r\n" + std::string((1 << 20) - 8, 'x') + "\r\n";
    }
    // The closing LINE has no layer and no heights, and EOF is the last text in the file with
    // nothing after it.
    text += "  0\r\nLINE\r\n 10\r\n1\r\n 20\r\n2\r\n 11\r\n3\r\n 21\r\n4\r\n  0\r\nEOF";
    DxfFile file;
    DxfParser p = file.ParseText(text);
    ASSERT_EQ(p.entities.size(), static_cast<std::size_t>(count) + 1);
    EXPECT_EQ(p.layers, (std::vector<std::string>{"L0", "L1", "L2"}));
    // The first and last points and the two on either side of the long line: point 20000 is
    // written before it, 20001 after.
    for (int i : {0, count / 2, count / 2 + 1, count - 1}) {
        const auto& point = p.entities[static_cast<std::size_t>(i)].points[0];
        EXPECT_EQ(point.x, 650000 + i + 0.125) << i;
        EXPECT_EQ(point.y, i) << i;
        EXPECT_EQ(point.z, i % 100 + 0.5) << i;
        EXPECT_EQ(point.layer, "L" + std::to_string(i % 3)) << i;
    }
    EXPECT_EQ(p.entities.back().points[1].y, 4.0);
    EXPECT_FALSE(p.cutShort);
}

TEST(DxfParser, ManyPointsOnManyLayersReadBackAsWritten)
{
    // Enough points that room for the rest is reserved partway through the
    // file, and more layer names, taken in turn, than the reader keeps at hand.
    const int count = 200000, layers = 97;
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // The layer changes from one point to the next and comes back only after 97 points, so
    // remembering the last name or a few names is no help to the reader.
    for (int i = 0; i < count; ++i)
        text += "0\nPOINT\n8\nL" + std::to_string(i % layers) + "\n10\n" + std::to_string(i) + "\n20\n1\n";
    text += "0\nEOF\n";
    DxfFile file;
    const DxfParser p = file.ParseText(text);
    ASSERT_EQ(p.entities.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(p.layers.size(), static_cast<std::size_t>(layers));
    // Mismatches are counted and the first index kept, so a fault gives one message and not up to
    // 200000.
    int wrong = 0, first = -1;
    for (int i = 0; i < count; ++i) {
        const Trv::DxfEntity& e = p.entities[static_cast<std::size_t>(i)];
        const std::string layer = "L" + std::to_string(i % layers);
        // The size is tested first: with an empty list the rest of the condition is not evaluated
        // and `points[0]` is not touched.
        if (e.points.size() != 1 || e.points[0].x != i || e.layer != layer || e.points[0].layer != layer) {
            first = wrong++ == 0 ? i : first;
        }
    }
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

TEST(DxfParser, ALineLongerThanAMebibyteIsADamagedFile)
{
    kxvtest::TempDir dir;
    const std::string path = dir / "damaged.dxf";
    // One character more than a mebibyte, and no line end after it. The point before it is whole,
    // yet the parse fails and gives back nothing at all.
    ASSERT_TRUE(kxvtest::WriteFile(path, "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n 10\n1\n 20\n2\n 30\n3\n"
                                         "  0\nTEXT\n  1\n" +
                                             std::string((1 << 20) + 1, 'x')));
    DxfParser parser;
    EXPECT_FALSE(parser.Parse(path));
    EXPECT_TRUE(parser.entities.empty());
}

TEST(DxfParser, EofStopsReadingAndAMissingEofAfterTheEntitiesLosesNothing)
{
    DxfFile file;
    // The second point stands after the marker and must not be read.
    DxfParser stopped = file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "20", "1", "0", "EOF",
                                    "0", "POINT", "10", "2", "20", "2"});
    EXPECT_EQ(stopped.entities.size(), 1u);
    // The section's end, in place of the SEQEND, ends the polyline.
    DxfParser unmarked =
        file.Parse({"0", "SECTION", "2", "ENTITIES", "0",      "POLYLINE", "8", "P",  "0", "VERTEX", "10",
                    "1", "20",      "1", "0",        "VERTEX", "10",       "2", "20", "2", "0",      "ENDSEC"});
    ASSERT_EQ(unmarked.entities.size(), 1u);
    EXPECT_EQ(unmarked.entities[0].points.size(), 2u);
    // The section's end was read, so nothing can be missing from the entities although the EOF
    // marker is.
    EXPECT_FALSE(unmarked.cutShort);
    // An EOF in place of the SEQEND still ends the polyline.
    DxfParser unended = file.Parse({"0", "SECTION", "2", "ENTITIES", "0",      "POLYLINE", "0",  "VERTEX", "10",
                                    "1", "20",      "1", "0",        "VERTEX", "10",       "2",  "20",     "2",
                                    "0", "EOF",     "0", "POINT",    "10",     "3",        "20", "3"});
    ASSERT_EQ(unended.entities.size(), 1u);
    EXPECT_EQ(unended.entities[0].type, DxfEntityType::Polyline);
    EXPECT_EQ(unended.entities[0].points.size(), 2u);
}

TEST(DxfParser, AFileCutInsideItsEntitiesKeepsWhatCameBeforeTheCut)
{
    // A whole point, then what follows it up to the file's end (no LF after
    // the last line unless it is empty).
    const std::string start = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n30\n3\n";
    const struct {
        const char* name;
        std::string rest;
        // Entities after the parse, the opening point included: 1 means that the part after it was
        // dropped, 2 that it was kept in full or up to its last whole vertex.
        std::size_t entities;
        bool cutShort;
    } cases[] = {
        {"inside an Easting", "0\nPOINT\n20\n6250.5\n30\n101.37\n10\n274", 1, true},
        {"inside a height", "0\nPOINT\n10\n2748.799\n20\n6250.5\n30\n101", 1, true},
        {"inside a code", "0\nPOINT\n10\n2748.799\n20\n6250.5\n 3", 1, true},
        {"inside a record's name", "0\nPOI", 1, true},
        {"inside a polyline vertex", "0\nLWPOLYLINE\n10\n4\n20\n5\n10\n6\n20\n7\n10\n8\n20\n9", 1, true},
        // The vertex records before the cut are whole; the cut one is left out.
        {"inside a vertex record",
         "0\nPOLYLINE\n0\nVERTEX\n10\n4\n20\n5\n0\nVERTEX\n10\n6\n20\n7\n0\nVERTEX\n10\n8\n20\n9", 2, true},
        // Without the section's end the last record may lack its height.
        {"at a line end", "0\nPOINT\n10\n2748.799\n20\n6250.5\n", 1, true},
        {"after a code line", "0\nPOINT\n10\n2748.799\n20\n6250.5\n30\n", 1, true},
        {"at a record's end", "0\nPOINT\n10\n2748.799\n20\n6250.5\n30\n101.37\n", 1, true},
        // The point's end was read: it is whole.
        {"after the next record's code", "0\nPOINT\n10\n2748.799\n20\n6250.5\n30\n101.37\n0\n", 2, true},
        {"after the vertices' end", "0\nPOLYLINE\n0\nVERTEX\n10\n4\n20\n5\n0\nVERTEX\n10\n6\n20\n7\n0\nSEQEND\n", 2,
         true},
        {"after the section's end", "0\nENDSEC", 1, false},
        {"after the EOF marker", "0\nEOF", 1, false},
        {"in a later section", "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC", 1, false},
    };
    DxfFile file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DxfParser p = file.ParseText(start + c.rest);
        ASSERT_EQ(p.entities.size(), c.entities);
        EXPECT_EQ(p.cutShort, c.cutShort);
        EXPECT_FALSE(p.cutBeforeEntities);
        EXPECT_EQ(p.entities[0].points[0].x, 1.0);
        EXPECT_EQ(p.entities[0].points[0].z, 3.0);
        // With two entities the flat list holds the opening point and the second one's points, so
        // a dropped vertex may not linger there.
        EXPECT_EQ(p.allPoints.size(), p.entities.size() == 1 ? 1u : 1u + p.entities[1].points.size());
    }
    // Cases 5 and 9 are picked by their place in the table, so a case put in before them moves
    // these numbers.
    const DxfParser polyline = file.ParseText(start + cases[5].rest);
    ASSERT_EQ(polyline.entities.size(), 2u);
    EXPECT_EQ(polyline.entities[1].points.size(), 2u);
    EXPECT_EQ(polyline.entities[1].points[1].y, 7.0);
    const DxfParser ended = file.ParseText(start + cases[9].rest);
    EXPECT_EQ(ended.entities[1].points[0].x, 2748.799);
    EXPECT_EQ(ended.entities[1].points[0].z, 101.37);
    // Reading another file forgets the cut, even one that cannot be opened.
    DxfParser p = file.ParseText(start + cases[0].rest);
    ASSERT_TRUE(p.Parse(file.Path()));
    EXPECT_TRUE(p.cutShort);
    EXPECT_FALSE(p.Parse(file.Path() + ".gone"));
    EXPECT_FALSE(p.cutShort);
    ASSERT_TRUE(p.Parse(file.Path()));
    kxvtest::TempDir dir;
    ASSERT_TRUE(kxvtest::WriteFile(dir / "header.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n"));
    ASSERT_TRUE(p.Parse(dir / "header.dxf"));
    EXPECT_TRUE(p.cutBeforeEntities);
    ASSERT_TRUE(kxvtest::WriteFile(dir / "whole.dxf", start + "0\nENDSEC\n"));
    ASSERT_TRUE(p.Parse(dir / "whole.dxf"));
    EXPECT_FALSE(p.cutShort);
    EXPECT_FALSE(p.cutBeforeEntities);
}

TEST(DxfParser, DropsIncompleteEntitiesAndLowerCaseKeywords)
{
    DxfFile file;
    // None of these gives an entity: a polyline needs two vertices, a line both ends, a point its
    // y. Neither the record `point` nor the section `entities` is known in lower case.
    DxfParser p = file.Parse(
        {"0",        "SECTION", "2",     "ENTITIES", "0",  "LWPOLYLINE", "10", "1",      "20",     "1",  // one vertex
         "0",        "LINE",    "10",    "0",        "20", "0",          "11", "1",                      // no 21
         "0",        "POINT",   "10",    "5",                                                            // no 20
         "0",        "point",   "10",    "5",        "20", "5",          "0",  "ENDSEC", "0",      "SECTION", "2",
         "entities", "0",       "POINT", "10",       "5",  "20",         "5",  "0",      "ENDSEC", "0",       "EOF"});
    EXPECT_TRUE(p.entities.empty());
    EXPECT_TRUE(p.layers.empty());
}

TEST(DxfParser, AHeightBeforeAnyXAndALayerWithoutANameAddNothing)
{
    DxfFile file;
    // The polyline starts with a 20 before its first 10. A y opens no vertex, so the 9 is dropped
    // and the first vertex is (1, 2). The second layer record has a colour but no name and leaves
    // no entry.
    DxfParser p = file.Parse({"0",          "SECTION", "2",      "TABLES", "0", "TABLE",   "2",     "LAYER",    "0",
                              "LAYER",      "2",       "Ground", "62",     "3", "0",       "LAYER", "62",       "5",
                              "0",          "ENDTAB",  "0",      "ENDSEC", "0", "SECTION", "2",     "ENTITIES", "0",
                              "LWPOLYLINE", "8",       "Kerb",   "20",     "9", "10",      "1",     "20",       "2",
                              "10",         "3",       "20",     "4",      "0", "ENDSEC",  "0",     "EOF"});
    ASSERT_EQ(p.layerColors.size(), 1u);
    EXPECT_EQ(p.layerColors[0].second, 3);
    ASSERT_EQ(p.entities.size(), 1u);
    ASSERT_EQ(p.entities[0].points.size(), 2u);
    EXPECT_EQ(p.entities[0].points[0].x, 1.0);
    EXPECT_EQ(p.entities[0].points[0].y, 2.0);
}

TEST(DxfParser, ClosingRules)
{
    DxfFile file;
    // Last vertex repeats the first in x and y (other z): no extra copy.
    DxfParser repeated =
        file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "70", "1",  "10", "0",  "20", "0", "10",
                    "1", "20",      "0", "10",       "1", "20",         "1",  "10", "0",  "20", "0",  "0", "EOF"});
    ASSERT_EQ(repeated.entities.size(), 1u);
    // The four vertices as written; with a closing copy there would be five.
    EXPECT_EQ(repeated.entities[0].points.size(), 4u);
    // Two points, closed: no copy either.
    DxfParser two = file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0",
                                "10", "1", "20", "0", "0", "EOF"});
    ASSERT_EQ(two.entities.size(), 1u);
    EXPECT_EQ(two.entities[0].points.size(), 2u);
    // Closed POLYLINE that is also a polygon mesh (16) or polyface (64): open.
    for (const char* flags : {"17", "65"}) {
        DxfParser mesh =
            file.Parse({"0",  "SECTION", "2",  "ENTITIES", "0",  "POLYLINE", "70", flags, "0",  "VERTEX", "10", "0",
                        "20", "0",       "30", "1",        "0",  "VERTEX",   "10", "1",   "20", "0",      "30", "1",
                        "0",  "VERTEX",  "10", "1",        "20", "1",        "30", "1",   "0",  "SEQEND"});
        ASSERT_EQ(mesh.entities.size(), 1u) << flags;
        EXPECT_EQ(mesh.entities[0].points.size(), 3u) << flags;
    }
    // The same shape with the closed bit alone: three vertices and a copy of the first make four.
    // It shows that the 3 above comes from the mesh bits and not from the way the vertices are
    // written.
    DxfParser closed = file.Parse({"0",  "SECTION", "2",  "ENTITIES", "0",  "POLYLINE", "70", "1",     "0",  "VERTEX",
                                   "10", "0",       "20", "0",        "0",  "VERTEX",   "10", "1",     "20", "0",
                                   "0",  "VERTEX",  "10", "1",        "20", "1",        "0",  "SEQEND"});
    ASSERT_EQ(closed.entities.size(), 1u);
    EXPECT_EQ(closed.entities[0].points.size(), 4u);
}

TEST(DxfParser, PolylineElevationVertexFlagsAndLayers)
{
    DxfFile file;
    DxfParser p = file.Parse({"0", "SECTION", "2", "ENTITIES",
                              // 2D polyline at elevation 12.5
                              "0", "POLYLINE", "8", "Road", "30", "12.5", "70", "0", "0", "VERTEX", "10", "0", "20",
                              "0", "0", "VERTEX", "8", "Edge", "10", "1", "20", "0", "30", "3", "0", "VERTEX", "10",
                              "2", "20", "0", "70", "16",                        // spline frame
                              "0", "VERTEX", "10", "3", "20", "0", "70", "128",  // face record
                              "0", "VERTEX", "10", "4", "20", "0", "70", "192",  // mesh vertex
                              "0", "SEQEND",
                              // 3D polyline: a missing 30 stays 0
                              "0", "POLYLINE", "8", "Road", "30", "12.5", "70", "8", "0", "VERTEX", "10", "0", "20",
                              "0", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND"});
    ASSERT_EQ(p.entities.size(), 2u);
    const auto& flat = p.entities[0];
    // Five vertices are written. Flags 16 and 128 drop theirs; 192 is 128 + 64, and the 64 makes
    // it a real mesh vertex, so x = 0, 1 and 4 stay.
    ASSERT_EQ(flat.points.size(), 3u);
    // The first vertex has no 30 and takes the polyline's 12.5; the second keeps its own 3.
    EXPECT_EQ(flat.points[0].z, 12.5);
    EXPECT_EQ(flat.points[1].z, 3.0);
    EXPECT_EQ(flat.points[2].x, 4.0);
    // The layer change applies from the vertex that names it, so the point before it stays on
    // Road.
    EXPECT_EQ(flat.points[0].layer, "Road");
    EXPECT_EQ(flat.points[1].layer, "Edge");
    // A vertex's layer also renames the polyline; the last one named wins.
    EXPECT_EQ(flat.layer, "Edge");
    EXPECT_EQ(flat.points[2].layer, "Edge");
    // Flag 8 marks a 3D polyline, whose own 12.5 is not handed down to vertices without a height.
    EXPECT_EQ(p.entities[1].points[0].z, 0.0);
}

TEST(DxfParser, EntitiesWithoutLayerStayOutOfTheLayerList)
{
    DxfFile file;
    DxfParser p = file.Parse({"0", "SECTION", "2", "ENTITIES", "0",  "POINT", "10", "1", "20", "1",
                              "0", "POINT",   "8", "",         "10", "2",     "20", "2", "0",  "ENDSEC"});
    ASSERT_EQ(p.entities.size(), 2u);
    EXPECT_EQ(p.entities[1].layer, "");
    // -1 stands for no layer, whether the 8 is missing or empty. Code that indexes `layers` has to
    // test for it first.
    EXPECT_EQ(p.entities[1].layerIndex, -1);
    EXPECT_TRUE(p.layers.empty());
}

TEST(DxfParser, CrLfAndPaddedValuesReadTheSame)
{
    DxfFile file;
    DxfParser lf = file.Parse({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", "  8", "A", " 10", "1.25", " 20",
                               "-2", " 30", "1e3", "  0", "ENDSEC"});
    // Padding goes from both sides of a value, tabs included, and so does the CR that is left when
    // lines are split at LF.
    DxfParser crlf = file.Parse({"  0", "SECTION", "  2", "ENTITIES", "  0", "POINT", "  8", "A ", " 10", "\t1.25 ",
                                 " 20", "-2", " 30", "1e3", "  0", "ENDSEC"},
                                "\r\n");
    ASSERT_EQ(lf.entities.size(), 1u);
    ASSERT_EQ(crlf.entities.size(), 1u);
    EXPECT_EQ(crlf.entities[0].layer, "A");
    EXPECT_EQ(crlf.entities[0].points[0].x, lf.entities[0].points[0].x);
    EXPECT_EQ(crlf.entities[0].points[0].z, 1000.0);
}

TEST(DxfParser, StrayLinesShiftThePairingButReadingGoesOn)
{
    DxfFile file;
    // A coordinate that is not a number leaves its point out; an empty code
    // line is group 0 with the next line as its value.
    DxfParser p = file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "abc", "20", "1", "", "POINT", "10",
                              "2", "20", "2", "junk"});
    // The file ends with a single line that has no value after it, and the point before it is
    // still kept.
    ASSERT_EQ(p.entities.size(), 1u);
    EXPECT_EQ(p.entities[0].points[0].x, 2.0);
    EXPECT_EQ(p.leftOutPoints, 1u);
    EXPECT_EQ(p.firstLeftOutLine, 8u);
}

TEST(DxfParser, ACoordinateOrHeightThatIsNotWhollyANumberLeavesItsPointOut)
{
    // Each form stands as a point's 10, then another's 20, then a third's 30
    // (at lines 8, 18 and 28); a fourth point follows whole.
    const struct {
        const char* text;
        // Whether the text is a number from end to end, blanks around it aside. If not, `value` is
        // not looked at.
        bool number;
        double value;
    } cases[] = {
        {"nan", false, 0},
        {"NaN", false, 0},
        {"-nan(ind)", false, 0},
        {"1.#QNAN", false, 0},
        {"-1.#IND", false, 0},
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"2600020,5", false, 0},
        {"1 234.5", false, 0},
        {"12.5m", false, 0},
        {"12.5 m", false, 0},
        {"5.5.5", false, 0},
        {"0x10", false, 0},
        {"1e", false, 0},
        {"2.5e+", false, 0},
        {"--5", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"\v", false, 0},
        {"", false, 0},
        {"1e400", false, 0},
        {"-1.8e305", false, 0},  // its millimetres overflow
        // Blanks writers put around numbers, and every form the reader took.
        {"2600020.5", true, 2600020.5},
        {"  2600020.5", true, 2600020.5},
        {"2600020.5  ", true, 2600020.5},
        {"\t-12.25\t", true, -12.25},
        {"\v\f7", true, 7},
        {"7\v", true, 7},
        {"+.5", true, 0.5},
        {"3.", true, 3},
        {"2.6000205E6", true, 2600020.5},
        {"1e-400", true, 0},
        {"1.79e305", true, 1.79e305},
    };
    DxfFile file;
    for (const auto& c : cases) {
        // The quotes make blanks and empty texts visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const DxfParser p = file.Parse({"0",  "SECTION", "2",  "ENTITIES", "0",  "POINT",  "10", c.text, "20", "2",
                                        "30", "3",       "0",  "POINT",    "10", "1",      "20", c.text, "30", "3",
                                        "0",  "POINT",   "10", "1",        "20", "2",      "30", c.text, "0",  "POINT",
                                        "10", "9",       "20", "8",        "0",  "ENDSEC", "0",  "EOF"});
        // A bad text spoils the first three points, once as x, once as y and once as height, and
        // leaves the fourth. A good one keeps all four.
        ASSERT_EQ(p.entities.size(), c.number ? 4u : 1u);
        EXPECT_EQ(p.allPoints.size(), p.entities.size());
        EXPECT_EQ(p.leftOutPoints, c.number ? 0u : 3u);
        EXPECT_EQ(p.firstLeftOutLine, c.number ? 0u : 8u);
        if (c.number) {
            EXPECT_EQ(p.entities[0].points[0].x, c.value);
            EXPECT_EQ(p.entities[1].points[0].y, c.value);
            EXPECT_EQ(p.entities[2].points[0].z, c.value);
        }
        // In both outcomes the last entity is the whole point at x = 9, so a bad value does not
        // disturb the record after it.
        EXPECT_EQ(p.entities.back().points[0].x, 9.0);
    }
}

TEST(DxfParser, APolylineLosesOnlyItsVertexThatIsNoNumberAndALineGoesWhole)
{
    DxfFile file;
    // Colours and flags keep their rule: no number reads as 0.
    const DxfParser p =
        file.Parse({"0", "SECTION", "2", "TABLES", "0", "LAYER", "2", "Kerb", "62", "nan", "0", "ENDSEC",  // 1-12
                    "0", "SECTION", "2", "ENTITIES",                                                       // 13-16
                    "0", "LWPOLYLINE", "8", "Kerb", "70", "1,0",                                           // 17-22
                    "20", "nan",                                                             // before any x: nothing
                    "10", "0", "20", "0", "10", "nan", "20", "0", "10", "4", "20", "0",      // 25-36, "nan" at 30
                    "10", "2", "20", "1.#IND", "10", "4", "20", "3", "10", "0", "20", "3",   // y no number
                    "0", "LINE", "8", "Kerb", "10", "0", "20", "0", "11", "5", "21", "5,5",  //
                    "0", "POLYLINE", "8", "Road", "30", "-nan(ind)", "70", "x",              //
                    "0", "VERTEX", "10", "0", "20", "0",                                     // no z: takes it
                    "0", "VERTEX", "10", "1", "20", "0", "30", "2",                          // its own z
                    "0", "VERTEX", "10", "2", "20", "0", "30", "2",                          //
                    "0", "VERTEX", "10", "3", "20", "1.#QNAN", "30", "2",                    //
                    "0", "SEQEND",
                    // A 3D polyline takes no elevation: its vertices stay.
                    "0", "POLYLINE", "30", "nan", "70", "8", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10",
                    "1", "20", "1", "0", "SEQEND",
                    // An elevation that is no number leaves every vertex after it out.
                    "0", "LWPOLYLINE", "38", "12,5", "10", "0", "20", "0", "10", "1", "20", "1", "0", "INSERT", "2",
                    "TREE", "10", "4", "20", "junk 5", "0", "ENDSEC", "0", "EOF"});
    // The first and second LWPOLYLINE, the LINE, the two POLYLINEs and the INSERT are six records.
    // The LINE loses both ends over one bad y, the last LWPOLYLINE both vertices over its
    // elevation, and the INSERT its only point, so three remain.
    ASSERT_EQ(p.entities.size(), 3u);
    // The closed polyline keeps four vertices and closes on the first.
    const auto& kerb = p.entities[0];
    // The flag text `1,0` reads as 1, closed. Of six vertices (nan, 0) and (2, 1.#IND) go; (0, 0),
    // (4, 0), (4, 3) and (0, 3) stay, and a copy of the first makes five.
    ASSERT_EQ(kerb.points.size(), 5u);
    EXPECT_EQ(kerb.points[1].x, 4.0);
    EXPECT_EQ(kerb.points[2].y, 3.0);
    EXPECT_EQ(kerb.points[4].x, 0.0);
    EXPECT_EQ(kerb.points[4].y, 0.0);
    // The colour `nan` reads as 0, which is no usable colour, so the layer gets 7.
    EXPECT_EQ(p.LayerColor("Kerb"), 7);
    const auto& road = p.entities[1];
    // The first vertex has no height and would take the elevation that is no number, so it goes.
    // The fourth goes for its y. The two between bring their own height and stay.
    ASSERT_EQ(road.points.size(), 2u);
    EXPECT_EQ(road.points[0].x, 1.0);
    EXPECT_EQ(road.points[1].x, 2.0);
    EXPECT_EQ(road.points[1].z, 2.0);
    EXPECT_EQ(p.entities[2].points.size(), 2u);
    EXPECT_EQ(p.entities[2].points[1].z, 0.0);
    // 2 vertices, 2 line ends, 2 vertices of the road, 2 of the last polyline, 1 symbol.
    EXPECT_EQ(p.leftOutPoints, 9u);
    EXPECT_EQ(p.firstLeftOutLine, 30u);
}

TEST(DxfParser, TheFirstLeftOutLineIsCountedOverTheWholeFileAndItsLineEnds)
{
    // Far past the first read of the file, with CR LF line ends; reading the
    // file again gives the same line, and another file forgets it.
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    // The header's four lines; the loop adds eight for each point, so afterwards this is the
    // number of lines written so far.
    std::size_t lines = 4;
    for (int i = 0; i < 60000; ++i, lines += 8)
        text += "0\r\nPOINT\r\n10\r\n" + std::to_string(i) + ".25\r\n20\r\n1\r\n30\r\n2\r\n";
    ASSERT_GT(text.size(), std::size_t{1} << 20);
    // Two more points that are left out, one for its height and one for its x; only the first may
    // be reported.
    text += "0\r\nPOINT\r\n10\r\n1\r\n20\r\n2\r\n30\r\n3,5\r\n0\r\nPOINT\r\n10\r\nnan\r\n20\r\n2\r\n0\r\nENDSEC\r\n";
    DxfFile file;
    DxfParser p = file.ParseText(text);
    EXPECT_EQ(p.entities.size(), 60000u);
    EXPECT_EQ(p.leftOutPoints, 2u);
    // The bad height is the eighth line of its record: 4 + 60000 * 8 + 8 = 480012. A count that
    // began again with each read of the file, or took CR and LF as two ends, would give another
    // number.
    EXPECT_EQ(p.firstLeftOutLine, lines + 8);
    ASSERT_TRUE(p.Parse(file.Path()));
    EXPECT_EQ(p.firstLeftOutLine, lines + 8);
    // Called only to overwrite the file; the parser it returns is dropped, and `p` then reads the
    // new text.
    file.Parse({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "20", "2", "0", "ENDSEC"});
    ASSERT_TRUE(p.Parse(file.Path()));
    EXPECT_EQ(p.leftOutPoints, 0u);
    EXPECT_EQ(p.firstLeftOutLine, 0u);
}

TEST(DxfParser, BlockDefinitionsAndHeaderValuesAreNotRead)
{
    DxfFile file;
    // The name ENTITIES comes twice where it opens no section: as a group 2 value inside the
    // header and as a block's name. The POINT that follows the second belongs to the block.
    DxfParser p = file.Parse({"0",  "SECTION", "2",  "HEADER", "9", "$ACADVER", "2", "ENTITIES", "0", "ENDSEC",
                              "0",  "SECTION", "2",  "BLOCKS", "0", "BLOCK",    "2", "ENTITIES", "0", "POINT",
                              "10", "1",       "20", "1",      "0", "ENDBLK",   "0", "ENDSEC",   "0", "EOF"});
    EXPECT_TRUE(p.entities.empty());
}

TEST(DxfParser, PairsWithAnEmptyValueAreIgnoredButAnEmptyCoordinateIsNoNumber)
{
    DxfFile file;
    // An empty 8 keeps the layer and an empty 62 the colour; an empty 10 or
    // 30 leaves its point out.
    DxfParser p = file.Parse({"0",  "SECTION", "2",  "TABLES", "0",  "LAYER",   "2",  "Top",      "62", "3",
                              "62", "",        "0",  "ENDSEC", "0",  "SECTION", "2",  "ENTITIES", "0",  "POINT",
                              "8",  "Top",     "10", "1",      "20", "2",       "30", "3",        "8",  "",
                              "0",  "POINT",   "8",  "Top",    "10", "",        "20", "5",        "0",  "POINT",
                              "10", "1",       "20", "2",      "30", " ",       "0",  "ENDSEC",   "0",  "EOF"});
    ASSERT_EQ(p.entities.size(), 1u);
    EXPECT_EQ(p.entities[0].layer, "Top");
    EXPECT_EQ(p.entities[0].points[0].z, 3.0);
    EXPECT_EQ(p.LayerColor("Top"), 3);
    // The second point has an empty x and the third a blank height. The first keeps layer and
    // height although an empty 8 follows them.
    EXPECT_EQ(p.leftOutPoints, 2u);
    EXPECT_EQ(p.firstLeftOutLine, 36u);
}

TEST(DxfParser, NumberReadingIgnoresTheLocale)
{
    // German number format has a decimal comma. A conversion that followed the locale would read
    // `1,5` as 1.5 and stop at the point in `+3.5`. The locale has to be installed, or the test
    // fails here.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // Longer than the conversion's buffer on the stack.
    const std::string longDecimal = "0." + std::string(200, '0') + "15e3";
    // Both functions read the longest number at the start and ignore the rest: `1.5e2x` is 1 as an
    // int, which stops at the point, and 150 as a double. Text without a number, or with one out
    // of range, gives 0.
    const Case cases[] = {
        {"  42abc", 42, 42.0},
        {"-7", -7, -7.0},
        {"1024", 1024, 1024.0},
        {"+3.5", 3, 3.5},
        {"1.5e2x", 1, 150.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"2147483648", 0, 2147483648.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"1e400", 1, 0.0},
        {".5", 0, 0.5},
        {"inf", 0, 0.0},
        {"0x10", 0, 0.0},
        {"0x1p3", 0, 0.0},
        {"1,5", 1, 1.0},
        {"2.5e+", 2, 2.5},
        {"1e-400", 1, 0.0},
        {"5e-324", 5, 4.9406564584124654e-324},
        {longDecimal.c_str(), 0, 1.5e-198},
        // Leading white space as the C library skips it, vertical tab and form feed too.
        {"\v\f\t\r\n 12", 12, 12.0},
        {"\f-3.25", -3, -3.25},
        // Beyond this the millimetre rounding overflows.
        {"1.79e305", 1, 1.79e305},
        {"1e306", 1, 0.0},
        {"-1.8e305", -1, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trv::ToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(Trv::ToDouble(c.text), c.asDouble) << c.text;
    }
    // Whole numbers of 127 to 129 digits, around the length the conversion
    // copies on the stack.
    for (const auto& [digits, expected] : {std::pair{127, 1e126}, std::pair{128, 1e127}, std::pair{129, 1e128}})
        EXPECT_EQ(Trv::ToDouble("1" + std::string(static_cast<std::size_t>(digits - 1), '0')), expected) << digits;
    // Beyond a double the reading fails; below it, the value is zero.
    double value = 1.0;
    std::size_t used = 0;
    EXPECT_FALSE(Trv::ReadDecimal("1e400", value, used));
    ASSERT_TRUE(Trv::ReadDecimal("-2e-400x", value, used));
    // The minus sign survives the underflow. As -0.0 == 0.0 is true, the sign has to be asked for
    // separately.
    EXPECT_TRUE(value == 0.0 && std::signbit(value));
    // `-2e-400` is seven characters; the x after it is not part of the number.
    EXPECT_EQ(used, 7u);
    EXPECT_EQ(Trv::Trim(" \t\r\nA B\r\n "), "A B");
    // `Trim` leaves vertical tabs and form feeds in place, although the number functions skip them
    // in front of a number.
    EXPECT_EQ(Trv::Trim("\v x \f"), "\v x \f");
    EXPECT_EQ(Trv::Trim(" \r\n"), "");
}

TEST(DxfParser, PlainDecimalsReadExactlyAsTheFullConversion)
{
    // The reader's short way for plain decimals must give the same bits as the
    // full conversion, around its limits too: 19 digits, 2^53, 22 decimals.
    std::mt19937_64 random(13);
    // Doubles hold whole numbers exactly up to 2^53 = 9007199254740992 and powers of ten up to
    // 10^22. The texts stand on and just past such edges, 2^53 + 1 and a 23rd decimal among them.
    // Others break off at a stray character around the eighth digit.
    const char* fixed[] = {"9007199254740992",
                           "9007199254740993",
                           "0.9007199254740993",
                           "1234567890123456789",
                           "12345678901234567890",
                           "0.0000000000000000000001",
                           "0.00000000000000000000001",
                           "-0.0",
                           "1.",
                           "-.5",
                           "+.5",
                           ".",
                           "-",
                           "+",
                           "0000000000000000000001",
                           "650000.123",
                           "5200000.0005",
                           "12345678e5",
                           "1234567x.5",
                           "12345678.9abc",
                           "1234567/",
                           "12345678:",
                           "-99999999.999999"};
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 20000; ++i) {
        // Up to 21 digits before the point and 25 after it, so the random texts fall on both sides
        // of the limits too.
        texts.push_back(RandomDecimal(random, 22, 26));
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        std::size_t used = 0;
        if (!Trv::ReadDecimal(text, expected, used))
            expected = 0.0;
        // Compared as bits because == takes -0.0 and 0.0 for equal, and the texts include `-0.0`.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Trv::ToDouble(text)), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

TEST(DxfParser, ValuesInAFileReadAsTheirTextsAlone)
{
    // Numbers are mostly read straight from the read buffer; each must give
    // the bits its trimmed text gives on its own, whatever surrounds it: LF or
    // CR LF, padding, stray characters, eight digits or more on a side, a
    // value across two reads of the file.
    std::mt19937_64 random(29);
    const char* fixed[] = {"0",
                           "-0",
                           "+7",
                           "1.",
                           ".5",
                           "-.5",
                           "1234567.1234567",
                           "12345678.1234567",
                           "1234567.12345678",
                           "-12345678.12345678",
                           "9007199254740993",
                           "1e3",
                           "0x10",
                           "1,5",
                           "5.5.5",
                           "-",
                           ".",
                           "1 2",
                           "3.5\r",
                           "650000.017",
                           "0.1234567890123456789012",
                           "123456789012345678901"};
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 40000; ++i) {
        // Up to ten digits on a side, so the texts lie both below and above the eight digits named
        // above. About one in sixteen gets an exponent, a blank in front or a blank or tab behind.
        std::string text = RandomDecimal(random, 11, 11);
        if (random() % 16 == 0)
            text += "e1";
        if (random() % 16 == 0)
            text = " " + text;
        if (random() % 16 == 0)
            text += random() % 2 ? " " : "\t";
        texts.push_back(text);
    }
    std::string file = "0\nSECTION\n2\nENTITIES\n";
    std::vector<std::string> used;
    for (const std::string& text : texts) {
        // `RandomDecimal` can give an empty text. Those are passed over and not entered in `used`,
        // which therefore lists exactly the points written.
        if (Trv::Trim(text).empty())
            continue;
        // Chosen anew for each point, so both kinds of line end stand side by side in one file.
        const char* eol = random() % 2 ? "\r\n" : "\n";
        file += std::string("  0") + eol + "POINT" + eol + " 10" + eol + text + eol + " 20" + eol + "1" + eol;
        used.push_back(text);
    }
    file += "  0\nENDSEC\n";
    ASSERT_GT(file.size(), std::size_t{1} << 20);
    DxfFile dxf;
    const DxfParser p = dxf.ParseText(file);
    // A text that is not wholly a number leaves its point out.
    std::vector<std::string> numbers;
    for (const std::string& text : used) {
        const std::string trimmed = Trv::Trim(text);
        double value = 0.0;
        std::size_t length = 0;
        // The parser's own rule for a coordinate: the trimmed text must be a number and be used up
        // to its last character. `1,5` gives a number but uses only one character, so its point
        // goes.
        if (Trv::ReadDecimal(trimmed, value, length) && length == trimmed.size())
            numbers.push_back(trimmed);
    }
    // Makes sure that some texts were no numbers; otherwise the count of left-out points would
    // prove nothing.
    ASSERT_LT(numbers.size(), used.size());
    ASSERT_EQ(p.entities.size(), numbers.size());
    EXPECT_EQ(p.leftOutPoints, used.size() - numbers.size());
    // Points that are left out leave no gap, so point `i` belongs to number `i`. The check is an
    // ASSERT because after one mismatch the rest could all be shifted.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(p.entities[i].points[0].x),
                  std::bit_cast<std::uint64_t>(Trv::ToDouble(numbers[i])))
            << i << " " << numbers[i];
}

TEST(DxfParser, CopiesOutliveTheParserTheyCameFrom)
{
    DxfFile file;
    // Declared outside the block below, so both copies are still there when the parser they were
    // taken from has been reused, has failed and is destroyed.
    std::vector<Trv::DxfEntity> kept;
    DxfParser copy;
    {
        DxfParser p = file.Parse({"0",  "SECTION", "2",  "ENTITIES", "0",  "POINT",      "8", "Ground", "10", "1",
                                  "20", "2",       "30", "3",        "0",  "LWPOLYLINE", "8", "Kerb",   "10", "4",
                                  "20", "5",       "10", "6",        "20", "7",          "0", "ENDSEC"});
        copy = p;
        // Only the entities are copied here, without the parser or its flat point list, so they
        // have to keep the points they show alive by themselves.
        kept = p.entities;
        // Reading another file into the original leaves the copies alone.
        ASSERT_TRUE(p.Parse(file.Path()));
        EXPECT_FALSE(p.Parse(file.Path() + ".gone"));
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].layer, "Kerb");
    EXPECT_EQ(kept[1].points[1].y, 7.0);
    EXPECT_EQ(kept[1].points[1].layer, "Kerb");
    ASSERT_EQ(copy.allPoints.size(), 3u);
    EXPECT_EQ(copy.allPoints[0].z, 3.0);
    // In a parser an entity's points are a stretch of `allPoints` and not a second set. In the
    // copy, too, the first entity starts where the copy's flat list starts.
    EXPECT_EQ(copy.entities[0].points.data(), copy.allPoints.data());
    // A list changed by hand becomes a list of its own.
    Trv::DxfEntity changed = kept[1];
    // The point pushed is an element of the list that grows. Growing moves the list to new
    // storage, so the value must be taken before the old place is given up.
    changed.points.push_back(changed.points[0]);
    // The string is a temporary and gone after this statement, so the layer has to hold on to the
    // text itself.
    changed.layer = std::string("Edge");
    EXPECT_EQ(kept[1].points.size(), 2u);
    ASSERT_EQ(changed.points.size(), 3u);
    EXPECT_EQ(changed.points[2].x, 4.0);
    EXPECT_EQ(changed.layer, "Edge");
    const Trv::DxfEntity again = changed;
    // Once a list has its own storage, a copy gets storage of its own as well, unlike the views
    // above that start at the parser's points.
    EXPECT_NE(again.points.data(), changed.points.data());
    EXPECT_EQ(again.points[2].y, 5.0);
    // A view of any length grows into a list of its own.
    for (std::size_t n = 0; n <= 9; ++n) {
        const std::vector<Trv::DxfPoint> run(n, Trv::DxfPoint{1, 2, 3, {}});
        // Shows the points of `run` without owning them. With n = 0 there is nothing behind the
        // pointer, and the list must still be able to grow.
        Trv::DxfPoints grown = Trv::DxfPoints::View(run.data(), n);
        // The first push turns the view into an owned list of n + 1 points; the second then grows
        // a list that is already owned. Lengths from 0 to 9 put the moves to larger storage at
        // different places.
        grown.push_back(Trv::DxfPoint{4, 5, 6, {}});
        grown.push_back(Trv::DxfPoint{7, 8, 9, {}});
        ASSERT_EQ(grown.size(), n + 2) << n;
        EXPECT_NE(grown.data(), run.data());
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(grown[k].x, 1.0) << n;
        EXPECT_EQ(grown[n].y, 5.0) << n;
        EXPECT_EQ(grown[n + 1].z, 9.0) << n;
    }
}

}  // namespace
