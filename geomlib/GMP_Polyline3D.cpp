/*
 * Couples an inherited horizontal polyline with a separately owned vertical one. Copying,
 * emptying, moving, saving and loading handle both, while projection and rotation pass to the
 * horizontal part alone. Save and Load take the parts in the same order, horizontal before
 * vertical, so a change to one needs the same change in the other.
 */
#include "GMP_Polyline3D.h"

#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"

namespace GMP {

Polyline3DC::Polyline3DC() : m_vertical(new Polyline2DC()) {}

// The vertical polyline must exist before the assignment, which writes through m_vertical.
Polyline3DC::Polyline3DC(const Polyline3DC& other) : Polyline2DC(other), m_vertical(new Polyline2DC())
{
    *this = other;
}

Polyline3DC& Polyline3DC::operator=(const Polyline3DC& other)
{
    if (this != &other) {
        PersistStreamC::SetDirty(true);
        Polyline2DC::operator=(other);
        *m_vertical = *other.m_vertical;
    }
    return *this;
}

Polyline3DC::~Polyline3DC()
{
    delete m_vertical;
}

// Ownership stays here; assignment copies into the same object, so the pointer holds until
// destruction.
Polyline2DC* Polyline3DC::GetVerticalAlignment() const
{
    return m_vertical;
}

bool Polyline3DC::IsEmpty() const
{
    return Polyline2DC::IsEmpty() && m_vertical->IsEmpty();
}

void Polyline3DC::SetEmpty()
{
    Polyline2DC::SetEmpty();
    PersistStreamC::SetDirty(false);
    m_vertical->SetEmpty();
}

bool Polyline3DC::IsDirty() const
{
    // Edits made through GetVerticalAlignment set no flag here, so the vertical part is asked too.
    return Polyline2DC::IsDirty() || m_vertical->IsDirty();
}

void Polyline3DC::SetDirty(bool dirty)
{
    Polyline2DC::SetDirty(dirty);
}

int32_t Polyline3DC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    return Polyline2DC::Project(target, set);
}

int32_t Polyline3DC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    return Polyline2DC::Rotate(rotation, centre);
}

int32_t Polyline3DC::Move(const TranslationC& translation)
{
    const int32_t result = Polyline2DC::Move(translation);
    // Any result but S_OK, even a success code, leaves the heights unmoved.
    if (result != S_OK) {
        return result;
    }
    // Height is the vertical plane's Y: a shift of (10, 20, 5) becomes (0, 5, 0), keeping stations
    // unchanged.
    return m_vertical->Move(TranslationC(0.0, translation.GetZTranslation(), 0.0));
}

uint32_t Polyline3DC::GetStreamSize() const
{
    return 2 * GetPolyStreamSize() + m_vertical->GetStreamSize();
}

int32_t Polyline3DC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t slot = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, slot);
    // The first failure ends the chain, leaving earlier parts already written.
    if (Failed(result) || Failed(result = GeometryC::Save(stream, asNew, clearChanged)) ||
        Failed(result = Polyline2DC::Save(stream, asNew, clearChanged)) ||
        Failed(result = m_vertical->Save(stream, asNew, clearChanged))) {
        return result;
    }
    if (!asNew && Failed(result = AdjustStreamPointer(stream, slot))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t Polyline3DC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToLoadPolyObject(stream, major, minor, slot);
    // If the vertical part fails, the horizontal one has already been loaded.
    if (Failed(result) || Failed(result = GeometryC::Load(stream)) || Failed(result = Polyline2DC::Load(stream)) ||
        Failed(result = m_vertical->Load(stream))) {
        return result;
    }
    PersistStreamC::SetDirty(false);
    return AdjustStreamPointer(stream, slot);
}

} // namespace GMP
