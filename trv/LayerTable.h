#pragma once
// The model behind the import dialog's layer list: one row per layer of the
// opened file with its entity counts per type, how many survive the height
// filters, the ticked types and the ridge mark. Types are indexed by
// DxfEntityType (Points, Lines, Polylines, Symbols).
#include <cstddef>
#include <string>
#include <vector>

#include "trv/DxfParser.h"
#include "trv/MeshPlan.h"

namespace Trv {

struct LayerRowState {
    int count[4] = {0, 0, 0, 0};   // entities per type in the file
    int usable[4] = {0, 0, 0, 0};  // entities per type with a point the filters keep
    bool use[4] = {false, false, false, false};
    bool ridge = false;
    bool flat = false;  // no point on the layer has a z other than 0
};

// The index of a type in typeOn and in a row's counts and ticks.
enum LayerType : int { kPointType = 0, kLineType = 1, kPolylineType = 2, kSymbolType = 3 };

enum class LayerSort : int { File = 0, Name = 1, Points = 2, Lines = 3, Polylines = 4, Symbols = 5 };

class LayerTable {
public:
    std::vector<LayerRowState> rows;  // row i is the parser's layer i
    bool typeOn[4] = {true, true, true, false};
    int lastType = -1;  // the type last switched off by SetType, -1 for none
    // Rows whose tick of lastType that switch-off cleared; any other edit
    // forgets them.
    std::vector<std::size_t> rememberedRows;

    // Rows and types out of range answer false (Greyed: true) and change nothing.
    void Load(const DxfParser& parser);
    // Refreshes usable and flat for the height filters in params.
    void Recount(const DxfParser& parser, const MeshBuildParams& params);

    bool Avail(std::size_t row, int type) const;
    bool Active(std::size_t row) const;
    bool Greyed(std::size_t row) const;
    bool HasData(std::size_t row) const;
    bool Hidden(std::size_t row, bool hideUnusable) const;
    // 0 when not hiding, without rows, or when every row would be hidden.
    int HiddenCount(bool hideUnusable) const;
    // The rows to list, in list order (stable in both directions).
    std::vector<std::size_t> Order(LayerSort sort, bool reversed, bool hideUnusable,
                                   const std::vector<std::string>& layerNames) const;

    void Touch();
    void SetType(int type, bool on);
    void SelectAll();
    void DeselectAll();
    // Each answers whether the row changed.
    bool ToggleRow(std::size_t row);
    bool ToggleCell(std::size_t row, int type);
    bool ToggleRidge(std::size_t row);

private:
    bool WouldHide(std::size_t row) const;
    bool AllWouldHide() const;
};

}  // namespace Trv
