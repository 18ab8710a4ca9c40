/*
 * Joins two bases into one point: the vertex part holds the coordinates, the emptiness and the
 * change flag, while the geometry part holds the spatial reference. Distance and vector queries
 * compare the references first and then leave the arithmetic to the vertex. The transformations
 * all go through TransformCopy, which works on a copy and takes back coordinates only. Save and
 * Load handle the header, the geometry part and the vertex part in the same order, and
 * GetStreamSize has to add up the same three pieces.
 */
#include "GMP_Point3D.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

namespace GMP {

Point3DC::Point3DC() = default;

Point3DC::Point3DC(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (reference) {
        (void)GeometryC::SetSpatialReference(reference);  // refused only without a reference
    }
}

Point3DC::Point3DC(double x, double y, double z) : VertexC(x, y, z)
{
}

Point3DC::Point3DC(const VertexC& vertex) : VertexC(vertex)
{
}

// The HitTestC base is built afresh; only the geometry and vertex parts come from the other point.
Point3DC::Point3DC(const Point3DC& other) : GeometryC(other), VertexC(other), HitTestC()
{
}

Point3DC& Point3DC::operator=(const Point3DC& other)
{
    GeometryC::operator=(other);
    VertexC::operator=(other);
    return *this;
}

Point3DC::~Point3DC() = default;

bool Point3DC::operator==(const Point3DC& other) const
{
    return VertexC::operator==(other);
}

bool Point3DC::IsEmpty() const
{
    return VertexC::IsEmpty();
}

void Point3DC::SetEmpty()
{
    VertexC::SetEmpty();
}

bool Point3DC::IsDirty() const
{
    return VertexC::IsDirty();
}

void Point3DC::SetDirty(bool dirty)
{
    VertexC::SetDirty(dirty);
}

// The first check that fails decides the answer, so a request other than 2D gives E_NOTIMPL even
// when the probe also has a NaN coordinate.
int32_t Point3DC::GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (dimension != eDim2D) {
        return E_NOTIMPL;
    }
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    return VertexC::GetClosestDistance(point, distance, dimension);
}

int32_t Point3DC::GetEnvelope(EnvelopeC& envelope) const
{
    const int32_t result = VertexC::GetEnvelope(envelope);
    if (Failed(result)) {
        return result;
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

int32_t Point3DC::QueryVector(const Point3DC& other, VectorC& vector) const
{
    if (!CheckSpatialReference(other)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    return VertexC::QueryVector(other, vector);
}

// An empty point has nothing to convert and succeeds with its reference left as it is. A point
// with coordinates needs a reference of its own, because the conversion has to start from one.
int32_t Point3DC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (IsEmpty()) {
        return S_OK;
    }
    const RefCountPtrC<SpatialReferenceC> own = GetSpatialReference();
    if (!own) {
        return E_UNEXPECTED;
    }
    if (own->IsEqual(target)) {
        return S_OK;
    }
    ProjectionHelperC helper;
    const int32_t result = helper.Init(own, target, set);
    if (Failed(result)) {
        return result;
    }
    return helper.Project(*this);
}

// The operand reads this point and writes to the copy, so a failing operand cannot leave
// half-changed coordinates here. The test is for S_OK and not just for the absence of failure: on
// S_FALSE the coordinates stay as they were and the caller still receives S_FALSE.
template <class Apply>
int32_t Point3DC::TransformCopy(Apply apply)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    Point3DC result(*this);
    const int32_t code = apply(result);
    if (code == S_OK) {
        // The spatial reference stays this point's own, whatever the operand did to the copy.
        SetCoords(result.GetX(), result.GetY(), result.GetZ());
    }
    return code;
}

int32_t Point3DC::Move(const TranslationC& translation)
{
    return TransformCopy([&](Point3DC& out) { return translation.Move(1, this, &out); });
}

int32_t Point3DC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    return TransformCopy([&](Point3DC& out) { return rotation.Rotate(1, this, &out, centre); });
}

int32_t Point3DC::Scale(const ScaleC& scale)
{
    return TransformCopy([&](Point3DC& out) { return scale.Scale(1, this, &out); });
}

int32_t Point3DC::Transform(const TransformationC& transformation)
{
    return TransformCopy([&](Point3DC& out) { return transformation.Transform(1, this, &out); });
}

// No output argument is written. A probe in a different reference is reported ahead of the missing
// computation.
int32_t Point3DC::HitTest(const Point3DC& probe, double, GeometryPartType, Point3DC*, double*, int32_t*, bool*,
                          Dimension) const
{
    return CheckSpatialReference(probe) ? E_NOTIMPL : GMP_E_SPATIAL_REFERENCE;
}

uint32_t Point3DC::GetStreamSize() const
{
    return GetStreamHeaderSize() + GeometryC::GetStreamSize() + GetVertexStreamSize();
}

int32_t Point3DC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Must be taken before the header is handled, because the skip at the end needs the position
    // where the slot began.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    if (Failed(result = GeometryC::Save(stream, nestedAsNew, clearChanged))) {
        return result;
    }
    if (Failed(result = SaveVertex(stream, clearChanged))) {
        return result;
    }
    // A slot that is rewritten can be larger than the point now needs; skipping to its end leaves
    // the stream where the next object begins.
    if (!asNew && Failed(result = SkipToSlotEnd(stream, slotStart, storedSize))) {
        return result;
    }
    return S_OK;
}

int32_t Point3DC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = GeometryC::Load(stream))) {
        return result;
    }
    if (Failed(result = LoadVertex(stream))) {
        return result;
    }
    // Reached only after both parts were read, so an early return above does not pass through
    // here.
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
