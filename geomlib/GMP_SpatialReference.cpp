/*
 * Describes a coordinate system by three kind codes plus owned copies of conversion objects, and
 * stores the codes in a stream. The base class holds the codes and the ellipsoid, while the
 * concrete classes decide through virtual checks which codes their setters accept. Saving a
 * concrete object writes its own header, then the base part with a second header and one byte per
 * code; loading follows the same path. Ellipsoid, projection and models are not written, so a load
 * leaves them as they were. Replacing one of those objects draws a new revision number, by which
 * users can notice the change.
 */
#include "GMP_SpatialReference.h"

#include "GMP_ProjectionHelper.h"
#include "GMP_Revision.h"
#include "GMP_StreamIO.h"

#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_TESSELModel.h"

namespace GMP {

namespace {

// Semi-major axis in metres and flattening, 1/298.257223563, of the WGS84 ellipsoid.
constexpr double kWgs84SemiMajorAxis = 6378137.0;
constexpr double kWgs84Flattening = 0.0033528106647474805;

// The conversion-library objects are owned copies: assigned into an existing
// copy, created when missing, dropped for null.
template <class T>
void CopyOwned(std::unique_ptr<T>& target, const T* source)
{
    if (source == nullptr) {
        target.reset();
    } else if (target) {
        *target = *source;
    } else {
        // A deep copy, so the caller keeps its own object and may destroy it after the call.
        target = std::make_unique<T>(*source);
    }
}

using Crs = SDI::CoordinateReferenceSystemC;

} // namespace

// The kinds are taken unchecked: the validity checks are pure virtual at this level and cannot be
// called while the base is being built.
SpatialReferenceC::SpatialReferenceC(CoordSystemKindT system, GeodeticDatumKindT datum, HeightKindT height)
    : m_revision(NewRevision()), m_crs(system, datum, height)
{
}

// The counted and persistent bases are built fresh instead of copied, so the new object does not
// inherit the holders of the source. The kinds given here are placeholders that the assignment
// overwrites.
SpatialReferenceC::SpatialReferenceC(const SpatialReferenceC& other)
    : RefCountC(), PersistStreamC(), m_revision(NewRevision()),
      m_crs(CoordSystemKindT(0), GeodeticDatumKindT(1), HeightKindT(0))
{
    *this = other;
}

// Copies the kinds and the ellipsoid but not the reference count, which belongs to the holders of
// this object. The revision is renewed, not copied, so that two objects do not share one number.
SpatialReferenceC& SpatialReferenceC::operator=(const SpatialReferenceC& other)
{
    if (this != &other) {
        m_crs = other.m_crs;
        CopyOwned(m_ellipsoid, other.m_ellipsoid.get());
        RenewRevision();
    }
    return *this;
}

// Defined here because the header only forward-declares the conversion classes, and unique_ptr
// needs the complete type to delete its object.
SpatialReferenceC::~SpatialReferenceC() = default;

// Called after a change to the ellipsoid, projection or a model. The kind setters and Load do not
// call it.
void SpatialReferenceC::RenewRevision()
{
    m_revision = NewRevision();
}

// An empty pointer equals nothing. The values come through virtual getters, so an unknown
// reference takes part with a null ellipsoid.
bool SpatialReferenceC::IsEqual(const RefCountPtrC<SpatialReferenceC>& other) const
{
    if (!other) {
        return false;
    }
    return GetType() == other->GetType() && GetSystemKind() == other->GetSystemKind() &&
           GetDatumKind() == other->GetDatumKind() && GetHeightKind() == other->GetHeightKind() &&
           ProjectionHelperC::IsDatumEqual(GetReferenceEllipsoid(), other->GetReferenceEllipsoid());
}

int32_t SpatialReferenceC::SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs)
{
    m_crs = crs;
    return S_OK;
}

SDI::CoordinateReferenceSystemC SpatialReferenceC::GetCoordinateReferenceSystem() const
{
    return m_crs;
}

SpatialReferenceC::CoordSystemKindT SpatialReferenceC::GetSystemKind() const
{
    return m_crs.GetSystemKind();
}

// Asks the concrete class whether it allows the kind; a refused one leaves the old value in place.
// A geographic reference, for example, refuses 3, and a projected one refuses 2. Each setter
// checks its own kind alone, not the combination of the three.
int32_t SpatialReferenceC::SetSystemKind(CoordSystemKindT kind)
{
    if (!IsSystemKindValid(kind)) {
        return E_INVALIDARG;
    }
    m_crs.SetSystemKind(kind);
    return S_OK;
}

SpatialReferenceC::GeodeticDatumKindT SpatialReferenceC::GetDatumKind() const
{
    return m_crs.GetDatumKind();
}

// Checked like the system kind: 0 passes for a geographic reference and is refused by a projected
// one.
int32_t SpatialReferenceC::SetDatumKind(GeodeticDatumKindT kind)
{
    if (!IsDatumKindValid(kind)) {
        return E_INVALIDARG;
    }
    m_crs.SetDatumKind(kind);
    return S_OK;
}

SpatialReferenceC::HeightKindT SpatialReferenceC::GetHeightKind() const
{
    return m_crs.GetHeightKind();
}

// A geographic reference takes height kind 1 and nothing else, a projected one 1 or 2.
int32_t SpatialReferenceC::SetHeightKind(HeightKindT kind)
{
    if (!IsHeightKindValid(kind)) {
        return E_INVALIDARG;
    }
    m_crs.SetHeightKind(kind);
    return S_OK;
}

// The revision is renewed even when the new ellipsoid has the same values as the old one.
int32_t SpatialReferenceC::SetReferenceEllipsoid(const CVT::EllipsoidC* ellipsoid)
{
    CopyOwned(m_ellipsoid, ellipsoid);
    RenewRevision();
    return S_OK;
}

const CVT::EllipsoidC* SpatialReferenceC::GetReferenceEllipsoid() const
{
    return m_ellipsoid.get();
}

// The answer depends on the concrete class: the kinds (3, 1, 2) pass for a projected reference and
// fail for a geographic one, whose system kind must be 1 or 2.
bool SpatialReferenceC::IsCoordinateSystemValid(const SDI::CoordinateReferenceSystemC& crs) const
{
    return IsSystemKindValid(crs.GetSystemKind()) && IsDatumKindValid(crs.GetDatumKind()) &&
           IsHeightKindValid(crs.GetHeightKind());
}

void SpatialReferenceC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

// Three bytes follow the header, one for each kind. The concrete classes add one more header,
// which makes two headers and 3 bytes.
uint32_t SpatialReferenceC::GetStreamSize() const
{
    return GetStreamHeaderSize() + 3;
}

int32_t SpatialReferenceC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // The nested header carries the size of the whole concrete object, as
    // PrepareStreamToSaveObject asks the object's own GetStreamSize.
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // Load reads the bytes back in this order: system, datum, height. Changing the order or the
    // count breaks stored records and must be matched in GetStreamSize.
    const uint8_t kinds[3] = {static_cast<uint8_t>(GetSystemKind()), static_cast<uint8_t>(GetDatumKind()),
                              static_cast<uint8_t>(GetHeightKind())};
    for (uint8_t kind : kinds) {
        result = WriteU8(stream, kind);
        if (Failed(result)) {
            return result;
        }
    }
    if (!asNew && Failed(result = AdjustStreamPointer(stream, storedSize))) {
        return result;
    }
    // Comes last, so clearChanged is handed on only after the bytes have been written.
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t SpatialReferenceC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    // Read kinds are stored without validation: the record is trusted as written.
    uint8_t kind = 0;
    if (Failed(result = ReadU8(stream, kind))) {
        return result;
    }
    // Each kind is set as soon as it is read. If the second read fails, the new system kind stays
    // beside the old datum and height kinds.
    m_crs.SetSystemKind(CoordSystemKindT(kind));
    if (Failed(result = ReadU8(stream, kind))) {
        return result;
    }
    m_crs.SetDatumKind(GeodeticDatumKindT(kind));
    if (Failed(result = ReadU8(stream, kind))) {
        return result;
    }
    m_crs.SetHeightKind(HeightKindT(kind));
    SetDirty(false);
    return AdjustStreamPointer(stream, storedSize);
}

// Writes the outer header of the concrete class and then the base part inside it. The layout is
// outer header, nested header, three kind bytes.
int32_t SpatialReferenceC::SaveConcrete(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    // The class name is required: a plain Save would be dispatched to the concrete class, which
    // calls this method again without end.
    result = SpatialReferenceC::Save(stream, nestedAsNew, clearChanged);
    if (Failed(result)) {
        return result;
    }
    // Tests asNew and not nestedAsNew, because the outer slot is still an existing one even when
    // its nested part was written as new.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, storedSize))) {
        return result;
    }
    return S_OK;
}

// Mirror of SaveConcrete: the outer header is consumed first, then the base Load takes the nested
// header and the kinds. The qualified call avoids the same endless recursion.
int32_t SpatialReferenceC::LoadConcrete(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    result = SpatialReferenceC::Load(stream);
    if (Failed(result)) {
        return result;
    }
    SetDirty(false);
    return AdjustStreamPointer(stream, storedSize);
}

// Geographic ----------------------------------------------------------------

GeographicCoordinateSystemC::GeographicCoordinateSystemC()
    : SpatialReferenceC(CoordSystemKindT(2), GeodeticDatumKindT(0), HeightKindT(1))
{
    // A local object is enough, as the setter stores its own copy.
    const CVT::EllipsoidC wgs84(nullptr, kWgs84SemiMajorAxis, kWgs84Flattening);
    (void)SetReferenceEllipsoid(&wgs84);  // a geographic reference takes any ellipsoid
}

// The kinds passed here are placeholders, and system kind 0 would not even be valid for this
// class; the assignment replaces them at once and copies the ellipsoid.
GeographicCoordinateSystemC::GeographicCoordinateSystemC(const GeographicCoordinateSystemC& other)
    : SpatialReferenceC(CoordSystemKindT(0), GeodeticDatumKindT(1), HeightKindT(0))
{
    *this = other;
}

uint32_t GeographicCoordinateSystemC::GetStreamSize() const
{
    return GetStreamHeaderSize() + SpatialReferenceC::GetStreamSize();
}

int32_t GeographicCoordinateSystemC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    return SaveConcrete(stream, asNew, clearChanged);
}

int32_t GeographicCoordinateSystemC::Load(StreamC& stream)
{
    return LoadConcrete(stream);
}

// These three checks guard the single setters. Load and SetCoordinateReferenceSystem store kinds
// without asking them.
bool GeographicCoordinateSystemC::IsSystemKindValid(CoordSystemKindT kind) const
{
    return kind == 1 || kind == 2;
}

bool GeographicCoordinateSystemC::IsDatumKindValid(GeodeticDatumKindT kind) const
{
    return kind == 0 || kind == 1;
}

bool GeographicCoordinateSystemC::IsHeightKindValid(HeightKindT kind) const
{
    return kind == 1;
}

// Projected -----------------------------------------------------------------

ProjectedCoordinateSystemC::ProjectedCoordinateSystemC()
    : SpatialReferenceC(CoordSystemKindT(3), GeodeticDatumKindT(1), HeightKindT(2))
{
}

ProjectedCoordinateSystemC::ProjectedCoordinateSystemC(const ProjectedCoordinateSystemC& other)
    : SpatialReferenceC(CoordSystemKindT(0), GeodeticDatumKindT(1), HeightKindT(0))
{
    *this = other;
}

// Written by hand because the unique_ptr members cannot be copied by default; each conversion
// object is duplicated, and one missing in the source is dropped here too.
ProjectedCoordinateSystemC& ProjectedCoordinateSystemC::operator=(const ProjectedCoordinateSystemC& other)
{
    if (this != &other) {
        SpatialReferenceC::operator=(other);
        CopyOwned(m_projection, other.m_projection.get());
        CopyOwned(m_geoidModel, other.m_geoidModel.get());
        CopyOwned(m_tesselModel, other.m_tesselModel.get());
        // The base assignment has already renewed the revision, but before the projection and the
        // models were replaced; this number stands for the finished state.
        RenewRevision();
    }
    return *this;
}

ProjectedCoordinateSystemC::~ProjectedCoordinateSystemC() = default;

// The cast gives null for an empty pointer or another class, which ends the comparison. The geoid
// and TESSEL models are not compared.
bool ProjectedCoordinateSystemC::IsEqual(const RefCountPtrC<SpatialReferenceC>& other) const
{
    const auto* projected = dynamic_cast<const ProjectedCoordinateSystemC*>(other.Get());
    return projected != nullptr && SpatialReferenceC::IsEqual(other) &&
           ProjectionHelperC::IsProjectionEqual(GetProjection(), projected->GetProjection());
}

int32_t ProjectedCoordinateSystemC::SetProjection(const CVT::ProjectionC* projection)
{
    CopyOwned(m_projection, projection);
    RenewRevision();
    return S_OK;
}

const CVT::ProjectionC* ProjectedCoordinateSystemC::GetProjection() const
{
    return m_projection.get();
}

// Null removes the model, and the revision changes in that case as well.
int32_t ProjectedCoordinateSystemC::SetGeoidModel(const CVT::GeoidModelC* model)
{
    CopyOwned(m_geoidModel, model);
    RenewRevision();
    return S_OK;
}

const CVT::GeoidModelC* ProjectedCoordinateSystemC::GetGeoidModel() const
{
    return m_geoidModel.get();
}

int32_t ProjectedCoordinateSystemC::SetTESSELModel(const CVT::TESSELModelC* model)
{
    CopyOwned(m_tesselModel, model);
    RenewRevision();
    return S_OK;
}

const CVT::TESSELModelC* ProjectedCoordinateSystemC::GetTESSELModel() const
{
    return m_tesselModel.get();
}

uint32_t ProjectedCoordinateSystemC::GetStreamSize() const
{
    return GetStreamHeaderSize() + SpatialReferenceC::GetStreamSize();
}

int32_t ProjectedCoordinateSystemC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    return SaveConcrete(stream, asNew, clearChanged);
}

int32_t ProjectedCoordinateSystemC::Load(StreamC& stream)
{
    return LoadConcrete(stream);
}

// Shares no system kind with a geographic reference, which takes 1 and 2.
bool ProjectedCoordinateSystemC::IsSystemKindValid(CoordSystemKindT kind) const
{
    return kind == 3 || kind == 4;
}

bool ProjectedCoordinateSystemC::IsDatumKindValid(GeodeticDatumKindT kind) const
{
    return kind == 1 || kind == 2;
}

bool ProjectedCoordinateSystemC::IsHeightKindValid(HeightKindT kind) const
{
    return kind == 1 || kind == 2;
}

// Unknown -------------------------------------------------------------------

UnknownCoordinateSystemC::UnknownCoordinateSystemC(CoordSystemKindT kind)
    : SpatialReferenceC(kind, GeodeticDatumKindT(kind == 3 ? 1 : 0), HeightKindT(kind == 3 ? 2 : 1))
{
}

UnknownCoordinateSystemC::UnknownCoordinateSystemC(const UnknownCoordinateSystemC& other)
    : SpatialReferenceC(CoordSystemKindT(0), GeodeticDatumKindT(1), HeightKindT(0))
{
    *this = other;
}

// Refuses null as well, so callers must be ready for a failure even when they only want to remove
// an ellipsoid.
int32_t UnknownCoordinateSystemC::SetReferenceEllipsoid(const CVT::EllipsoidC*)
{
    return E_FAIL;
}

// Comparing two unknown references therefore hands two null ellipsoids to IsDatumEqual.
const CVT::EllipsoidC* UnknownCoordinateSystemC::GetReferenceEllipsoid() const
{
    return nullptr;
}

uint32_t UnknownCoordinateSystemC::GetStreamSize() const
{
    return GetStreamHeaderSize() + SpatialReferenceC::GetStreamSize();
}

int32_t UnknownCoordinateSystemC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    return SaveConcrete(stream, asNew, clearChanged);
}

int32_t UnknownCoordinateSystemC::Load(StreamC& stream)
{
    return LoadConcrete(stream);
}

// The widest range of the three classes: 0 to 4 covers the kinds of geographic and projected
// references and also 0.
bool UnknownCoordinateSystemC::IsSystemKindValid(CoordSystemKindT kind) const
{
    return kind >= 0 && kind <= 4;
}

bool UnknownCoordinateSystemC::IsDatumKindValid(GeodeticDatumKindT kind) const
{
    return kind >= 0 && kind <= 2;
}

bool UnknownCoordinateSystemC::IsHeightKindValid(HeightKindT kind) const
{
    return kind >= 0 && kind <= 2;
}

} // namespace GMP
