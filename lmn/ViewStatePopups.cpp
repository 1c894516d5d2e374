/*
 * Fills three pop-ups from the host and writes the user's choice back. The structure display has a
 * fixed list, filled once on construction, and a refresh only moves its selection. The other two
 * rebuild their items on each refresh, together with an array of the host's identifiers. Applying
 * a choice looks the identifier up by item number, so items and array must be filled in the same
 * order.
 */
#include "lmn/ViewStatePopups.h"

namespace Lmn {

namespace {

struct Mode {
    Int32 hostMode;
    const char* label;
};

// Items in order; the host numbers its modes differently.
constexpr Mode kModes[] = {
    {0, "Entire Model"},
    {2, "Without Finishes"},
    {1, "Core Only"},
    {3, "Core of Load-Bearing Elements Only"},
};

void SelectMode(DG::PopUp& popUp, Int32 mode)
{
    // Pop-up items count from 1 and the table from 0: host mode 2 is entry 1 and selects item 2. A
    // mode missing from the table leaves the selection alone.
    for (short i = 0; i < 4; ++i)
        if (kModes[i].hostMode == mode)
            popUp.SelectItem(static_cast<short>(i + 1));
}

void Append(DG::PopUp& popUp, const GS::UniString& text)
{
    popUp.AppendItem();
    // A new item goes to the end, so the count after appending is its number.
    popUp.SetItemText(popUp.GetItemCount(), text);
}

}  // namespace

GS::UniString AttributeName(const API_Attribute& attribute)
{
    if (attribute.header.uniStringNamePtr != nullptr)
        return *attribute.header.uniStringNamePtr;
    return GS::UniString(attribute.header.name);
}

StructureDisplayPopup::StructureDisplayPopup(const DG::Panel& panel, short item) : popUp_(panel, item)
{
    for (const Mode& mode : kModes)
        Append(popUp_, mode.label);
}

void StructureDisplayPopup::RefreshFromAC()
{
    API_UIStructureDisplay display;
    if (ACAPI_Navigator_GetStructureDisplay(&display) == NoError)
        SelectMode(popUp_, display.structureDisplay);
}

void StructureDisplayPopup::ApplyCurrentSelection()
{
    const short item = popUp_.GetSelectedItem();
    // Guards the table look-up below, as a pop-up without a selection has no matching entry.
    if (item < 1 || item > 4)
        return;
    API_UIStructureDisplay display;
    ACAPI_Navigator_GetStructureDisplay(&display);
    display.structureDisplay = kModes[item - 1].hostMode;
    ACAPI_Navigator_ChangeStructureDisplay(&display);
    // Reads the mode back so that the pop-up shows what the host really uses, even if it did not
    // take the change.
    if (ACAPI_Navigator_GetStructureDisplay(&display) == NoError)
        SelectMode(popUp_, display.structureDisplay);
}

void RenovationQuickSwitch::RefreshFromAC()
{
    // Drawing is off while the items are rebuilt. No path may return before EnableDraw, or the
    // pop-up would stay frozen.
    popUp_.DisableDraw();
    popUp_.DeleteAllItems();
    filters_.Clear();
    GS::Array<API_Guid> filters;
    if (ACAPI_Renovation_GetRenovationFilters(&filters) == NoError) {
        for (const API_Guid& guid : filters) {
            GS::UniString name;
            // A filter without a readable name still gets an item; skipping it in only one of the
            // two lists would shift later choices to the wrong filter.
            if (ACAPI_Renovation_GetRenovationFilterName(guid, &name) != NoError)
                name = "(unnamed filter)";
            filters_.Push(guid);
            Append(popUp_, name);
        }
        API_Guid actual{};
        if (ACAPI_Renovation_GetActualRenovationFilter(&actual) == NoError) {
            const USize at = filters_.FindFirst(actual);
            // If the actual filter is not in the list, no item is selected here.
            if (at != GS::MaxUSize)
                popUp_.SelectItem(static_cast<short>(at + 1));
        }
    }
    popUp_.EnableDraw();
}

GSErrCode RenovationQuickSwitch::ApplyCurrentSelection()
{
    const short item = popUp_.GetSelectedItem();
    // No valid choice is not an error: nothing is sent to the host and the caller sees success.
    if (item < 1 || item > static_cast<short>(filters_.GetSize()))
        return NoError;
    return ACAPI_Renovation_SetActualRenovationFilter(filters_[item - 1]);
}

void LayerCombQuickSwitch::RefreshFromAC()
{
    popUp_.DisableDraw();
    popUp_.DeleteAllItems();
    combinations_.Clear();
    GS::Array<API_Attribute> attributes;
    if (ACAPI_Attribute_GetAttributesByType(API_LayerCombID, attributes) == NoError) {
        for (const API_Attribute& attribute : attributes) {
            GS::UniString name = AttributeName(attribute);
            // The placeholder keeps the combination selectable, since applying goes by index and
            // not by name.
            if (name.IsEmpty())
                name = "(unnamed)";
            combinations_.Push(attribute.header.index);
            Append(popUp_, name);
        }
        API_AttributeIndex current = 0;
        if (ACAPI_Navigator_GetCurrLayerComb(&current) == NoError) {
            const USize at = combinations_.FindFirst(current);
            if (at != GS::MaxUSize)
                popUp_.SelectItem(static_cast<short>(at + 1));
        }
    }
    popUp_.EnableDraw();
}

GSErrCode LayerCombQuickSwitch::ApplyCurrentSelection()
{
    const short item = popUp_.GetSelectedItem();
    if (item < 1 || item > static_cast<short>(combinations_.GetSize()))
        return NoError;
    // The host call takes a pointer, so it gets a copy and the stored list stays as it is.
    API_AttributeIndex index = combinations_[item - 1];
    return ACAPI_Navigator_ChangeCurrLayerComb(&index);
}

}  // namespace Lmn
