/*
 * Holds the structure display mode, the layer combinations and which of them is current, and lists
 * layers and combinations as attributes. Choosing a combination also rewrites the hidden layers in
 * the element store's data, so the current index and what is hidden change together. Calls that
 * change the view check their input before touching the state and write to the journal, while the
 * HostApp setters do neither. Attribute lists hand out pointers to names kept here, which ties
 * their life to the next listing.
 */
#include "api/Navigator.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <set>

#include "api/ElementStoreData.h"
#include "app/Host.h"
#include "app/Restart.h"

namespace {

struct NavigatorState {
    Int32 structureDisplay = 0;
    std::vector<HostApp::LayerCombination> combinations;
    API_AttributeIndex current = 0;
    std::set<Int32> plainOnlyLayers;
    // Unicode names handed out with the attributes; they live until the next read.
    std::list<GS::UniString> names;
};

// The navigator's view settings; scenarios set them through HostApp.
NavigatorState gNav;
const bool gRestartable = HostApp::AtRestart([] { gNav = {}; });

// Replaces the hidden set instead of adding to it: going from a combination that hides 2 and 3 to
// one that hides 3 and 5 leaves 3 and 5. Null shows every layer.
void Apply(const HostApp::LayerCombination* comb)
{
    auto& hidden = HostApp::Store::TheData().hiddenLayers;
    hidden.clear();
    if (comb != nullptr)
        hidden.insert(comb->hiddenLayers.begin(), comb->hiddenLayers.end());
}

// Returns the first match, or null. The pointer leads into gNav.combinations and must not be kept
// across SetLayerCombinations.
const HostApp::LayerCombination* Combination(API_AttributeIndex index)
{
    for (const auto& c : gNav.combinations)
        if (c.index == index)
            return &c;
    return nullptr;
}

API_Attribute Attribute(API_AttrTypeID type, Int32 index, const std::string& name, bool unicode)
{
    API_Attribute a;
    a.header.typeID = type;
    a.header.index = index;
    // The plain name is cut to 255 bytes and always ends in a zero; a longer name is whole only in
    // the Unicode string.
    std::snprintf(a.header.name, sizeof a.header.name, "%s", name.c_str());
    if (unicode) {
        // A list never moves its entries as it grows, so pointers given to earlier attributes stay
        // good; in a vector they could dangle.
        gNav.names.emplace_back(name);
        a.header.uniStringNamePtr = &gNav.names.back();
    }
    return a;
}

}  // namespace

GSErrCode ACAPI_Navigator_GetStructureDisplay(API_UIStructureDisplay* structureDisplay)
{
    HostApp::RequireMainThread("ACAPI_Navigator_GetStructureDisplay");
    if (structureDisplay == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Navigator_GetStructureDisplay"))
        return err;
    structureDisplay->structureDisplay = gNav.structureDisplay;
    return NoError;
}

GSErrCode ACAPI_Navigator_ChangeStructureDisplay(API_UIStructureDisplay* structureDisplay)
{
    HostApp::RequireMainThread("ACAPI_Navigator_ChangeStructureDisplay");
    if (structureDisplay == nullptr || structureDisplay->structureDisplay < 0 || structureDisplay->structureDisplay > 3)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Navigator_ChangeStructureDisplay"))
        return err;
    gNav.structureDisplay = structureDisplay->structureDisplay;
    HostApp::AddJournal("ACAPI_Navigator_ChangeStructureDisplay " + std::to_string(gNav.structureDisplay));
    return NoError;
}

GSErrCode ACAPI_Navigator_GetCurrLayerComb(API_AttributeIndex* attrIndex)
{
    HostApp::RequireMainThread("ACAPI_Navigator_GetCurrLayerComb");
    if (attrIndex == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Navigator_GetCurrLayerComb"))
        return err;
    *attrIndex = gNav.current;
    return NoError;
}

GSErrCode ACAPI_Navigator_ChangeCurrLayerComb(API_AttributeIndex* attrIndex)
{
    HostApp::RequireMainThread("ACAPI_Navigator_ChangeCurrLayerComb");
    if (attrIndex == nullptr)
        return APIERR_BADPARS;
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Navigator_ChangeCurrLayerComb"))
        return err;
    // Looked up before anything is changed, so an unknown index leaves the current combination and
    // the hidden layers alone.
    const HostApp::LayerCombination* comb = Combination(*attrIndex);
    if (comb == nullptr)
        return APIERR_BADINDEX;
    gNav.current = *attrIndex;
    Apply(comb);
    HostApp::AddJournal("ACAPI_Navigator_ChangeCurrLayerComb " + std::to_string(*attrIndex));
    return NoError;
}

GSErrCode ACAPI_Attribute_GetAttributesByType(API_AttrTypeID typeID, GS::Array<API_Attribute>& attributes)
{
    HostApp::RequireMainThread("ACAPI_Attribute_GetAttributesByType");
    // Emptied before the failure check, so a caller never finds old entries after an error.
    attributes.Clear();
    if (const GSErrCode err = HostApp::InjectedFailure("ACAPI_Attribute_GetAttributesByType", std::to_string(typeID)))
        return err;
    // Ends the life of the names from the previous listing. An injected failure returns before
    // this and leaves them valid; an unsupported type returns after it.
    gNav.names.clear();
    if (typeID == API_LayerID) {
        for (const auto& [index, name] : HostApp::Layers())
            attributes.Push(Attribute(typeID, index, name, gNav.plainOnlyLayers.count(index) == 0));
        return NoError;
    }
    if (typeID == API_LayerCombID) {
        for (const auto& c : gNav.combinations)
            attributes.Push(Attribute(typeID, c.index, c.name, c.unicodeName));
        return NoError;
    }
    return APIERR_BADID;
}

namespace HostApp {

Int32 StructureDisplay() { return gNav.structureDisplay; }
void SetStructureDisplay(Int32 mode) { gNav.structureDisplay = mode; }

void SetLayerCombinations(const std::vector<LayerCombination>& combinations, API_AttributeIndex current)
{
    gNav.combinations = combinations;
    gNav.current = current;
    // Must follow the new list, which Combination searches. If current is not in that list, the
    // lookup gives null and no layer stays hidden.
    Apply(Combination(current));
}

API_AttributeIndex CurrentLayerCombination() { return gNav.current; }

void SetLayerPlainNameOnly(Int32 layer, bool plainOnly)
{
    if (plainOnly)
        gNav.plainOnlyLayers.insert(layer);
    else
        gNav.plainOnlyLayers.erase(layer);
}

}  // namespace HostApp
