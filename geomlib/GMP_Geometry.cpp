/*
 * Implements what geometries have in common: holding a spatial reference and storing the geometry
 * part of a stream. That part is a header, the type code, one byte for the kind of reference and
 * the nested reference, and Save, Load and GetGeometryPartSize must agree on this layout. Saving
 * over old data reuses the existing slot or enlarges it. The reference is adopted lazily, even
 * through const calls, so GetSpatialReference can change whether one is held.
 */
#include "GMP_Geometry.h"

#include "GMP_GeometryEnvironment.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

namespace GMP {

namespace {

// Load accepts only this major number but any minor one, so a change that older readers cannot
// skip over needs a new major.
constexpr unsigned char kGeometryMajor = 1;
constexpr unsigned char kGeometryMinor = 0;

// A loaded reference gets an object of its own, started as a copy of the
// shared default of its kind (so it keeps that default's ellipsoid and
// projection), and shares the default only when it describes the same
// system. Loading therefore never changes what other geometries hold.
RefCountPtrC<SpatialReferenceC> CopyOfDefault(const SpatialReferenceC& shared)
{
    // The type code alone selects the static_cast, so each code must belong to the class named
    // beside it. Any other code gives null, which Load turns into E_FAIL.
    switch (shared.GetType()) {
    case SpatialReferenceC::eGeographic:
        return new GeographicCoordinateSystemC(static_cast<const GeographicCoordinateSystemC&>(shared));
    case SpatialReferenceC::eProjected:
        return new ProjectedCoordinateSystemC(static_cast<const ProjectedCoordinateSystemC&>(shared));
    case SpatialReferenceC::eUnknown:
        return new UnknownCoordinateSystemC(static_cast<const UnknownCoordinateSystemC&>(shared));
    }
    return nullptr;
}

} // namespace

// Leaves all output parameters untouched.
int32_t HitTestC::HitTest(const Point3DC&, double, GeometryPartType, Point3DC*, double*, int32_t*, bool*,
                          GeometryC::Dimension) const
{
    return E_NOTIMPL;
}

GeometryC::GeometryC() = default;

GeometryC::GeometryC(const GeometryC& other)
    : GeometryBaseC(), PersistStreamC(), TransformC()
{
    // The qualified call runs this class's assignment only; derived parts are not constructed yet.
    GeometryC::operator=(other);
}

GeometryC& GeometryC::operator=(const GeometryC& other)
{
    if (this == &other) {
        return *this;
    }
    // Both calls adopt the default where nothing is held, so even a newly constructed target has a
    // system to compare.
    const RefCountPtrC<SpatialReferenceC> source = other.GetSpatialReference();
    const RefCountPtrC<SpatialReferenceC> target = GetSpatialReference();
    if (!source || !target) {
        return *this;
    }
    // The target keeps its own reference only when the source is of unknown type and both
    // coordinate reference systems are equal. A geographic or projected source is always taken
    // over, as a shared object and not a copy.
    if (source->GetType() != SpatialReferenceC::eUnknown ||
        !target->GetCoordinateReferenceSystem().IsEqual(source->GetCoordinateReferenceSystem())) {
        m_spatialReference = source;
    }
    return *this;
}

GeometryC::~GeometryC() = default;

RefCountPtrC<SpatialReferenceC> GeometryC::GetSpatialReference() const
{
    if (!m_spatialReference) {
        m_spatialReference = GeometryEnvironmentC::GetDefaultSpatialReference(SpatialReferenceC::eUnknown);
        // The environment has no default before it is initialised or after it is torn down; the
        // geometry then gets an unknown system of its own, of the same kind 3.
        if (!m_spatialReference) {
            m_spatialReference = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
        }
    }
    return m_spatialReference;
}

int32_t GeometryC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // Refusing null keeps a reference from being dropped by this route; the one already held
    // stays.
    if (!reference) {
        return E_INVALIDARG;
    }
    m_spatialReference = reference;
    return S_OK;
}

bool GeometryC::CanComputeOnCoordSystem() const
{
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    return reference && reference->GetSystemKind() == 3;
}

bool GeometryC::CheckSpatialReference(const GeometryC& other) const
{
    // Two geometries without a reference would both adopt the same default, so they match. This
    // must be asked before GetSpatialReference, which fills the reference in.
    if (!HoldsSpatialReference() && !other.HoldsSpatialReference()) {
        return true;
    }
    return ProjectionHelperC::CheckSpatialReference(GetSpatialReference(), other.GetSpatialReference());
}

void GeometryC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = kGeometryMajor;
    minor = kGeometryMinor;
}

uint32_t GeometryC::GetGeometryPartSize() const
{
    // Two bytes for the type code and one for the reference kind. A reference of 40 bytes makes
    // the part 43 bytes plus its header.
    uint32_t size = GetStreamHeaderSize() + 2 + 1;
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    if (reference) {
        size += reference->GetStreamSize();
    }
    return size;
}

uint32_t GeometryC::GetStreamSize() const
{
    return GetGeometryPartSize();
}

int32_t GeometryC::PrepareStreamToSaveGeometryObject(StreamC& stream, bool asNew, uint32_t& storedSize) const
{
    const uint32_t newSize = GetGeometryPartSize();
    storedSize = newSize;
    if (!asNew) {
        unsigned char major = 0;
        unsigned char minor = 0;
        const int32_t result = GetStreamHeaderInfo(stream, major, minor, storedSize);
        if (Failed(result)) {
            return result;
        }
        // The old header stays, with its larger size. With 60 bytes stored and 50 needed, the slot
        // remains 60 and Save steps over the last 10.
        if (newSize <= storedSize) {
            return S_OK;
        }
        // With 50 bytes stored and 60 needed, 10 are inserted and the stream goes back to the
        // header, which is rewritten with 60. storedSize stays at 50, which is how Save notices
        // the growth.
        if (Failed(stream.Insert(newSize - storedSize)) ||
            stream.Seek(-static_cast<int32_t>(GetStreamHeaderSize()), StreamC::eSeekCurrent) == nullptr) {
            return E_FAIL;
        }
    }
    // Major in the high byte, minor in the low one: 1 and 0 give 0x0100.
    const int32_t result = WriteI16(stream, static_cast<int16_t>((kGeometryMajor << 8) | kGeometryMinor));
    if (Failed(result)) {
        return result;
    }
    return WriteU32(stream, newSize);
}

int32_t GeometryC::PrepareStreamToLoadGeometryObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                      uint32_t& storedSize) const
{
    const int32_t result = GetStreamHeaderInfo(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    return major == kGeometryMajor ? S_OK : E_FAIL;
}

int32_t GeometryC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Taken before the header is processed, because the slot size counts from the start of the
    // header.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveGeometryObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = WriteI16(stream, static_cast<int16_t>(GetGeometryType())))) {
        return result;
    }
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    if (!reference) {
        return E_FAIL;
    }
    if (Failed(result = WriteU8(stream, static_cast<uint8_t>(reference->GetType())))) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetGeometryPartSize();
    if (Failed(reference->Save(stream, nestedAsNew, clearChanged))) {
        return E_FAIL;
    }
    if (!asNew && Failed(SkipToSlotEnd(stream, slotStart, storedSize))) {
        return E_FAIL;
    }
    // Reached only after everything above has succeeded, so a failed write never gets to the base
    // class's step.
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t GeometryC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadGeometryObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    int16_t type = 0;
    if (Failed(result = ReadI16(stream, type))) {
        return result;
    }
    // Checked before any member changes, so a stream of another geometry type leaves this object
    // as it was.
    if (type != static_cast<int16_t>(GetGeometryType())) {
        return GMP_E_TYPE_MISMATCH;
    }
    uint8_t kind = 0;
    if (Failed(result = ReadU8(stream, kind))) {
        return result;
    }
    // From here on a failure leaves the geometry without a reference, and the next
    // GetSpatialReference adopts the unknown default.
    m_spatialReference = nullptr;
    // The byte comes from the stream, so its range is checked before it is cast to the enum.
    if (kind > SpatialReferenceC::eProjected) {
        return E_FAIL;
    }
    const RefCountPtrC<SpatialReferenceC> shared =
        GeometryEnvironmentC::GetDefaultSpatialReference(static_cast<SpatialReferenceC::SpatialRefType>(kind));
    if (!shared) {
        return E_FAIL;
    }
    RefCountPtrC<SpatialReferenceC> loaded = CopyOfDefault(*shared);
    if (!loaded || Failed(loaded->Load(stream))) {
        return E_FAIL;
    }
    m_spatialReference = loaded->IsEqual(shared) ? shared : loaded;
    SetDirty(false);
    // Skip what a newer minor version appended to the geometry part.
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
