/*
 * Keeps the state of one stored vector: a text id, references to a base and an end point, and the
 * values for distance, bearing, slope, height and time. Setters pass their member to an inherited
 * assign helper instead of writing it, and the assignment operator calls beginAssignment before
 * its first write; code that changes a member directly bypasses both. The constructors initialize
 * the members themselves. A new data member has to be added to the copy constructor, the
 * assignment and isEqual, and a new reference also to release_owned_parts and sync_references.
 */
#include "ODB/Odb_Ool/ODM_Vector.h"

#include "API_CompareTolerant.h"

namespace ODM {

namespace {

constexpr const char* kVectorSource = "DataBase/ODB/Odb_Ool/ODM_Vector";

}  // namespace

// `first` and `second` must match exactly; only `fraction` and `value` go through the tolerant
// comparison.
bool VectorC::BearingC::isEqual(const BearingC& other) const
{
    return second == other.second && first == other.first && API::equalTolerant(fraction, other.fraction)
           && API::equalTolerant(value, other.value);
}

VectorC::VectorC(const char16_t* vectorId)
{
    takeText(m_wstrVectorId, vectorId, "", kVectorSource, __LINE__);
}

// Both references pass through keptForCopy here, whereas the assignment operator copies them as
// they are after giving them to beginAssignment.
VectorC::VectorC(const VectorC& other)
    : PersistentObjectT(other),
      m_wstrVectorId(other.m_wstrVectorId),
      m_basePoint(keptForCopy(other.m_basePoint)),
      m_endPoint(keptForCopy(other.m_endPoint)),
      m_horizDistMode(other.m_horizDistMode),
      m_horizDistance(other.m_horizDistance),
      m_bearing(other.m_bearing),
      m_slopeDefKind(other.m_slopeDefKind),
      m_percentage(other.m_percentage),
      m_h(other.m_h),
      m_v(other.m_v),
      m_heightDiff(other.m_heightDiff),
      m_slopeAngle(other.m_slopeAngle),
      m_timeStamp(other.m_timeStamp)
{
}

// Builds the object for an id it already has. The values go straight into the members, so none of
// the assign helpers used by the setters runs.
VectorC::VectorC(const ObjectIdC& storedId, const char16_t* vectorId, const d_RefC<TechnicalPointC>& basePoint,
                 const d_RefC<TechnicalPointC>& endPoint, HorizDistModeT horizDistMode, double horizDistance,
                 const BearingC& bearing, SlopeDefinitionKindT slopeDefKind, float percentage, float h, float v,
                 double heightDiff, double slopeAngle, double timeStamp)
    : PersistentObjectT(storedId),
      m_basePoint(basePoint),
      m_endPoint(endPoint),
      m_horizDistMode(horizDistMode),
      m_horizDistance(horizDistance),
      m_bearing(bearing),
      m_slopeDefKind(slopeDefKind),
      m_percentage(percentage),
      m_h(h),
      m_v(v),
      m_heightDiff(heightDiff),
      m_slopeAngle(slopeAngle),
      m_timeStamp(timeStamp)
{
    takeText(m_wstrVectorId, vectorId, "", kVectorSource, __LINE__);
}

VectorC& VectorC::operator=(const VectorC& other)
{
    if (&other != this) {
        // Has to stay ahead of the base assignment and the member writes, while this object still
        // holds its old state. It is given both incoming references.
        beginAssignment({&other.m_basePoint, &other.m_endPoint}, kVectorSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_wstrVectorId = other.m_wstrVectorId;
        m_basePoint = other.m_basePoint;
        m_endPoint = other.m_endPoint;
        m_horizDistMode = other.m_horizDistMode;
        m_horizDistance = other.m_horizDistance;
        m_bearing = other.m_bearing;
        m_slopeDefKind = other.m_slopeDefKind;
        m_percentage = other.m_percentage;
        m_h = other.m_h;
        m_v = other.m_v;
        m_heightDiff = other.m_heightDiff;
        m_slopeAngle = other.m_slopeAngle;
        m_timeStamp = other.m_timeStamp;
    }
    return *this;
}

VectorC::~VectorC()
{
    // Called in this body because the members are still alive and the object still counts as a
    // VectorC; in a base destructor both would be over.
    record_before_image();
}

void VectorC::setVectorId(const char16_t* vectorId)
{
    assignText(m_wstrVectorId, vectorId, "", kVectorSource, __LINE__);
}

void VectorC::setBasePoint(const d_RefC<TechnicalPointC>& point)
{
    // References have their own helper, separate from the one for plain values.
    assignReference(m_basePoint, point, "", kVectorSource, __LINE__);
}

void VectorC::setEndPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_endPoint, point, "", kVectorSource, __LINE__);
}

void VectorC::setHorizDistMode(HorizDistModeT mode)
{
    assignValue(m_horizDistMode, mode);
}

void VectorC::setHorizDistance(double distance)
{
    assignValue(m_horizDistance, distance);
}

void VectorC::setBearing(const BearingC& bearing)
{
    assignValue(m_bearing, bearing);
}

void VectorC::setSlopeDefKind(SlopeDefinitionKindT kind)
{
    // Each setter changes one member only. A new kind does not convert the percentage, m_h, m_v or
    // the angle, and setting one of those does not change the kind, so the caller keeps them
    // consistent.
    assignValue(m_slopeDefKind, kind);
}

void VectorC::setPercentage(float percentage)
{
    assignValue(m_percentage, percentage);
}

void VectorC::setH(float h)
{
    assignValue(m_h, h);
}

void VectorC::setV(float v)
{
    assignValue(m_v, v);
}

void VectorC::setHeightDiff(double heightDiff)
{
    assignValue(m_heightDiff, heightDiff);
}

void VectorC::setSlopeAngle(double slopeAngle)
{
    assignValue(m_slopeAngle, slopeAngle);
}

void VectorC::setTimeStamp(double timeStamp)
{
    assignValue(m_timeStamp, timeStamp);
}

// With compareReferences false, two vectors between different points are equal when their id text
// and values agree. Modes, kinds and the id text are compared exactly, the measured numbers with
// API::equalTolerant.
bool VectorC::isEqual(const VectorC& other, bool compareReferences) const
{
    return m_horizDistMode == other.m_horizDistMode && m_slopeDefKind == other.m_slopeDefKind
           && (!compareReferences || (m_basePoint == other.m_basePoint && m_endPoint == other.m_endPoint))
           && m_wstrVectorId == other.m_wstrVectorId && API::equalTolerant(m_horizDistance, other.m_horizDistance)
           && API::equalTolerant(m_percentage, other.m_percentage) && API::equalTolerant(m_h, other.m_h)
           && API::equalTolerant(m_v, other.m_v) && API::equalTolerant(m_heightDiff, other.m_heightDiff)
           && API::equalTolerant(m_slopeAngle, other.m_slopeAngle)
           && API::equalTolerant(m_timeStamp, other.m_timeStamp) && m_bearing.isEqual(other.m_bearing);
}

void VectorC::release_owned_parts()
{
    // Cleared directly, without the assign helper that setBasePoint and setEndPoint use.
    m_basePoint.clear();
    m_endPoint.clear();
}

bool VectorC::sync_references()
{
    // The addresses are passed so that the members themselves can be updated; a reference left out
    // of this list would not be.
    return d_Ref_AnyC::sync_object_ids({&m_basePoint, &m_endPoint});
}

}  // namespace ODM
