/*
 * Holds the state of the layer list and derives from it what a row shows, in which order, and what
 * a click changes. Load sizes the rows, counts the entities and sets the ticks; Recount then finds
 * how many entities survive the height filters, so it has to follow Load. A tick takes effect only
 * where its type is switched on and has usable entities, which Avail decides for Active and
 * Greyed. Ticks are set from the raw counts, so they outlast a filter that empties a row.
 */
#include "trv/LayerTable.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace Trv {
namespace {

// For a name that occurs twice emplace keeps the first row, so the entities are counted there.
std::unordered_map<std::string, std::size_t> RowsByName(const DxfParser& parser)
{
    std::unordered_map<std::string, std::size_t> rows;
    rows.reserve(parser.layers.size());
    for (std::size_t i = 0; i < parser.layers.size(); ++i)
        rows.emplace(parser.layers[i], i);
    return rows;
}

// Folds only A to Z; other bytes stay, so the order doesn't depend on the locale.
std::string LoweredKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool IsType(int type) { return type >= 0 && type < 4; }

}  // namespace

void LayerTable::Load(const DxfParser& parser)
{
    // Fresh rows also drop the ridge marks and leave usable at 0, so no cell is available until
    // Recount has run. The switches in typeOn carry over from the file before.
    rows.assign(parser.layers.size(), LayerRowState());
    Touch();
    auto byName = RowsByName(parser);
    for (const auto& entity : parser.entities) {
        auto found = byName.find(entity.layer);
        if (found != byName.end())
            ++rows[found->second].count[static_cast<int>(entity.type)];
    }
    for (auto& row : rows)
        for (int t = 0; t < 4; ++t)
            row.use[t] = row.count[t] > 0 && typeOn[t];
}

void LayerTable::Recount(const DxfParser& parser, const MeshBuildParams& params)
{
    auto byName = RowsByName(parser);
    std::vector<bool> raised(rows.size(), false);
    for (auto& row : rows)
        for (int t = 0; t < 4; ++t)
            row.usable[t] = 0;
    for (const auto& entity : parser.entities) {
        if (entity.points.empty())
            continue;
        auto found = byName.find(entity.layer);
        // The second test guards against a parser with more layers than the rows loaded.
        if (found == byName.end() || found->second >= rows.size())
            continue;
        std::size_t r = found->second;
        bool usable = false;
        // The loop goes on after a usable point, because a later one may still show that the layer
        // isn't flat. Height is judged before the filters: a point they drop still counts as
        // raised.
        for (const auto& point : entity.points) {
            if (point.z != 0.0)
                raised[r] = true;
            if (!usable && MeshBuilder::KeepsZ(point.z, params))
                usable = true;
        }
        if (usable)
            ++rows[r].usable[static_cast<int>(entity.type)];
    }
    // A layer without points comes out flat too.
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].flat = !raised[r];
}

bool LayerTable::Avail(std::size_t row, int type) const
{
    if (row >= rows.size() || !IsType(type))
        return false;
    return typeOn[type] && rows[row].usable[type] > 0;
}

bool LayerTable::Active(std::size_t row) const
{
    if (row >= rows.size())
        return false;
    for (int t = 0; t < 4; ++t)
        if (rows[row].use[t] && Avail(row, t))
            return true;
    return false;
}

bool LayerTable::Greyed(std::size_t row) const
{
    if (row >= rows.size())
        return true;
    for (int t = 0; t < 4; ++t)
        if (Avail(row, t))
            return false;
    return true;
}

bool LayerTable::HasData(std::size_t row) const
{
    if (row >= rows.size())
        return false;
    for (int t = 0; t < 4; ++t)
        if (rows[row].count[t] > 0)
            return true;
    return false;
}

// Leaves typeOn aside, so switching a type off hides no row. A layer without entities isn't hidden
// either, since the filters took nothing from it.
bool LayerTable::WouldHide(std::size_t row) const
{
    if (!HasData(row))
        return false;
    for (int t = 0; t < 4; ++t)
        if (rows[row].usable[t] > 0)
            return false;
    return true;
}

bool LayerTable::AllWouldHide() const
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!WouldHide(r))
            return false;
    return !rows.empty();
}

// When every row would be hidden none is, so the list is never emptied by
// the filters alone.
bool LayerTable::Hidden(std::size_t row, bool hideUnusable) const
{
    return hideUnusable && WouldHide(row) && !AllWouldHide();
}

int LayerTable::HiddenCount(bool hideUnusable) const
{
    if (!hideUnusable || rows.empty() || AllWouldHide())
        return 0;
    // AllWouldHide is settled above once, not per row, and the sum equals the rows for which
    // Hidden is true.
    int hidden = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (WouldHide(r))
            ++hidden;
    return hidden;
}

std::vector<std::size_t> LayerTable::Order(LayerSort sort, bool reversed, bool hideUnusable,
                                           const std::vector<std::string>& layerNames) const
{
    std::vector<std::size_t> order;
    if (rows.empty())
        return order;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!(hideUnusable && WouldHide(r)))
            order.push_back(r);
    // Nothing is left only when every row would be hidden; then all are listed, in step with
    // Hidden.
    if (order.empty()) {
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
    }
    const int key = static_cast<int>(sort);
    if (sort == LayerSort::Name) {
        // Indexed by row, not by place in the list; a row without a name keeps an empty key and
        // sorts first.
        std::vector<std::string> keys(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (r < layerNames.size())
                keys[r] = LoweredKey(layerNames[r]);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return reversed ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    } else if (key >= 2 && key <= 5) {
        // Sort keys 2 to 5 stand for types 0 to 3: Polylines is 4 and reads count[2].
        const int type = key - 2;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // The larger count comes first unless reversed. Swapping the comparison, not the
            // finished list, keeps equal rows in file order both ways.
            return reversed ? rows[a].count[type] < rows[b].count[type] : rows[a].count[type] > rows[b].count[type];
        });
    }
    return order;
}

// Edits of the ticks call this, so that switching a type on again can't bring back ticks from
// before the edit.
void LayerTable::Touch()
{
    lastType = -1;
    rememberedRows.clear();
}

// Switching off clears the type's ticks and remembers their rows; switching on ticks the rows
// active through other types, plus the remembered ones. Say lines go off and clear rows 0 and 3,
// and row 0 still has points: lines on again ticks row 0 as active and row 3 from memory. Had
// another type gone off in between, row 3 would stay clear.
void LayerTable::SetType(int type, bool on)
{
    if (!IsType(type))
        return;
    if (typeOn[type] == on)
        return;
    if (!on) {
        Touch();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].use[type]) {
                rows[r].use[type] = false;
                rememberedRows.push_back(r);
            }
        }
        typeOn[type] = false;
        lastType = type;
        return;
    }
    // Asked while the type is still off, so only a row's other types can make it active.
    std::vector<bool> wasActive(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        wasActive[r] = Active(r);
    typeOn[type] = true;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (wasActive[r] && rows[r].count[type] > 0)
            rows[r].use[type] = true;
    if (type == lastType)
        for (std::size_t r : rememberedRows)
            if (r < rows.size())
                rows[r].use[type] = rows[r].count[type] > 0;
    // Comes last, as the loop above still needs the remembered rows.
    Touch();
}

void LayerTable::SelectAll()
{
    Touch();
    for (auto& row : rows)
        for (int t = 0; t < 4; ++t)
            row.use[t] = row.count[t] > 0 && typeOn[t];
}

void LayerTable::DeselectAll()
{
    Touch();
    for (auto& row : rows)
        for (bool& use : row.use)
            use = false;
}

// An active row loses all its ticks, even those the filters make idle. An inactive one gets every
// type that is switched on and has entities, usable or not, so these take effect when the filters
// change.
bool LayerTable::ToggleRow(std::size_t row)
{
    if (row >= rows.size())
        return false;
    if (Active(row)) {
        for (bool& use : rows[row].use)
            use = false;
        Touch();
        return true;
    }
    if (Greyed(row))
        return false;
    for (int t = 0; t < 4; ++t)
        rows[row].use[t] = rows[row].count[t] > 0 && typeOn[t];
    Touch();
    return true;
}

bool LayerTable::ToggleCell(std::size_t row, int type)
{
    if (row >= rows.size() || !IsType(type))
        return false;
    // Tests the raw count, so a cell can be ticked while the filters leave it nothing.
    if (!typeOn[type] || rows[row].count[type] == 0)
        return false;
    rows[row].use[type] = !rows[row].use[type];
    Touch();
    return true;
}

bool LayerTable::ToggleRidge(std::size_t row)
{
    if (row >= rows.size())
        return false;
    // Only lines and polylines, types 1 and 2, can be ridges. The mark isn't a tick, so the
    // remembered rows stay.
    if (rows[row].count[1] == 0 && rows[row].count[2] == 0)
        return false;
    rows[row].ridge = !rows[row].ridge;
    return true;
}

}  // namespace Trv
