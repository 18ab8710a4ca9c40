#pragma once
// The numbers the determination's panels share: the model's kinds of a
// coordinate system and their stored numbers, the shared value types' system, datum and height
// kinds, the pair status bits, the model kinds the checks look at, and the
// few helpers every panel needs to read them.
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSetRef.h"
#include "CVT_TransformationControlPoint.h"
#include "SDI_Position.h"

#include <cstdint>

namespace DET {

// The model's kinds of a coordinate system (the kind of its set).
inline constexpr int KIND_CLASSIC = 1;
inline constexpr int KIND_ONE_STEP = 2;
inline constexpr int KIND_TWO_STEP = 3;
// The job database stores a set's kind in the conversion library's
// numbers (the framework and every other writer pass it to the converter
// unchanged): a model kind 0 to 8 is stored as that kind plus one, any
// other as 0 (not configured). Every kind written to or read from a
// stored set goes through this pair.
inline constexpr int LAST_STORED_MODEL_KIND = 8;
[[nodiscard]] constexpr int StoredKindOf(int modelKind)
{
    return modelKind >= 0 && modelKind <= LAST_STORED_MODEL_KIND ? modelKind + 1 : 0;
}
[[nodiscard]] constexpr int ModelKindOf(int storedKind)
{
    return storedKind >= 1 && storedKind <= LAST_STORED_MODEL_KIND + 1 ? storedKind - 1 : 0;
}
// The instrument platform whose measurement job holds the WGS84 points.
inline constexpr long INSTRUMENT_GNSS = 1;
// Shared value types.
inline constexpr int SYS_CARTESIAN = 1;
inline constexpr int SYS_GEODETIC = 2;
inline constexpr int SYS_GRID = 3;
inline constexpr int SYS_NO_PLAN = 4;
inline constexpr int DATUM_WGS84 = 0;
inline constexpr int DATUM_LOCAL = 1;
inline constexpr int HEIGHT_NONE = 0;
inline constexpr int HEIGHT_ELLIPSOIDAL = 1;
inline constexpr int HEIGHT_ORTHOMETRIC = 2;
// Pair status bits.
inline constexpr unsigned USED_FOR_POSITION = 1;
inline constexpr unsigned USED_FOR_HEIGHT = 2;
// A projection with this status bit is not offered as a system's part.
inline constexpr std::uint8_t PROJECTION_NOT_OFFERED = 2;
inline constexpr int GRID_KIND_UNUSABLE = 2;
inline constexpr long TESSEL_KIND_1 = 1;
// A coordinate system's and a transformation's name.
inline constexpr long NAME_CHARS = 32;

// The record a reference names, or null.
template <class Ref>
auto RecordOf(const Ref& reference) -> decltype(reference.Ptr())
{
    return reference.IsNull() ? nullptr : reference.Ptr();
}

// A control point's position (reference system and coordinates).
inline SDI::PositionC ControlPointPosition(const CVT::TransformationControlPointC& point)
{
    SDI::PositionC position;
    position.SetCRS(point.GetCoordinateReferenceSystem());
    position.SetCoords(point.GetCoordinatePoint());
    return position;
}

} // namespace DET
