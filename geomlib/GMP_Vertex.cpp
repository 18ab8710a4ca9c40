/*
 * Keeps a coordinate triple with an ID and a changed mark, where NaN means that a coordinate is
 * unset. Setters and assignment raise the mark; emptying, loading and, on request, saving clear
 * it. A record starts with a flag byte naming the parts that follow, and size, save and load all
 * depend on the same flags and order. Distances go through QueryVector, so missing coordinates
 * turn into NaN components there.
 */
#include "GMP_Vertex.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"
#include "GMP_Vector.h"

namespace GMP {

namespace {

// These bits are part of the stored record; changing one would make existing records unreadable.
constexpr uint8_t kHasPlan = 0x01;
constexpr uint8_t kHasHeight = 0x02;
constexpr uint8_t kHasId = 0x04;

double Difference(double from, double to)
{
    return (IsNAN(from) || IsNAN(to)) ? GetQuietNAN4Double() : to - from;
}

// NaN never equals itself, so two unset coordinates need their own test to count as equal. Set
// values are compared exactly, without a tolerance.
bool SameCoordinate(double a, double b)
{
    return (IsNAN(a) && IsNAN(b)) || (!IsNAN(a) && !IsNAN(b) && a == b);
}

} // namespace

VertexC::VertexC() : m_x(GetQuietNAN4Double()), m_y(GetQuietNAN4Double()), m_z(GetQuietNAN4Double())
{
}

VertexC::VertexC(double x, double y, double z) : m_x(x), m_y(y), m_z(z)
{
}

// Starts from an empty vertex and then assigns, so a copy is marked changed even when its source
// was not.
VertexC::VertexC(const VertexC& other) : VertexC()
{
    *this = other;
}

VertexC& VertexC::operator=(const VertexC& other)
{
    m_dirty = true;
    m_x = other.m_x;
    m_y = other.m_y;
    m_z = other.m_z;
    m_id = other.m_id;
    return *this;
}

VertexC::~VertexC() = default;

void VertexC::SetX(double x)
{
    m_x = x;
    m_dirty = true;
}

void VertexC::SetY(double y)
{
    m_y = y;
    m_dirty = true;
}

void VertexC::SetZ(double z)
{
    m_z = z;
    m_dirty = true;
}

void VertexC::SetCoords(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
    m_dirty = true;
}

void VertexC::SetID(int32_t id)
{
    m_id = id;
    m_dirty = true;
}

int32_t VertexC::GetCoords(double* x, double* y, double* z) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (x != nullptr) {
        *x = m_x;
    }
    if (y != nullptr) {
        *y = m_y;
    }
    if (z != nullptr) {
        *z = m_z;
    }
    return S_OK;
}

bool VertexC::IsEmpty() const
{
    return (IsNAN(m_x) || IsNAN(m_y)) && IsNAN(m_z);
}

// Clears the changed mark instead of raising it, unlike the setters. LoadVertex starts from this
// state.
void VertexC::SetEmpty()
{
    m_id = 0;
    m_x = m_y = m_z = GetQuietNAN4Double();
    m_dirty = false;
}

int32_t VertexC::GetEnvelope(EnvelopeC& envelope) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    envelope.SetEmpty();
    // The corner takes the envelope's reference, so that an envelope that
    // already holds one accepts it.
    Point3DC corner(m_x, m_y, m_z);
    (void)corner.SetSpatialReference(envelope.GetSpatialReference());  // never null
    // One point serves as both corners, so the envelope has no extent. The second corner is tried
    // only once the first is accepted.
    const int32_t result = envelope.SetLowerLeft(corner);
    return Failed(result) ? result : envelope.SetUpperRight(corner);
}

int32_t VertexC::QueryVector(const VertexC& other, VectorC& vector) const
{
    if (IsEmpty() || other.IsEmpty()) {
        return E_FAIL;
    }
    // The vector points from this vertex to the other. A coordinate missing on either side leaves
    // only that component unset.
    vector.SetX(Difference(m_x, other.m_x));
    vector.SetY(Difference(m_y, other.m_y));
    vector.SetZ(Difference(m_z, other.m_z));
    return S_OK;
}

int32_t VertexC::GetClosestDistance(const Point3DC& point, double& distance, GeometryC::Dimension dimension) const
{
    if (static_cast<int32_t>(dimension) > 2) {
        return E_INVALIDARG;
    }
    VectorC vector;
    if (Failed(QueryVector(point, vector))) {
        return E_FAIL;
    }
    // The call can succeed with a NaN distance: a vertex without height has a plan distance to
    // another but no spatial one.
    distance = vector.GetLength(dimension);
    return S_OK;
}

bool VertexC::operator==(const VertexC& other) const
{
    return m_id == other.m_id && SameCoordinate(m_x, other.m_x) && SameCoordinate(m_y, other.m_y) &&
           SameCoordinate(m_z, other.m_z);
}

uint8_t VertexC::GetVertexFlag() const
{
    // Plan coordinates are stored as a pair whenever either is set, so that
    // an X without Y survives a reload (the pair keeps the NaN).
    uint8_t flag = 0;
    if (!IsNAN(m_x) || !IsNAN(m_y)) {
        flag |= kHasPlan;
    }
    if (!IsNAN(m_z)) {
        flag |= kHasHeight;
    }
    // ID 0 doubles as no ID and is not written; loading restores it because the vertex is emptied
    // first.
    if (m_id != 0) {
        flag |= kHasId;
    }
    return flag;
}

uint32_t VertexC::GetVertexStreamSize() const
{
    const uint8_t flag = GetVertexFlag();
    // One flag byte, two 8-byte plan values, an 8-byte height and a 4-byte ID: a full record takes
    // 1 + 16 + 8 + 4 = 29 bytes, an empty vertex just 1.
    return 1 + ((flag & kHasPlan) ? 16 : 0) + ((flag & kHasHeight) ? 8 : 0) + ((flag & kHasId) ? 4 : 0);
}

int32_t VertexC::SaveVertex(StreamC& stream, bool clearChanged) const
{
    const uint8_t flag = GetVertexFlag();
    int32_t result = WriteU8(stream, flag);
    if (Succeeded(result) && (flag & kHasPlan)) {
        result = WriteF64(stream, m_x);
        if (Succeeded(result)) {
            result = WriteF64(stream, m_y);
        }
    }
    if (Succeeded(result) && (flag & kHasHeight)) {
        result = WriteF64(stream, m_z);
    }
    if (Succeeded(result) && (flag & kHasId)) {
        result = WriteI32(stream, m_id);
    }
    if (Failed(result)) {
        return result;
    }
    // Reached only after every part was written, so a failed save leaves the vertex marked as
    // changed.
    if (clearChanged) {
        m_dirty = false;
    }
    return S_OK;
}

int32_t VertexC::LoadVertex(StreamC& stream)
{
    // Parts whose flag is missing are not read and must not keep old values. After a failed read
    // the vertex holds whatever parts arrived before the failure.
    SetEmpty();
    uint8_t flag = 0;
    int32_t result = ReadU8(stream, flag);
    if (Succeeded(result) && (flag & kHasPlan)) {
        result = ReadF64(stream, m_x);
        if (Succeeded(result)) {
            result = ReadF64(stream, m_y);
        }
    }
    if (Succeeded(result) && (flag & kHasHeight)) {
        result = ReadF64(stream, m_z);
    }
    if (Succeeded(result) && (flag & kHasId)) {
        result = ReadI32(stream, m_id);
    }
    if (Failed(result)) {
        return result;
    }
    m_dirty = false;
    return S_OK;
}

// Stricter than a negated IsEmpty, which already accepts a vertex with a height alone or a plan
// position alone.
bool HasAllCoordinates(const VertexC& v)
{
    return !IsNAN(v.GetX()) && !IsNAN(v.GetY()) && !IsNAN(v.GetZ());
}

} // namespace GMP
