#pragma once
// View settings of the navigator: the structure display and the current layer
// combination; the layer combinations themselves are attributes.
#include <string>
#include <vector>

#include "api/ElementStore.h"
#include "gs/Array.h"

// Modes: 0 entire model, 1 core only, 2 without finishes, 3 core of
// load-bearing elements only.
struct API_UIStructureDisplay {
    Int32 structureDisplay = 0;
};

GSErrCode ACAPI_Navigator_GetStructureDisplay(API_UIStructureDisplay* structureDisplay);
GSErrCode ACAPI_Navigator_ChangeStructureDisplay(API_UIStructureDisplay* structureDisplay);
GSErrCode ACAPI_Navigator_GetCurrLayerComb(API_AttributeIndex* attrIndex);
// Applies the combination: its hidden layers leave the views.
GSErrCode ACAPI_Navigator_ChangeCurrLayerComb(API_AttributeIndex* attrIndex);

// Layers (API_LayerID) and layer combinations (API_LayerCombID), index order.
GSErrCode ACAPI_Attribute_GetAttributesByType(API_AttrTypeID typeID, GS::Array<API_Attribute>& attributes);

namespace HostApp {

// The mode as the host holds it (a scenario may set one outside 0 to 3).
Int32 StructureDisplay();
void SetStructureDisplay(Int32 mode);

struct LayerCombination {
    API_AttributeIndex index = 0;
    std::string name;         // plain name
    bool unicodeName = true;  // the host also gives it as a Unicode name
    std::vector<Int32> hiddenLayers;
};
void SetLayerCombinations(const std::vector<LayerCombination>& combinations, API_AttributeIndex current);
API_AttributeIndex CurrentLayerCombination();
// Layers listed here are given with a plain name only.
void SetLayerPlainNameOnly(Int32 layer, bool plainOnly);

}  // namespace HostApp
