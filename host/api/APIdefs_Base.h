/*
 * Defines the plain records, number codes and callback signatures that pass between the host and
 * an add-on. The records give their fields default values, so one made without arguments starts
 * from a known state. API_Guid and API_ElemType also carry an equality and a hash, which lets them
 * serve as keys in hashed containers; the two must go on reading the same fields. The callback
 * aliases name function types, not pointers, so the calls that take a handler declare a pointer to
 * one.
 */
#pragma once
// Basic records and result codes of the host's API.
#include <cstring>
#include <functional>

#include "gs/GSTypes.h"
#include "gs/Guid.h"
#include "gs/UniString.h"

// ---- result codes ---------------------------------------------------------
constexpr GSErrCode APIERR_GENERAL = -2130313215;
constexpr GSErrCode APIERR_MEMFULL = -2130313214;
constexpr GSErrCode APIERR_CANCEL = -2130313213;
constexpr GSErrCode APIERR_BADID = -2130313200;
constexpr GSErrCode APIERR_BADINDEX = -2130313198;
constexpr GSErrCode APIERR_BADNAME = -2130313197;
// Stands for a null pointer as well as for a call out of turn, such as
// ACAPI_DrawOrder_DrawOrderTerm with no walk running.
constexpr GSErrCode APIERR_BADPARS = -2130313196;
constexpr GSErrCode APIERR_BADPOLY = -2130313111;
constexpr GSErrCode APIERR_BADDATABASE = -2130313110;
constexpr GSErrCode APIERR_NOTEDITABLE = -2130313009;
constexpr GSErrCode APIERR_NOPLAN = -2130313006;
constexpr GSErrCode APIERR_BADWINDOW = -2130313102;
// The normal end of a draw-order walk: no element is left. A loop over the walk has to stop on it
// without treating it as an error.
constexpr GSErrCode APIERR_NOMORE = -2130313180;
constexpr GSErrCode APIERR_BADELEMENTTYPE = -2130313094;
constexpr GSErrCode APIERR_DELETED = -2130313088;
constexpr GSErrCode APIERR_NOACCESSRIGHT = -2130312889;
// This code and the next two narrow down a failed ACAPI_AddOnAddOnCommunication_Test: the module
// is absent, the module is there without the command, or the command is there in other versions
// only.
constexpr GSErrCode APIERR_MODULNOTINSTALLED = -2130312815;
constexpr GSErrCode APIERR_MODULCMDNOTSUPPORTED = -2130312813;
constexpr GSErrCode APIERR_MODULCMDVERSNOTSUPPORTED = -2130312812;
// Returned when a second draw-order walk is started before the first was ended.
constexpr GSErrCode APIERR_REFUSEDCMD = -2130312312;
constexpr GSErrCode APIERR_REFUSEDPAR = -2130312311;
constexpr GSErrCode APIERR_NOTSUPPORTED = -2130312310;

// The constant's name ("APIERR_…"), "NoError" for 0, "Unknown Error" otherwise.
const char* ErrID_To_Name(GSErrCode code);

// ---- identifiers -----------------------------------------------------------
struct API_Guid {
    UInt32 time_low = 0;
    UInt16 time_mid = 0;
    UInt16 time_hi_and_version = 0;
    UInt8 clock_seq_hi_and_reserved = 0;
    UInt8 clock_seq_low = 0;
    UInt8 node[6] = {};

    // Comparing raw bytes works only while the struct has no padding, whose content would be
    // undefined; the size check below guards that.
    bool operator==(const API_Guid& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const API_Guid& o) const { return !(*this == o); }
    // Orders by bytes in memory, not by field values. On a little-endian machine a time_low of 256
    // is stored as 00 01 00 00 and sorts before 1, stored as 01 00 00 00. That is enough for
    // ordered containers but says nothing about age or number order.
    bool operator<(const API_Guid& o) const { return std::memcmp(this, &o, sizeof o) < 0; }
};
// The fields take 4 + 2 + 2 + 1 + 1 + 6 = 16 bytes, so this size leaves no room for padding. The
// byte comparisons, the hash and the 16-byte copies to and from GS::Guid all depend on it.
static_assert(sizeof(API_Guid) == 16);

constexpr API_Guid APINULLGuid{};

// Copies the 16 bytes as they lie, with no swapping per field. APIGuid2GSGuid does the same the
// other way, so a round trip gives back the same identifier.
inline API_Guid GSGuid2APIGuid(const GS::Guid& guid)
{
    API_Guid out;
    std::memcpy(&out, guid.Bytes(), 16);
    return out;
}
inline GS::Guid APIGuid2GSGuid(const API_Guid& guid)
{
    GS::Guid out;
    std::memcpy(out.Bytes(), &guid, 16);
    return out;
}
// Parsing is left to GS::Guid, so the accepted text forms are the ones its constructor takes.
inline API_Guid APIGuidFromString(const char* text) { return GSGuid2APIGuid(GS::Guid(text)); }
inline GS::UniString APIGuidToString(const API_Guid& guid) { return APIGuid2GSGuid(guid).ToUniString(); }
inline bool IsNullGuid(const API_Guid& guid) { return guid == APINULLGuid; }

// Lets API_Guid be the key of std::unordered_map and std::unordered_set without naming a hash each
// time.
template <> struct std::hash<API_Guid> {
    std::size_t operator()(const API_Guid& g) const
    {
        // The two 8-byte halves are copied out because API_Guid is aligned for 4-byte fields;
        // reading it through a UInt64 pointer would break the alignment and aliasing rules.
        UInt64 a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        // The factor makes the halves count differently. With a = 1 and b = 2 the mix is 1000001,
        // with a = 2 and b = 1 it is 2000007; a plain XOR would give 3 both times, and 0 for any
        // two equal halves.
        return std::hash<UInt64>()(a * 1000003u ^ b);
    }
};

// An add-on's identity: the maker's developer id and the add-on's local id.
struct API_ModulID {
    UInt32 developerID = 0;
    UInt32 localID = 0;
    // Both numbers must match, since a local id alone does not tell two makers' add-ons apart.
    bool operator==(const API_ModulID& o) const { return developerID == o.developerID && localID == o.localID; }
};

// ---- elements (the head only; element records are added by their areas) ---
enum API_ElemTypeID : Int32 {
    // Zero is the default type of API_ElemType, so a record nobody filled in does not pass for a
    // wall or another real element.
    API_ZombieElemID = 0,
    API_WallID = 1,
    API_ColumnID = 2,
    API_BeamID = 3,
    API_WindowID = 4,
    API_DoorID = 5,
    API_ObjectID = 6,
    API_LampID = 7,
    API_SlabID = 8,
    API_RoofID = 9,
    API_MeshID = 10,
    API_DimensionID = 11,
    API_RadialDimensionID = 12,
    API_LevelDimensionID = 13,
    API_AngleDimensionID = 14,
    API_TextID = 15,
    API_LabelID = 16,
    API_ZoneID = 17,
    API_HatchID = 18,
    API_LineID = 19,
    API_PolyLineID = 20,
    API_ArcID = 21,
    API_CircleID = 22,
    API_SplineID = 23,
    API_HotspotID = 24,
    API_CutPlaneID = 25,
    API_CameraID = 26,
    API_CamSetID = 27,
    API_GroupID = 28,
    API_SectElemID = 29,
    API_DrawingID = 30,
    API_PictureID = 31,
    API_DetailID = 32,
    API_ElevationID = 33,
    API_InteriorElevationID = 34,
    API_WorksheetID = 35,
    API_HotlinkID = 36,
    API_CurtainWallID = 37,
    // The numbering has gaps from here on (37 to 43, 47 to 51, 72 to 150), so a loop over the
    // range meets values without a name.
    API_ShellID = 43,
    API_SkylightID = 44,
    API_MorphID = 45,
    API_ChangeMarkerID = 46,
    API_StairID = 47,
    API_RailingID = 51,
    API_OpeningID = 72,
    API_ExternalElemID = 150,
};

enum API_ElemVariationID : Int32 { APIVarId_Generic = 0 };

struct API_ElemType {
    API_ElemTypeID typeID = API_ZombieElemID;
    API_ElemVariationID variationID = APIVarId_Generic;
    API_Guid classID{};

    API_ElemType() = default;
    // A bare type id turns into a full type with the generic variation and a null class id.
    // Comparing a type with API_WallID therefore also demands those two defaults, not just the
    // same typeID.
    API_ElemType(API_ElemTypeID id) : typeID(id) { }  // NOLINT: implicit like the host's
    bool operator==(const API_ElemType& o) const
    {
        return typeID == o.typeID && variationID == o.variationID && classID == o.classID;
    }
};

template <> struct std::hash<API_ElemType> {
    std::size_t operator()(const API_ElemType& t) const
    {
        // Uses the same three fields as operator==, so equal types hash alike. The shift binds
        // tighter than the XOR and moves only the variation. For a generic type with a null class
        // id the variation term is 0 and the class term is constant, which leaves the multiplied
        // typeID to spread the values.
        return std::hash<API_Guid>()(t.classID) ^ (static_cast<std::size_t>(t.typeID) * 0x9E3779B97F4A7C15ull) ^
               static_cast<std::size_t>(t.variationID) << 17;
    }
};

struct API_Elem_Head {
    API_ElemType type;
    API_Guid guid{};
    // From 1 (front) to 14 (back). ACAPI_Grouping_Tool takes a value outside that range, such as
    // the default 0, to mean the element's own default index.
    Int32 drwIndex = 0;
    Int32 layer = 0;
    Int16 floorInd = 0;
    bool hasMemo = false;
};

// The element a user points at or selects.
enum API_NeigID : Int32 { APINeig_None = 0 };
struct API_Neig {
    API_NeigID neigID = APINeig_None;
    API_Guid guid{};
    Int32 inIndex = 0;
    Int32 flags = 0;
    Int32 elemPartType = 0;
    Int32 elemPartIndex = 0;
};

// ---- add-on information (CheckEnvironment) ---------------------------------
enum API_AddonType : Int32 {
    APIAddon_Unknown = -1,
    APIAddon_DontRegister = 0,
    APIAddon_Normal = 1,
    APIAddon_Preload = 2,
};

struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
    GS::UniString version;
};

struct API_ServerApplicationInfo {
    Int32 mainVersion = 30;
    Int32 releaseVersion = 0;
    Int32 buildNum = 0;
};

struct API_EnvirParams {
    API_AddOnInfo addOnInfo;
    API_ServerApplicationInfo serverInfo;
};

// ---- menus ------------------------------------------------------------------
struct API_MenuItemRef {
    GSResID menuResID = 0;
    Int32 itemIndex = 0;
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

enum APIMenuCodeID : Int32 {
    MenuCode_UserDef = 0,
    MenuCode_Palettes = 12,
};

// Item flags: bit 1 is the check mark.
constexpr GSFlags API_MenuItemDisabled = 0x0001;
constexpr GSFlags API_MenuItemChecked = 0x0002;

// ---- notifications ------------------------------------------------------------
enum API_NotifyEventID : UInt32 {
    // Each event has a bit of its own, so events can be joined into the mask of
    // ACAPI_ProjectOperation_CatchProjectEvent: New, Open and Close give 0x01 + 0x04 + 0x20 =
    // 0x25. A handler is passed a value of this type, not the mask.
    APINotify_New = 0x00000001,
    APINotify_NewAndReset = 0x00000002,
    APINotify_Open = 0x00000004,
    APINotify_PreSave = 0x00000008,
    APINotify_Save = 0x00000010,
    APINotify_Close = 0x00000020,
    APINotify_Quit = 0x00000040,
    APINotify_TempSave = 0x00000080,
    APINotify_ConvertUnId = 0x00000100,
    APINotify_ConvertGuid = 0x00000200,
    APINotify_ConvertLinkId = 0x00000400,
    APINotify_ConvertDrwGuid = 0x00000800,
    APINotify_SendChanges = 0x00008000,
    APINotify_ReceiveChanges = 0x00010000,
    APINotify_ChangeProjectDB = 0x00040000,
    APINotify_ChangeWindow = 0x00080000,
    APINotify_ChangeFloor = 0x00100000,
    APINotify_ChangeLibrary = 0x00200000,
};

// Database event ids of the new-element notification.
enum API_ElementDBEventID : Int32 {
    APINotifyElement_EndEvents = -2,
    APINotifyElement_BeginEvents = -1,
    // Plain numbers, not bits: New joined with Copy would give 3, which is Change. Compare them
    // for equality and never test them with a mask.
    APINotifyElement_New = 1,
    APINotifyElement_Copy = 2,
    APINotifyElement_Change = 3,
    APINotifyElement_Edit = 4,
    APINotifyElement_Delete = 5,
};

struct API_NotifyElementType {
    API_ElementDBEventID notifID = APINotifyElement_New;
    // The head comes along by value, so a handler can read the type, guid and layer straight from
    // the notification.
    API_Elem_Head elemHead;
};

enum API_NotifyViewEventID : Int32 {
    // Powers of two again, so the eventTypes argument of ACAPI_Notification_CatchViewEvent can
    // join several: Inserted with Deleted is 1 + 4 = 5.
    APINotifyView_Inserted = 1,
    APINotifyView_Modified = 2,
    APINotifyView_Deleted = 4,
    APINotifyView_Opened = 8,
    APINotifyView_Begin = 16,
    APINotifyView_End = 32,
};

enum API_NavigatorMapID : Int32 {
    API_UndefinedMap = 0,
    API_ProjectMap = 1,
    API_PublicViewMap = 2,
    API_MyViewMap = 3,
    API_LayoutMap = 4,
    API_PublisherSets = 5,
};

struct API_NotifyViewEventType {
    API_NotifyViewEventID notifID = APINotifyView_Opened;
    API_NavigatorMapID mapId = API_UndefinedMap;
    API_Guid itemGuid{};
};

// Tool-box item filter of the new-element catcher; null means every type.
struct API_ToolBoxItem {
    API_ElemType type;
};

using APIProjectEventHandlerProc = GSErrCode(API_NotifyEventID notifID, Int32 param);
using APISelectionChangeHandlerProc = GSErrCode(const API_Neig* selElemNeig);
using APIElementEventHandlerProc = GSErrCode(const API_NotifyElementType* elemType);
using APIViewEventHandlerProc = GSErrCode(const API_NotifyViewEventType* viewEvent);
using APIReservationChangeHandlerProc = GSErrCode(const API_Guid& objectId, short onlineMemberId);

// ---- palettes -----------------------------------------------------------------
enum API_PaletteMessageID : Int32 {
    // Consecutive numbers that are compared one by one; they cannot be joined into a mask.
    APIPalMsg_ClosePalette = 1,
    APIPalMsg_HidePalette_Begin = 2,
    APIPalMsg_HidePalette_End = 3,
    APIPalMsg_DisableItems_Begin = 4,
    APIPalMsg_DisableItems_End = 5,
    APIPalMsg_OpenPalette = 6,
    APIPalMsg_IsPaletteVisible = 7,
};

using APIPaletteControlCallBackProc = GSErrCode(Int32 referenceID, API_PaletteMessageID messageID, GS::IntPtr param);

// ---- add-on commands ------------------------------------------------------------
using APIModulCommandProc = GSErrCode(GSHandle params, GSPtr resultData, bool silentMode);
using APICommandCallBackProc = GSErrCode(GSHandle* params, GSPtr resultData, bool silentMode);
