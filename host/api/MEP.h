#pragma once
// The host's MEP interface: the classification of MEP element types (type id
// 150 with a class GUID), and routes, their segments and MEP elements read by
// a unique id made of the element's GUID and the add-on's token.
#include <string>
#include <utility>
#include <vector>

#include "api/ElementStore.h"

using API_Token = UInt64;
// The add-on's token for the host's object interfaces.
API_Token ACAPI_GetToken();

namespace ACAPI {

// A value or the host's error code.
template <class T> class Result {
public:
    Result(T value) : value_(std::move(value)), error_(NoError) { }  // NOLINT
    static Result Error(GSErrCode code) { return Result(code); }
    bool IsOk() const { return error_ == NoError; }
    bool IsErr() const { return error_ != NoError; }
    GSErrCode GetErrorCode() const { return error_; }
    const T& Unwrap() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    explicit Result(GSErrCode code) : error_(code) { }
    T value_{};
    GSErrCode error_;
};

namespace MEP {

struct UniqueID {
    UniqueID() = default;
    UniqueID(const API_Guid& guid, API_Token token) : guid(guid), token(token) { }
    API_Guid guid{};
    API_Token token = 0;
};

bool IsVentilation(const API_Guid& classID);
bool IsPiping(const API_Guid& classID);
bool IsCableCarrier(const API_Guid& classID);
bool IsRoutingElement(const API_Guid& classID);
bool IsFitting(const API_Guid& classID);
bool IsBranch(const API_Guid& classID);
bool IsTerminal(const API_Guid& classID);
bool IsAccessory(const API_Guid& classID);
bool IsEquipment(const API_Guid& classID);
bool IsFlexibleSegment(const API_Guid& classID);
bool IsTakeOff(const API_Guid& classID);

class RoutingElement {
public:
    static Result<RoutingElement> Get(const UniqueID& id);
    double GetOffsetFromHomeStory() const { return offset_; }
    std::vector<API_Coord3D> GetPolyLine() const { return path_; }
    std::vector<UniqueID> GetRoutingSegmentIds() const { return segments_; }

private:
    friend Result<RoutingElement>;
    RoutingElement() = default;
    double offset_ = 0.0;
    std::vector<API_Coord3D> path_;
    std::vector<UniqueID> segments_;
};

class RoutingSegment {
public:
    static Result<RoutingSegment> Get(const UniqueID& id);
    double GetCrossSectionWidth() const { return width_; }

private:
    friend Result<RoutingSegment>;
    RoutingSegment() = default;
    double width_ = 0.0;
};

class Element {
public:
    static Result<Element> Get(const UniqueID& id);
    API_Coord3D GetAnchorPoint() const { return anchor_; }

private:
    friend Result<Element>;
    Element() = default;
    API_Coord3D anchor_;
};

}  // namespace MEP
}  // namespace ACAPI

namespace HostApp {

enum class MepSystem { None = 0, Ventilation = 1, Piping = 2, CableCarrier = 3 };
enum class MepKind { Route, Fitting, Branch, Terminal, Accessory, Equipment, FlexibleSegment, TakeOff, Other };

// The element type of an MEP element of that system and kind.
API_ElemType MepType(MepSystem system, MepKind kind);
// The name the host gives such a type ("Duct Terminal", "Equipment"); empty
// for a type that is not one of its MEP classes.
std::string MepTypeName(const API_ElemType& type);
// A route along `path` (at least two points), one segment per width; its box
// is the path's widened by half the largest width and 0.05 m. `spec` gives story, layer…
API_Guid AddRoute(ElementSpec spec, MepSystem system, const std::vector<API_Coord3D>& path,
                  const std::vector<double>& widths, double offsetFromHomeStory);
// Another MEP element with its anchor point; the box is spec.box or the anchor.
API_Guid AddMepElement(ElementSpec spec, MepSystem system, MepKind kind, const API_Coord3D& anchor);
// The unique ids' GUIDs of the route's segments (for failures per segment).
std::vector<API_Guid> RouteSegments(const API_Guid& route);
// Replaces the route's path as the host reads it (its box stays).
void SetRoutePath(const API_Guid& route, const std::vector<API_Coord3D>& path);

}  // namespace HostApp
