/*
 * Answers geometric questions about the reference line or arc: station and offset of a position,
 * the point at a station and offset, length and height. The queries go through Reference(), which
 * picks the line or arc by the current task, so the task and the matching geometry must be set
 * before they give a result. The settings model is shared by counting for the lifetime of this
 * object.
 */
#include "REF_RefLineModel.h"

#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "SDI_Position.h"
#include "utilkit/UTL_RefCounter.h"

#include <limits>

namespace REF {

namespace {

// Stations are measured along the reference (perpendicular projection);
// a line reaches on beyond both ends, an arc on round its circle.
constexpr auto PROJECTION = GMP::CurveC::eProjAlongCurve;

// Any segment that is not a line is treated as an arc here, so a new kind of reference would need
// its own case.
GMP::CurveC::SegmentExtension extensionOf(const GMP::SegmentC& reference)
{
    return dynamic_cast<const GMP::LineC*>(&reference) != nullptr ? GMP::CurveC::eExtBoth
                                                                   : GMP::CurveC::eExtCurveBoth;
}

// The counter of the settings model the part belongs to; null for a part
// that is not counted.
UTL::RefCounterC* counterOf(ConfigModelC* configuration)
{
    // A cast across the object's bases; a null configuration also gives null, so constructor and
    // destructor need no test of their own.
    return dynamic_cast<UTL::RefCounterC*>(configuration);
}

} // namespace

// The count taken here is given back exactly once in the destructor. Copying is deleted because a
// copied pointer would be released twice.
RefLineModelC::RefLineModelC(ConfigModelC* configuration) : m_configuration(configuration)
{
    if (UTL::RefCounterC* counter = counterOf(m_configuration)) {
        counter->AddRef();
    }
}

RefLineModelC::~RefLineModelC()
{
    if (UTL::RefCounterC* counter = counterOf(m_configuration)) {
        (void)counter->Release(); // the count left is another holder's affair
    }
}

// The target is overwritten even when the answer is false, so a caller's earlier text does not
// survive an empty source.
bool RefLineModelC::copyText(const StringC& from, StringC& to)
{
    to = from;
    return !to.IsEmpty();
}

bool RefLineModelC::copyEntry(const PointEntryT& from, PointEntryT& to)
{
    to = from;
    return !to.point.IsNull();
}

bool RefLineModelC::GetDefinedLine(GMP::LineC& line) const
{
    line = m_definedLine;
    return !line.IsEmpty();
}

bool RefLineModelC::GetDefinedArc(GMP::CircularArcC& arc) const
{
    arc = m_definedArc;
    return !arc.IsEmpty();
}

bool RefLineModelC::GetUnshiftedArc(GMP::CircularArcC& arc) const
{
    arc = m_unshiftedArc;
    return !arc.IsEmpty();
}

bool RefLineModelC::GetStoredSecondPoint(ODM::DbTechnicalPointRefC& point) const
{
    point = m_storedSecondPoint;
    return !point.IsNull();
}

// Points into this object, so a later SetDefinedLine or SetDefinedArc changes what it shows. The
// geometry may still be empty, which callers test before using it.
const GMP::SegmentC* RefLineModelC::Reference() const
{
    if (IsLineTask()) {
        return &m_definedLine;
    }
    return IsArcTask() ? &m_definedArc : nullptr;
}

bool RefLineModelC::GetStationOffset(const SDI::PositionC& position, double& station, double& offset) const
{
    const GMP::SegmentC* reference = Reference();
    if (reference == nullptr || reference->IsEmpty()) {
        return false;
    }
    const SDI::CoordinatePointC& coords = position.GetCoords();
    // The ordinates are swapped on purpose: x takes ordinate 2 (easting) and y ordinate 1
    // (northing). Keeping the order would mirror the point and give wrong stations and offsets.
    GMP::Point3DC point(coords.GetOrd2(), coords.GetOrd1(), coords.GetOrd3());
    (void)point.SetSpatialReference(reference->GetSpatialReference()); // a point takes any reference
    GMP::Point3DC foot;
    return reference->ProjectPointToCurve(point, PROJECTION, foot, extensionOf(*reference), &station, &offset,
                                          nullptr) == GMP::S_OK;
}

bool RefLineModelC::GetPointAt(double station, double offset, GMP::Point3DC& point) const
{
    const GMP::SegmentC* reference = Reference();
    return reference != nullptr && !reference->IsEmpty() &&
           reference->ComputePointAlongCurve(station, offset, point, PROJECTION, extensionOf(*reference)) ==
               GMP::S_OK;
}

double RefLineModelC::GetReferenceLength() const
{
    const GMP::SegmentC* reference = Reference();
    return reference != nullptr ? reference->GetLength() : 0.0;
}

double RefLineModelC::GetReferenceHeight(double station) const
{
    const GMP::SegmentC* reference = Reference();
    // The empty test comes before the end points are read below.
    if (reference == nullptr || reference->IsEmpty() || m_configuration == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double start = reference->GetFromPoint()->GetZ();
    switch (m_configuration->GetHeightSetting()) {
    case ConfigModelC::HS_INTERPOLATED: {
        const double length = reference->GetLength();
        const double end = reference->GetToPoint()->GetZ();
        // Linear and not limited to the ends: from 100 m to 102 m over a length of 50 m, station
        // 25 gives 101 m and station -25 gives 99 m. A reference without length takes the start
        // height instead of dividing by zero.
        return length > 0.0 ? start + (end - start) * station / length : start;
    }
    case ConfigModelC::HS_START_POINT:
        return start;
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace REF
