/*
 * Keeps a set of points together with one enabled flag per point, in two parallel containers where
 * flag i belongs to point i. Each edit changes the point collection first and then brings the
 * flags into step, since the range checks and the stream layout rely on equal lengths. Additions
 * are measured against the largest object the data file accepts and are taken back when they
 * exceed it. The flags do not filter the geometry: distance and envelope queries also use disabled
 * points.
 */
#include "GMP_Multipoint.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

namespace GMP {

MultipointC::MultipointC() = default;

MultipointC::MultipointC(const MultipointC& other) : GeometryC(other), m_enabled(other.m_enabled), m_points(other.m_points)
{
}

MultipointC& MultipointC::operator=(const MultipointC& other)
{
    if (this != &other) {
        SetDirty(true);
        GeometryC::operator=(other);
        m_enabled = other.m_enabled;
        m_points = other.m_points;
    }
    return *this;
}

MultipointC::~MultipointC() = default;

bool MultipointC::IsEmpty() const
{
    return m_points.IsEmpty() || m_enabled.empty();
}

void MultipointC::SetEmpty()
{
    // The flags go only once the points are gone, otherwise the two containers would differ in
    // length.
    if (Succeeded(m_points.Clear())) {
        m_enabled.clear();
    }
}

RefCountPtrC<SpatialReferenceC> MultipointC::GetSpatialReference() const
{
    return m_points.GetSpatialReference();
}

int32_t MultipointC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // The collection is asked first because it may refuse; the base class then keeps its old
    // reference as well.
    const int32_t result = m_points.SetSpatialReference(reference);
    if (Failed(result)) {
        return result;
    }
    return GeometryC::SetSpatialReference(reference);
}

int32_t MultipointC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    return m_points.Project(target, set);
}

uint32_t MultipointC::GetPointCount() const
{
    return m_points.GetPointCount();
}

const Point3DC* MultipointC::GetPoint(uint32_t index) const
{
    return m_points.GetPoint(index);
}

// Checks after the fact, with the new points already counted in the stream size. Their flags must
// exist before this call, because RemovePoints checks its range against the flags.
int32_t MultipointC::KeepWithinObjectSize(uint32_t first, uint32_t added)
{
    if (GetStreamSize() <= DataFileC::GetMaxObjectSize()) {
        return S_OK;
    }
    (void)RemovePoints(first, added);  // the points just added: always there
    return E_FAIL;
}

int32_t MultipointC::AddPoint(const Point3DC& point)
{
    const int32_t result = m_points.AddPoint(point);
    if (Failed(result)) {
        return result;
    }
    m_enabled.push_back(1);
    const int32_t size = KeepWithinObjectSize(GetPointCount() - 1, 1);
    // Passes on the collection's own success code instead of a plain S_OK.
    return Failed(size) ? size : result;
}

int32_t MultipointC::AddPoints(uint32_t count, const Point3DC* points)
{
    const uint32_t before = GetPointCount();
    const int32_t result = m_points.AddPoints(count, points);
    // Points appended before a refused one stay, enabled.
    m_enabled.resize(GetPointCount(), 1);
    if (Failed(result)) {
        return result;
    }
    // With 10 points before and 5 added, an oversized set loses points 10 to 14 again, the whole
    // batch.
    const int32_t size = KeepWithinObjectSize(before, GetPointCount() - before);
    return Failed(size) ? size : result;
}

int32_t MultipointC::InsertPoints(uint32_t count, const Point3DC* points, uint32_t index)
{
    // The index must name an existing point. A set of 5 accepts 0 to 4, so this call neither
    // appends nor fills an empty set.
    if (index >= m_enabled.size()) {
        return E_INVALIDARG;
    }
    const int32_t result = m_points.InsertPoints(count, points, index);
    if (count != 0 && points != nullptr) {
        // The collection keeps its placeholders even when a point was refused.
        m_enabled.insert(m_enabled.begin() + index, GetPointCount() - m_enabled.size(), 1);
    }
    if (Failed(result)) {
        return result;
    }
    const int32_t size = KeepWithinObjectSize(index, count);
    return Failed(size) ? size : result;
}

int32_t MultipointC::UpdatePoint(uint32_t index, const Point3DC& point)
{
    if (index >= m_enabled.size()) {
        return E_INVALIDARG;
    }
    const int32_t result = m_points.UpdatePoint(index, point);
    if (Succeeded(result)) {
        // A replaced point becomes enabled, even if the old one was disabled.
        m_enabled[index] = 1;
    }
    return result;
}

int32_t MultipointC::RemovePoints(uint32_t index, uint32_t count)
{
    // The sum is taken in 64 bits: index 4294967295 with count 2 would wrap to 1 in 32 bits and
    // pass the check.
    if (count == 0 || static_cast<uint64_t>(index) + count > m_enabled.size()) {
        return E_INVALIDARG;
    }
    const int32_t result = m_points.RemovePoints(index, count);
    if (Failed(result)) {
        return result;
    }
    m_enabled.erase(m_enabled.begin() + index, m_enabled.begin() + index + count);
    return result;
}

int32_t MultipointC::EnablePoint(bool enable, uint32_t index, uint32_t count)
{
    if (count == 0 || static_cast<uint64_t>(index) + count > m_enabled.size()) {
        return E_INVALIDARG;
    }
    for (uint32_t i = index; i < index + count; ++i) {
        m_enabled[i] = enable ? 1 : 0;
    }
    return S_OK;
}

bool MultipointC::IsEnabled(uint32_t index) const
{
    // Only the value 1 means enabled. Load keeps flags as read, so another stored value counts as
    // disabled.
    return index < m_enabled.size() && m_enabled[index] == 1;
}

uint32_t MultipointC::GetEnabledPointCount() const
{
    uint32_t enabled = 0;
    const uint32_t count = GetPointCount();
    // The second bound matters after a Load that failed among the flags, when there are fewer
    // flags than points.
    for (uint32_t i = 0; i < count && i < m_enabled.size(); ++i) {
        if (m_enabled[i] == 1) {
            ++enabled;
        }
    }
    return enabled;
}

int32_t MultipointC::GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const
{
    distance = GetQuietNAN4Double();
    if (IsEmpty()) {
        return E_FAIL;
    }
    const bool needsPlan = dimension == eDim2D || dimension == eDim3D;
    const bool needsHeight = dimension == eDimHeight || dimension == eDim3D;
    // Only the coordinates the chosen dimension uses must be present, so a probe without a height
    // is fine for a plan distance.
    if ((needsPlan && (IsNAN(point.GetX()) || IsNAN(point.GetY()))) || (needsHeight && IsNAN(point.GetZ()))) {
        return E_INVALIDARG;
    }
    bool found = false;
    const uint32_t count = GetPointCount();
    for (uint32_t i = 0; i < count; ++i) {
        double candidate = 0.0;
        if (Failed(GetPoint(i)->GetClosestDistance(point, candidate, dimension))) {
            // A point that cannot give this distance is passed over; the call fails only when none
            // can.
            continue;
        }
        // The found flag is needed because distance starts as NaN, and a comparison with NaN is
        // false, so no candidate would ever be taken.
        if (!found || candidate < distance) {
            distance = candidate;
            found = true;
        }
    }
    return found ? S_OK : E_FAIL;
}

int32_t MultipointC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    (void)envelope.SetSpatialReference(GetSpatialReference());  // never null
    const uint32_t count = GetPointCount();
    for (uint32_t i = 0; i < count; ++i) {
        EnvelopeC scratch;
        if (Succeeded(GetPoint(i)->GetEnvelope(scratch))) {
            const int32_t result = envelope.Union(scratch);
            if (Failed(result)) {
                return result;
            }
        }
    }
    // A set without points gives an empty envelope and success, unlike GetClosestDistance, which
    // fails.
    return S_OK;
}

int32_t MultipointC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t MultipointC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t MultipointC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t MultipointC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

uint32_t MultipointC::GetStreamSize() const
{
    // Four bytes per point for its flag, which Save writes as a 32-bit value.
    return GetStreamHeaderSize() + GeometryC::GetStreamSize() + m_points.GetStreamSize() + 4 * GetPointCount();
}

int32_t MultipointC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Taken before the header is written, because the slot's end is reckoned from its start.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    // Base, points, flags: Load reads in this same order.
    if (Failed(result = GeometryC::Save(stream, nestedAsNew, clearChanged)) ||
        Failed(result = m_points.Save(stream, nestedAsNew, clearChanged))) {
        return result;
    }
    for (uint32_t flag : m_enabled) {
        if (Failed(result = WriteU32(stream, flag))) {
            return result;
        }
    }
    if (!asNew && Failed(result = SkipToSlotEnd(stream, slotStart, storedSize))) {
        return result;
    }
    return S_OK;
}

int32_t MultipointC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = GeometryC::Load(stream)) || Failed(result = m_points.Load(stream))) {
        return result;
    }
    m_enabled.clear();
    // The number of flags is not stored separately; it follows from the points, which therefore
    // have to be loaded first.
    const uint32_t count = GetPointCount();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t flag = 0;
        if (Failed(result = ReadU32(stream, flag))) {
            return result;
        }
        m_enabled.push_back(flag);
    }
    // The set reports the reference it was stored with.
    (void)m_points.SetSpatialReference(GeometryC::GetSpatialReference());  // never null
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
