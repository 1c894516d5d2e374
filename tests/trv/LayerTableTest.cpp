/*
 * Builds small surveys in memory and checks the table of layers behind the dialog: its counts,
 * ticks, hiding and sort order. Load makes one row per layer, in the order the layers were first
 * added, and Recount then works out from the build parameters which entities are usable. Only
 * after both can a row be active, so most tests go through a helper that runs them in that order.
 * Switching a type off makes the table remember rows for the switch-on, and several tests check
 * which actions keep or drop that memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trv/LayerTable.h"

namespace {

using Trv::DxfEntityType;
using Trv::DxfParser;
using Trv::LayerSort;
using Trv::LayerTable;

// Column indices into a row's count, usable and use arrays, and the type numbers that SetType and
// ToggleCell take.
constexpr int kPoints = 0, kLines = 1, kPolylines = 2, kSymbols = 3;

// Builds a parser as Parse would fill it: entities with their layer indices.
class Survey {
public:
    // Gives the entity one vertex per height, all at the same plan position, since these tests
    // depend on heights and counts alone. Returning the object lets calls be chained.
    Survey& Add(DxfEntityType type, const std::string& layer, std::vector<double> zs)
    {
        Trv::DxfEntity e;
        e.type = type;
        e.layer = layer;
        for (double z : zs)
            e.points.push_back(Trv::DxfPoint{1, 2, z, layer});
        // Called for each entity, so a repeated name must give back its existing index: six
        // entities on "A" make a single row in the first test.
        e.layerIndex = parser_.AddLayer(layer);
        parser_.entities.push_back(e);
        return *this;
    }
    Survey& Points(const std::string& layer, int n, double z = 1)
    {
        for (int i = 0; i < n; ++i)
            Add(DxfEntityType::Point, layer, {z});
        return *this;
    }
    const DxfParser& Parser() const { return parser_; }

private:
    DxfParser parser_;
};

// Sets the option explicitly, so that layers lying wholly at height 0 count as flat whatever the
// default is.
Trv::MeshBuildParams DropZero()
{
    Trv::MeshBuildParams params;
    params.dropZeroZ = true;
    return params;
}

LayerTable Loaded(const Survey& survey, const Trv::MeshBuildParams& params = DropZero())
{
    LayerTable table;
    table.Load(survey.Parser());
    table.Recount(survey.Parser(), params);
    return table;
}

TEST(LayerTable, LoadCountsAndTicksButActivatesOnlyAfterRecount)
{
    Survey s;
    s.Points("A", 3).Add(DxfEntityType::Line, "A", {1, 2}).Add(DxfEntityType::Line, "A", {1, 2});
    s.Add(DxfEntityType::Insert, "A", {1});
    LayerTable table;
    table.Load(s.Parser());
    ASSERT_EQ(table.rows.size(), 1u);
    const auto& row = table.rows[0];
    EXPECT_EQ(row.count[kPoints], 3);
    EXPECT_EQ(row.count[kLines], 2);
    EXPECT_EQ(row.count[kSymbols], 1);
    EXPECT_TRUE(row.use[kPoints]);
    EXPECT_TRUE(row.use[kLines]);
    EXPECT_FALSE(row.use[kPolylines]);
    EXPECT_FALSE(row.use[kSymbols]);  // Symbols hidden by default
    // The ticks are already set, but being active also needs usable entities, which are not known
    // before Recount.
    EXPECT_FALSE(table.Active(0));
    table.Recount(s.Parser(), DropZero());
    EXPECT_TRUE(table.Active(0));
    EXPECT_EQ(table.rows[0].usable[kSymbols], 1);
    // One symbol is usable, yet the cell is not available because its type is hidden; usable
    // counts ignore the type switches.
    EXPECT_FALSE(table.Avail(0, kSymbols));
}

TEST(LayerTable, FlatLayersAreGreyedAndHiddenUnlessAllAre)
{
    Survey s;
    // Row 0 lies wholly at height 0, row 1 at 5, and row 2 has one line with an end at each. A
    // single non-zero height keeps row 2 from being flat and its line usable.
    s.Points("Flat", 2, 0).Points("High", 1, 5).Add(DxfEntityType::Line, "Mixed", {0, 5});
    LayerTable table = Loaded(s);
    EXPECT_TRUE(table.rows[0].flat);
    EXPECT_TRUE(table.Greyed(0));
    EXPECT_FALSE(table.Active(0));
    EXPECT_EQ(table.rows[0].usable[kPoints], 0);
    EXPECT_FALSE(table.rows[2].flat);
    EXPECT_EQ(table.rows[2].usable[kLines], 1);
    EXPECT_TRUE(table.Hidden(0, true));
    EXPECT_FALSE(table.Hidden(0, false));
    EXPECT_EQ(table.HiddenCount(true), 1);
    EXPECT_EQ(table.HiddenCount(false), 0);
    // The third argument is the same hide switch as for Hidden, so row 0 drops out and the others
    // keep their original indices.
    EXPECT_EQ(table.Order(LayerSort::File, false, true, s.Parser().layers), (std::vector<std::size_t>{1, 2}));

    Survey allFlat;
    allFlat.Points("A", 1, 0).Points("B", 2, 0);
    LayerTable flat = Loaded(allFlat);
    // With all rows flat, hiding them would leave an empty list, so none is hidden.
    EXPECT_EQ(flat.HiddenCount(true), 0);
    EXPECT_FALSE(flat.Hidden(0, true));
    EXPECT_EQ(flat.Order(LayerSort::File, false, true, allFlat.Parser().layers).size(), 2u);
    LayerTable empty;
    EXPECT_TRUE(empty.Order(LayerSort::Name, false, true, {}).empty());
    EXPECT_EQ(empty.HiddenCount(true), 0);
}

TEST(LayerTable, TypeSwitchRestoresTheTicksItCleared)
{
    Survey s;
    s.Add(DxfEntityType::Line, "A", {1, 1}).Points("A", 1);  // active
    s.Add(DxfEntityType::Line, "B", {1, 1});                 // unticked below
    s.Add(DxfEntityType::Line, "C", {0, 0}).Points("C", 1);  // lines not usable
    LayerTable table = Loaded(s);
    // Unticked before the switch-off, so row 1 is not remembered and stays unticked after the
    // switch-on.
    table.rows[1].use[kLines] = false;
    table.SetType(kLines, false);
    EXPECT_EQ(table.lastType, kLines);
    EXPECT_FALSE(table.rows[0].use[kLines]);
    table.SetType(kLines, true);
    EXPECT_TRUE(table.rows[0].use[kLines]);
    EXPECT_FALSE(table.rows[1].use[kLines]);
    EXPECT_TRUE(table.rows[2].use[kLines]);  // restored though never available
    EXPECT_EQ(table.lastType, -1);

    // An edit between switch-off and switch-on forgets the remembered rows:
    // only rows Active at the switch-on get the type back.
    table.SetType(kLines, false);
    // Points were the only usable type on C, so the row is now inactive, while A stays active
    // through its point. That difference decides which of them gets lines back.
    EXPECT_TRUE(table.ToggleCell(2, kPoints));  // C loses its point tick
    table.SetType(kLines, true);
    EXPECT_TRUE(table.rows[0].use[kLines]);
    EXPECT_FALSE(table.rows[2].use[kLines]);
    // Switching a shown type on again changes nothing.
    table.SetType(kLines, true);
    EXPECT_TRUE(table.rows[0].use[kLines]);

    // Another file's rows are not the ones remembered: after loading it, the
    // switch-on ticks what it would on a fresh load.
    table.SetType(kLines, false);  // remembers A
    Survey other;
    other.Add(DxfEntityType::Line, "D", {1, 1});
    // D takes row 0, the index remembered for A, so a memory that outlived Load would show up as a
    // tick on D. Without a Recount no row is active, so nothing else ticks it either.
    table.Load(other.Parser());
    table.SetType(kLines, true);
    EXPECT_FALSE(table.rows[0].use[kLines]);
}

TEST(LayerTable, TogglesAnswerWhetherTheyChangedSomething)
{
    Survey s;
    s.Points("A", 1).Add(DxfEntityType::Insert, "A", {1});
    s.Points("Flat", 1, 0);
    s.Points("Pts", 1);
    LayerTable table = Loaded(s);
    // Written directly into the row, because ToggleCell refuses a hidden type. The first ToggleRow
    // clears this tick too, but the second brings back only the shown types.
    table.rows[0].use[kSymbols] = true;  // tick of a hidden type
    // Kept for comparison: a refused toggle must leave the tick as it was, whichever way Load set
    // it.
    const bool flatTick = table.rows[1].use[kPoints];
    EXPECT_FALSE(table.ToggleRow(1));  // greyed
    EXPECT_EQ(table.rows[1].use[kPoints], flatTick);
    EXPECT_TRUE(table.ToggleRow(0));
    EXPECT_FALSE(table.rows[0].use[kPoints]);
    EXPECT_FALSE(table.rows[0].use[kSymbols]);
    EXPECT_TRUE(table.ToggleRow(0));
    EXPECT_TRUE(table.rows[0].use[kPoints]);
    EXPECT_FALSE(table.rows[0].use[kSymbols]);
    EXPECT_FALSE(table.ToggleCell(0, kSymbols));  // hidden type
    EXPECT_FALSE(table.ToggleCell(0, kLines));    // no lines on the layer
    EXPECT_FALSE(table.ToggleRidge(2));           // points only
}

TEST(LayerTable, RidgeMarksKeepTheRememberedRows)
{
    Survey s;
    s.Points("A", 1).Add(DxfEntityType::Line, "A", {1, 1});
    LayerTable table = Loaded(s);
    table.SetType(kPoints, false);
    ASSERT_EQ(table.rememberedRows.size(), 1u);
    // A ridge mark doesn't change which types are used, so unlike ToggleCell it leaves the
    // remembered rows alone.
    EXPECT_TRUE(table.ToggleRidge(0));
    EXPECT_TRUE(table.rows[0].ridge);
    EXPECT_EQ(table.rememberedRows.size(), 1u);
    // Clears the ticks and the memory but not the ridge mark, which is independent of both.
    table.DeselectAll();
    EXPECT_TRUE(table.rememberedRows.empty());
    EXPECT_TRUE(table.rows[0].ridge);
    EXPECT_FALSE(table.Active(0));
    table.SelectAll();
    EXPECT_TRUE(table.rows[0].use[kLines]);
    EXPECT_FALSE(table.rows[0].use[kPoints]);  // the column is hidden
}

TEST(LayerTable, OrdersAreStableInBothDirections)
{
    Survey s;
    // By row: roads has 2 points, Beta 5, alpha 2 and Road 1. The equal counts of rows 0 and 2
    // test stability, and the mixed capitals test the name order.
    s.Points("roads", 2).Points("Beta", 5).Points("alpha", 2).Points("Road", 1);
    s.Add(DxfEntityType::Line, "Road", {1, 1});
    LayerTable table = Loaded(s);
    const auto& names = s.Parser().layers;
    using V = std::vector<std::size_t>;
    // The second argument reverses the order, but file order ignores it.
    EXPECT_EQ(table.Order(LayerSort::File, true, false, names), (V{0, 1, 2, 3}));
    // Names compare without regard to case: alpha, Beta, Road, roads.
    EXPECT_EQ(table.Order(LayerSort::Name, false, false, names), (V{2, 1, 3, 0}));
    EXPECT_EQ(table.Order(LayerSort::Name, true, false, names), (V{0, 3, 1, 2}));
    // Counts start with the largest when not reversed, the opposite of names. Rows 0 and 2 tie at
    // 2 points and keep file order here and in the reversed call, so reversing is not a plain flip
    // of the list.
    EXPECT_EQ(table.Order(LayerSort::Points, false, false, names), (V{1, 0, 2, 3}));
    EXPECT_EQ(table.Order(LayerSort::Points, true, false, names), (V{3, 0, 2, 1}));
    EXPECT_EQ(table.Order(LayerSort::Lines, false, false, names), (V{3, 0, 1, 2}));
    // Rows beyond the names given sort with an empty key.
    EXPECT_EQ(table.Order(LayerSort::Name, false, false, {"b", "a"}), (V{2, 3, 1, 0}));
}

}  // namespace
