/*
 * Pairs a conversion definition with a source and a target spatial reference, and numbers the
 * states of the definition. SetTransformationSet is the main path: it copies a definition, clears
 * the ellipsoid, projection and models from the copy, and builds a geographic, projected or
 * unknown target from the originals. The setters that forward to the definition take a new
 * revision afterwards, so a changed definition shows by its number. The two reference setters
 * leave the revision alone.
 */
#include "GMP_GeoTransformationSet.h"

#include "GMP_Result.h"
#include "GMP_Revision.h"
#include "GMP_SpatialReference.h"

#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_TESSELModel.h"
#include "CVT_TransformationSet.h"

#include <algorithm>
#include <initializer_list>

namespace GMP {

namespace {
// The first failed result among `results`, else S_OK.
int32_t FirstFailure(std::initializer_list<int32_t> results)
{
    // The list is built before the search, so all calls listed by a caller have already run, in
    // order, even when an early one failed. For example {S_OK, E_FAIL, S_OK} gives E_FAIL.
    const auto failed = std::find_if(results.begin(), results.end(), Failed);
    return failed != results.end() ? *failed : S_OK;
}
} // namespace

GeoTransformationSetC::GeoTransformationSetC()
    : m_revision(NewRevision()), m_definition(std::make_unique<CVT::TransformationSetC>()),
      m_from(new GeographicCoordinateSystemC())
{
}

// Delegates first because SetTransformationSet writes through m_definition, which must already
// exist.
GeoTransformationSetC::GeoTransformationSetC(const CVT::TransformationSetC& definition) : GeoTransformationSetC()
{
    (void)SetTransformationSet(definition);  // refused by none: new references take every part
}

// Takes a revision of its own instead of the other's, since the number must differ between objects
// even when their definitions are equal.
GeoTransformationSetC::GeoTransformationSetC(const GeoTransformationSetC& other)
    : m_revision(NewRevision()), m_definition(std::make_unique<CVT::TransformationSetC>(*other.m_definition)),
      m_from(other.m_from),
      m_to(other.m_to)
{
}

GeoTransformationSetC& GeoTransformationSetC::operator=(const GeoTransformationSetC& other)
{
    // The definition is overwritten in place, so the object GetTransformationSet refers to stays
    // the same one, with new contents.
    if (this != &other) {
        *m_definition = *other.m_definition;
        m_revision = NewRevision();
        m_from = other.m_from;
        m_to = other.m_to;
    }
    return *this;
}

GeoTransformationSetC::~GeoTransformationSetC() = default;

int32_t GeoTransformationSetC::SetTransformationSet(const CVT::TransformationSetC& definition)
{
    *m_definition = definition;
    m_revision = NewRevision();
    // These parts are described by the target reference from here on, so the stored definition
    // must not carry them as well.
    m_definition->SetReferenceEllipsoid(nullptr);
    m_definition->SetProjection(nullptr);
    m_definition->SetGeoidModel(nullptr);
    m_definition->SetTESSELModel(nullptr);
    m_from = new GeographicCoordinateSystemC();

    // Read from the argument, because the stored copy has just been cleared of them.
    const CVT::EllipsoidC* ellipsoid = definition.GetReferenceEllipsoid();
    const CVT::ProjectionC* projection = definition.GetProjection();
    const CVT::GeoidModelC* geoid = definition.GetGeoidModel();
    RefCountPtrC<SpatialReferenceC> target;
    int32_t result = S_OK;
    // An ellipsoid alone means geographic, and an ellipsoid with a projection means projected,
    // with or without a geoid model. Everything else becomes unknown, for instance a missing
    // ellipsoid, or an ellipsoid with a geoid model but no projection.
    if (ellipsoid != nullptr && projection == nullptr && geoid == nullptr) {
        target = new GeographicCoordinateSystemC();
        result = target->SetReferenceEllipsoid(ellipsoid);
    } else if (ellipsoid != nullptr && projection != nullptr) {
        RefCountPtrC<ProjectedCoordinateSystemC> projected = new ProjectedCoordinateSystemC();
        result = FirstFailure({projected->SetReferenceEllipsoid(ellipsoid), projected->SetProjection(projection),
                               projected->SetGeoidModel(geoid), projected->SetTESSELModel(definition.GetTESSELModel())});
        target = projected.Get();
    } else {
        target = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
    }
    // On failure m_to keeps its earlier target, while the definition, the revision and m_from have
    // already been replaced.
    if (Failed(result)) {
        return result;
    }
    return SetToSpatialReference(target);
}

const CVT::TransformationSetC& GeoTransformationSetC::GetTransformationSet() const
{
    return *m_definition;
}

int32_t GeoTransformationSetC::SetFromSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // Accepts null and does not touch the revision, so whoever caches by revision has to compare
    // the references separately.
    m_from = reference;
    return S_OK;
}

int32_t GeoTransformationSetC::SetToSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    m_to = reference;
    return S_OK;
}

RefCountPtrC<SpatialReferenceC> GeoTransformationSetC::GetFromSpatialReference() const
{
    return m_from;
}

RefCountPtrC<SpatialReferenceC> GeoTransformationSetC::GetToSpatialReference() const
{
    return m_to;
}

void GeoTransformationSetC::SetKind(int32_t kind)
{
    m_definition->SetKind(CVT::TransformationSetC::KindT(kind));
    // Renewed even when the value set equals the old one: a new number means a possible change, an
    // equal number means none made through this class.
    m_revision = NewRevision();
}

int32_t GeoTransformationSetC::GetKind() const
{
    return m_definition->GetKind();
}

void GeoTransformationSetC::SetName(const char16_t* name)
{
    m_definition->SetName(name);
    m_revision = NewRevision();
}

const char16_t* GeoTransformationSetC::GetName() const
{
    return m_definition->GetName();
}

void GeoTransformationSetC::SetResidualDistributionKind(int32_t kind)
{
    m_definition->SetResidualDistributionKind(CVT::TransformationSetC::ResidualDistributionKindT(kind));
    m_revision = NewRevision();
}

int32_t GeoTransformationSetC::GetResidualDistributionKind() const
{
    return static_cast<int32_t>(m_definition->GetResidualDistributionKind());
}

void GeoTransformationSetC::SetDatumTransformation(CVT::TransformationC* transformation)
{
    m_definition->SetDatumTransformation(transformation);
    m_revision = NewRevision();
}

const CVT::TransformationC* GeoTransformationSetC::GetDatumTransformation() const
{
    return m_definition->GetDatumTransformation();
}

void GeoTransformationSetC::SetProjectedTransformation(CVT::TransformationC* transformation)
{
    m_definition->SetProjectedTransformation(transformation);
    m_revision = NewRevision();
}

const CVT::TransformationC* GeoTransformationSetC::GetProjectedTransformation() const
{
    return m_definition->GetProjectedTransformation();
}

void GeoTransformationSetC::SetLocalTransformation(CVT::TransformationC* transformation)
{
    m_definition->SetLocalTransformation(transformation);
    m_revision = NewRevision();
}

const CVT::TransformationC* GeoTransformationSetC::GetLocalTransformation() const
{
    return m_definition->GetLocalTransformation();
}

} // namespace GMP
