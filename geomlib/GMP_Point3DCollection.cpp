/*
 * Keeps points by value in a vector together with one spatial reference for the whole list. Points
 * handed in pass through Fits, which compares references, and then Store, which copies the point
 * and gives it the collection's reference. That reference is settled at the first need, so even a
 * const query can set it. The stream form is a header, a point count and then each point with its
 * own header, and Save, Load and GetStreamSize have to agree on it.
 */
#include "GMP_Point3DCollection.h"

#include "GMP_GeometryEnvironment.h"
#include "GMP_Point3D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

namespace GMP {

Point3DCollectionC::Point3DCollectionC() = default;

Point3DCollectionC::Point3DCollectionC(const Point3DCollectionC& other) : PersistStreamC()
{
    *this = other;
}

// The points are copied by value, while the spatial reference object is shared by both
// collections.
Point3DCollectionC& Point3DCollectionC::operator=(const Point3DCollectionC& other)
{
    if (this != &other) {
        m_points = other.m_points;
        m_spatialReference = other.m_spatialReference;
    }
    return *this;
}

Point3DCollectionC::~Point3DCollectionC() = default;

void Point3DCollectionC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

bool Point3DCollectionC::IsEmpty() const
{
    return m_points.empty();
}

// The spatial reference stays, so points added later are still checked against it.
int32_t Point3DCollectionC::Clear()
{
    m_points.clear();
    return S_OK;
}

// Looks for a reference in three steps: the one already held, the environment's default, and last
// a newly made unknown system. The result is kept in the mutable member, so a later change of the
// default does not reach this collection.
RefCountPtrC<SpatialReferenceC> Point3DCollectionC::GetSpatialReference() const
{
    if (!m_spatialReference) {
        m_spatialReference = GeometryEnvironmentC::GetDefaultSpatialReference(SpatialReferenceC::eUnknown);
        if (!m_spatialReference) {
            m_spatialReference = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
        }
    }
    return m_spatialReference;
}

int32_t Point3DCollectionC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (!reference) {
        return E_INVALIDARG;
    }
    // An equal reference changes nothing; the collection and its points keep the object they
    // already hold.
    if (m_spatialReference && reference->IsEqual(m_spatialReference)) {
        return S_OK;
    }
    for (Point3DC& point : m_points) {
        (void)point.SetSpatialReference(reference);  // checked above: not null
    }
    m_spatialReference = reference;
    return S_OK;
}

uint32_t Point3DCollectionC::GetPointCount() const
{
    return static_cast<uint32_t>(m_points.size());
}

const Point3DC* Point3DCollectionC::GetPoint(uint32_t index) const
{
    return index < m_points.size() ? &m_points[index] : nullptr;
}

// Asking for the collection's reference can adopt the default, so even a refused point may leave
// the collection with a reference settled.
bool Point3DCollectionC::Fits(const Point3DC& point) const
{
    return ProjectionHelperC::CheckSpatialReference(point.GetSpatialReference(), GetSpatialReference());
}

// The assignment also brings over the point's own reference, so the collection's has to be set
// afterwards; in the opposite order it would be overwritten.
void Point3DCollectionC::Store(Point3DC& slot, const Point3DC& point)
{
    slot = point;
    (void)slot.SetSpatialReference(GetSpatialReference());  // never null
}

// The test for an empty point is made here only; AddPoints, InsertPoints and UpdatePoint do not
// make it.
int32_t Point3DCollectionC::AddPoint(const Point3DC& point)
{
    if (point.IsEmpty()) {
        return E_FAIL;
    }
    return AddPoints(1, &point);
}

// Each point is checked just before it is stored. A refused point ends the call, and the points
// ahead of it stay appended.
int32_t Point3DCollectionC::AddPoints(uint32_t count, const Point3DC* points)
{
    if (count == 0 || points == nullptr) {
        return E_INVALIDARG;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!Fits(points[i])) {
            return GMP_E_SPATIAL_REFERENCE;
        }
        m_points.emplace_back();
        Store(m_points.back(), points[i]);
    }
    return S_OK;
}

int32_t Point3DCollectionC::InsertPoints(uint32_t count, const Point3DC* points, uint32_t index)
{
    if (count == 0 || points == nullptr || index > m_points.size()) {
        return E_INVALIDARG;
    }
    // The gap is opened in one step, so the points behind it move only once. Inserting 2 points at
    // index 1 of a list of 5 fills slots 1 and 2 and moves the old point 1 to slot 3. An index
    // equal to the size appends.
    m_points.insert(m_points.begin() + index, count, Point3DC());
    for (uint32_t i = 0; i < count; ++i) {
        if (!Fits(points[i])) {
            return GMP_E_SPATIAL_REFERENCE;
        }
        Store(m_points[index + i], points[i]);
    }
    return S_OK;
}

int32_t Point3DCollectionC::UpdatePoint(uint32_t index, const Point3DC& point)
{
    if (index >= m_points.size()) {
        return E_INVALIDARG;
    }
    if (!Fits(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    Store(m_points[index], point);
    return S_OK;
}

int32_t Point3DCollectionC::RemovePoints(uint32_t first, uint32_t count)
{
    // The sum is formed in 64 bits because it could wrap in 32: first 4294967295 with count 2
    // would become 1 and pass the test.
    if (count == 0 || static_cast<uint64_t>(first) + count > m_points.size()) {
        return E_INVALIDARG;
    }
    m_points.erase(m_points.begin() + first, m_points.begin() + first + count);
    return S_OK;
}

int32_t Point3DCollectionC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    for (Point3DC& point : m_points) {
        const int32_t result = point.Project(target, set);
        if (Failed(result)) {
            return result;
        }
    }
    // The collection takes the target only after each point was converted without failure. An
    // empty collection goes straight to this line.
    m_spatialReference = target;
    return S_OK;
}

uint32_t Point3DCollectionC::GetStreamSize() const
{
    // The 4 bytes are the point count that Save writes ahead of the points.
    uint32_t size = GetStreamHeaderSize() + 4;
    for (const Point3DC& point : m_points) {
        size += point.GetStreamSize();
    }
    return size;
}

int32_t Point3DCollectionC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = WriteU32(stream, GetPointCount()))) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    for (const Point3DC& point : m_points) {
        if (Failed(result = point.Save(stream, nestedAsNew, clearChanged))) {
            return result;
        }
    }
    if (!asNew && Failed(result = SkipToSlotEnd(stream, slotStart, storedSize))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t Point3DCollectionC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    // The old points are dropped only once the header was accepted, so an unreadable header leaves
    // the collection as it was.
    m_points.clear();
    uint32_t count = 0;
    if (Failed(result = ReadU32(stream, count))) {
        return result;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The point is created in the vector first and then loaded in place, which avoids a copy.
        m_points.emplace_back();
        if (Failed(result = m_points.back().Load(stream))) {
            return result;
        }
    }
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
