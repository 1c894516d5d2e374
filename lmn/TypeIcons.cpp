/*
 * Maps an element type to a glyph number and the glyph to its icon resource. GlyphFor decides the
 * glyph, and both icon functions add it to the base of their own range, so the glyph numbers and
 * the order of the icon resources must stay in step.
 */
#include "lmn/TypeIcons.h"

#include "lmn/MepTypes.h"

namespace Lmn::TypeIcons {

Glyph GlyphFor(const API_ElemType& type)
{
    switch (type.typeID) {
    case API_LabelID:
        return 0;
    case API_TextID:
        return 1;
    case API_DimensionID:
    case API_RadialDimensionID:
    case API_LevelDimensionID:
    case API_AngleDimensionID:
        return 2;
    case API_LineID:
    case API_PolyLineID:
    case API_ArcID:
    case API_CircleID:
    case API_SplineID:
        return 3;
    case API_HatchID:
        return 4;
    case API_WallID:
        return 5;
    case API_ColumnID:
        return 6;
    case API_BeamID:
        return 7;
    case API_DoorID:
        return 8;
    case API_WindowID:
        return 9;
    case API_ObjectID:
    case API_LampID:
        return 10;
    case API_SlabID:
    case API_ShellID:
    case API_MorphID:
        return 11;
    case API_ZoneID:
        return 12;
    case API_CurtainWallID:
        return 13;
    case API_StairID:
        return 14;
    case API_RailingID:
        return 15;
    case API_CutPlaneID:
    case API_CameraID:
    case API_DetailID:
    case API_ElevationID:
    case API_InteriorElevationID:
    case API_WorksheetID:
    case API_ChangeMarkerID:
        return 16;
    case API_PictureID:
        return 17;
    case API_HotspotID:
        return 18;
    case API_ExternalElemID:
        // The system number 0 to 3 spreads external elements over glyphs 19 to 22. Piping is 2, so
        // it gets glyph 21, list icon 30141 and card icon 30171.
        return 19 + MepTypes::SystemOf(type);
    case API_RoofID:
        return 23;
    case API_MeshID:
        return 24;
    // Unlisted types share glyph 19 with external elements of no known system.
    default:
        return 19;
    }
}

short ListIconId(Glyph glyph) { return static_cast<short>(30120 + glyph); }

short CardIconId(Glyph glyph) { return static_cast<short>(30150 + glyph); }

}  // namespace Lmn::TypeIcons
