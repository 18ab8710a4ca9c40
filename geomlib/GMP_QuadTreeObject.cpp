/*
 * Fixes how indexed points, rectangles and item references are laid out in a stream, how objects
 * compare, and which quadrants of a node a shape falls into. Points and rectangles write the
 * common part first and then their own fields, and loading reads the same order, so a field added
 * on one side has to be added on the other and in Size(). Their reads and writes are chained on
 * the return code: after the first failure no further field is touched and that code is returned.
 * Coordinates start as NaN, which IsValid() reports as not yet filled.
 */
#include "GMP_QuadTreeObject.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"

#include <initializer_list>

namespace GMP {

QuadTreeObjectC::QuadTreeObjectC() = default;

// The reference count starts afresh through RefCountC(), because whoever holds the source holds no
// reference to the copy.
QuadTreeObjectC::QuadTreeObjectC(const QuadTreeObjectC& other)
    : RefCountC(), PersistStreamC(other), m_objectId(other.m_objectId), m_dataItem(other.m_dataItem),
      m_type(other.m_type)
{
}

QuadTreeObjectC& QuadTreeObjectC::operator=(const QuadTreeObjectC& other)
{
    // The count and heap mark belong to this object, not to the source.
    m_objectId = other.m_objectId;
    m_dataItem = other.m_dataItem;
    m_type = other.m_type;
    return *this;
}

QuadTreeObjectC::~QuadTreeObjectC() = default;

int32_t QuadTreeObjectC::SetType(TypeT type)
{
    m_type = type;
    return S_OK;
}

// A plain object has no extent, so the envelope stays as the caller passed it; points and
// rectangles override this.
void QuadTreeObjectC::GetEnvelope(EnvelopeC&) const {}

bool QuadTreeObjectC::operator==(const QuadTreeObjectC& other) const
{
    return m_type == other.m_type && m_objectId == other.m_objectId && m_dataItem == other.m_dataItem;
}

// The first differing field decides. A point (type 1) with identifier 9 is not >= a rectangle of
// type 2 with identifier 3, because the types already differ. Two objects are >= each other
// exactly when operator== holds.
bool QuadTreeObjectC::operator>=(const QuadTreeObjectC& other) const
{
    if (m_type != other.m_type) {
        return m_type > other.m_type;
    }
    if (m_objectId != other.m_objectId) {
        return m_objectId > other.m_objectId;
    }
    return m_dataItem >= other.m_dataItem;
}

void QuadTreeObjectC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

// Three fields of 4 bytes give the 12 of Size(). The type lies between the identifier and the data
// item, which is not the order in which the fields are compared.
int32_t QuadTreeObjectC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    int32_t rc = WriteU32(stream, m_objectId);
    if (rc == S_OK) {
        rc = WriteI32(stream, m_type);
    }
    if (rc == S_OK) {
        rc = WriteU32(stream, m_dataItem);
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t QuadTreeObjectC::Load(StreamC& stream)
{
    int32_t type = 0;
    int32_t rc = ReadU32(stream, m_objectId);
    if (rc == S_OK) {
        rc = ReadI32(stream, type);
    }
    if (rc == S_OK) {
        // Taken over only once the read succeeded; after a failure the old type stays, although
        // the identifier may already be the new one.
        m_type = static_cast<TypeT>(type);
        rc = ReadU32(stream, m_dataItem);
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Load(stream);
}

// Point ---------------------------------------------------------------------

QuadTreePointC::QuadTreePointC() : m_x(GetQuietNAN4Double()), m_y(GetQuietNAN4Double())
{
    // The base constructor leaves eTypeNone, so the kind has to be set here.
    SetTypeUnchecked(eTypePoint);
}

QuadTreePointC::QuadTreePointC(double x, double y) : m_x(x), m_y(y)
{
    SetTypeUnchecked(eTypePoint);
}

QuadTreePointC::~QuadTreePointC() = default;

int32_t QuadTreePointC::SetType(TypeT type)
{
    if (type != eTypePoint) {
        return E_INVALIDARG;
    }
    SetTypeUnchecked(type);
    return S_OK;
}

void QuadTreePointC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetXYCoords(m_x, m_y, m_x, m_y);
}

bool QuadTreePointC::IsValid() const
{
    return !IsNAN(m_x) && !IsNAN(m_y);
}

// Exactly one quadrant results, so a point goes into a single slot. With the centre at (0, 0), (5,
// 0) is upper right, (0, -1) lower left and (0, 0) upper left. A NaN fails all three tests and
// ends at the last return.
QuadTreeQuadrantT QuadTreePointC::DetermineQuadrant(double cx, double cy) const
{
    if (m_x > cx && m_y >= cy) {
        return eUpperRight;
    }
    if (m_x > cx && m_y < cy) {
        return eLowerRight;
    }
    if (m_x <= cx && m_y < cy) {
        return eLowerLeft;
    }
    return eUpperLeft;
}

int32_t QuadTreePointC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // The base call gets false so that the caller's clearChanged is passed on only after both
    // coordinates are written.
    int32_t rc = QuadTreeObjectC::Save(stream, asNew, false);
    if (rc == S_OK) {
        rc = WriteF64(stream, m_x);
    }
    if (rc == S_OK) {
        rc = WriteF64(stream, m_y);
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t QuadTreePointC::Load(StreamC& stream)
{
    int32_t rc = QuadTreeObjectC::Load(stream);
    if (rc == S_OK) {
        rc = ReadF64(stream, m_x);
    }
    if (rc == S_OK) {
        rc = ReadF64(stream, m_y);
    }
    return rc;
}

// Rectangle -----------------------------------------------------------------

QuadTreeRectC::QuadTreeRectC()
    : m_xMin(GetQuietNAN4Double()), m_yMin(GetQuietNAN4Double()), m_xMax(GetQuietNAN4Double()),
      m_yMax(GetQuietNAN4Double())
{
    SetTypeUnchecked(eTypeRect4);
}

QuadTreeRectC::~QuadTreeRectC() = default;

void QuadTreeRectC::SetEnvelope(const EnvelopeC& envelope)
{
    const double nan = GetQuietNAN4Double();
    double xMin = nan;
    double yMin = nan;
    double xMax = nan;
    double yMax = nan;
    // A failed call may have set some of the values, so all four go back to NaN and IsValid()
    // returns false.
    if (Failed(envelope.GetXYCoords(xMin, yMin, xMax, yMax))) {
        xMin = yMin = xMax = yMax = nan;
    }
    SetCoords(xMin, yMin, xMax, yMax);
}

void QuadTreeRectC::SetCoords(double xMin, double yMin, double xMax, double yMax)
{
    m_xMin = xMin;
    m_yMin = yMin;
    m_xMax = xMax;
    m_yMax = yMax;
}

// Combined masks such as eTypeAllRects (30) are for queries and are refused here; the old kind
// then stays.
int32_t QuadTreeRectC::SetType(TypeT type)
{
    if (type != eTypeRect2 && type != eTypeRect4 && type != eTypeRect8 && type != eTypeRect16) {
        return E_INVALIDARG;
    }
    SetTypeUnchecked(type);
    return S_OK;
}

void QuadTreeRectC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetXYCoords(m_xMin, m_yMin, m_xMax, m_yMax);
}

bool QuadTreeRectC::IsValid() const
{
    return !IsNAN(m_xMin) && !IsNAN(m_yMin) && !IsNAN(m_xMax) && !IsNAN(m_yMax);
}

// A rectangle can reach several quadrants. With the centre at (0, 0), X from -2 to 0 and Y from -1
// to 3 mark all four, since the right edge on the centre line counts as right. A rectangle shrunk
// to the centre marks only the lower right, where a point would go to the upper left. Ordered
// bounds mark at least one quadrant; four NaN bounds mark none.
void QuadTreeRectC::DetermineQuadrants(double cx, double cy, bool quadrants[4]) const
{
    quadrants[eUpperLeft] = m_xMin < cx && m_yMax > cy;
    quadrants[eUpperRight] = m_xMax >= cx && m_yMax > cy;
    quadrants[eLowerRight] = m_xMax >= cx && m_yMin <= cy;
    quadrants[eLowerLeft] = m_xMin < cx && m_yMin <= cy;
}

int32_t QuadTreeRectC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    int32_t rc = QuadTreeObjectC::Save(stream, asNew, false);
    for (const double value : {m_xMin, m_yMin, m_xMax, m_yMax}) {
        if (rc == S_OK) {
            rc = WriteF64(stream, value);
        }
    }
    if (rc == S_OK) {
        // The number of referring leaf lists is stored with the rectangle, so it survives a
        // reload; with it the record has 12 + 32 + 4 = 48 bytes.
        rc = WriteU32(stream, m_refCount);
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

// Fields read before a failure keep their new values, so the object is meaningful only after S_OK.
int32_t QuadTreeRectC::Load(StreamC& stream)
{
    int32_t rc = QuadTreeObjectC::Load(stream);
    for (double* value : {&m_xMin, &m_yMin, &m_xMax, &m_yMax}) {
        if (rc == S_OK) {
            rc = ReadF64(stream, *value);
        }
    }
    if (rc == S_OK) {
        rc = ReadU32(stream, m_refCount);
    }
    return rc;
}

// Item identifier -----------------------------------------------------------

_ITEMID::~_ITEMID() = default;

void _ITEMID::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

int32_t _ITEMID::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    int32_t rc = WriteI32(stream, m_objectId);
    if (rc == S_OK) {
        rc = WriteI32(stream, m_itemNumber);
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t _ITEMID::Load(StreamC& stream)
{
    // The item number is not read once the identifier failed, and either failure gives E_FAIL
    // instead of the reader's own code.
    if (ReadI32(stream, m_objectId) != S_OK || ReadI32(stream, m_itemNumber) != S_OK) {
        return E_FAIL;
    }
    return PersistStreamC::Load(stream);
}

} // namespace GMP
