/*
 * Fills the layer pop-up from the project's attributes and moves elements to the picked layer.
 * Both methods rely on the items and `layers_` being filled in step, so that an item number leads
 * back to its layer index.
 */
#include "lmn/LayerActions.h"

#include "lmn/ViewStatePopups.h"

namespace Lmn {

namespace {

void Append(DG::PopUp& popUp, const GS::UniString& text)
{
    popUp.AppendItem();
    popUp.SetItemText(popUp.GetItemCount(), text);
}

}  // namespace

void LayerActions::RefreshFromAC()
{
    popUp_.DisableDraw();
    popUp_.DeleteAllItems();
    layers_.Clear();
    Append(popUp_, "\u2014 pick a layer \u2014");
    GS::Array<API_Attribute> attributes;
    if (ACAPI_Attribute_GetAttributesByType(API_LayerID, attributes) == NoError) {
        for (const API_Attribute& attribute : attributes) {
            GS::UniString name = AttributeName(attribute);
            if (name.IsEmpty())
                name = "(unnamed layer)";
            // Pushed together with its item, even when unnamed, or later items would point at the
            // wrong layer.
            layers_.Push(attribute.header.index);
            Append(popUp_, name);
        }
    }
    popUp_.SelectItem(1);
    popUp_.EnableDraw();
}

void LayerActions::ApplyToSelection(const GS::Array<API_Guid>& guids)
{
    const short item = popUp_.GetSelectedItem();
    // Item 1 is the placeholder; with 3 layers, items 2 to 4 are accepted.
    if (guids.IsEmpty() || item < 2 || item > static_cast<short>(layers_.GetSize()) + 1)
        return;
    const API_AttributeIndex layer = layers_[item - 2];
    ACAPI_CallUndoableCommand("Move to Layer", [&]() -> GSErrCode {
        for (const API_Guid& guid : guids) {
            API_Element element{};
            element.header.guid = guid;
            // An element that cannot be read is skipped and the others still move.
            if (ACAPI_Element_Get(&element, 0) != NoError)
                continue;
            element.header.layer = layer;
            API_Element mask;
            ACAPI_ELEMENT_MASK_CLEAR(mask);
            // Only the layer is marked as changed.
            ACAPI_ELEMENT_MASK_SET(mask, API_Elem_Head, layer);
            ACAPI_Element_Change(&element, &mask, nullptr, 0, false);
        }
        return NoError;
    });
    popUp_.SelectItem(1);
}

}  // namespace Lmn
