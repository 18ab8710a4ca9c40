/*
 * Stores and hands out the parts of a coordinate system definition. The public handle translates
 * its arguments into implementation objects, and the implementation setters pass them to one
 * helper that copies them into owned slots, where null empties a slot. Getters go the other way
 * and return the handle belonging to the stored object. Copying a whole definition runs through
 * the same setters, so an absent part stays absent in the copy.
 */
#include "CVT_TransformationSet.h"

#include "API_HandleT.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_GeoidModelImpl.h"
#include "CVT_ImplOf.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_TESSELModelImpl.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationSetImpl.h"

// Generates the handle template's members for this pair in this translation unit. It stands
// outside namespace CVT because an explicit instantiation has to be in a namespace enclosing the
// template.
template class API::HandleT<CVT::TransformationSetC, CVT::TransformationSetImplC>;

namespace CVT {

namespace {

// Replaces the content of a slot with a copy of value, or empties it when value is null. Impl must
// be a complete type here, since it is both copied and destroyed.
template <class Impl>
void storeCopy(std::unique_ptr<Impl>& slot, const Impl* value)
{
    // The copy is finished before the slot changes. Passing the object already in the slot
    // therefore still reads live data, and a copy that throws leaves the old component in place.
    std::unique_ptr<Impl> copy = value != nullptr ? std::make_unique<Impl>(*value) : nullptr;
    slot = std::move(copy);
}

} // namespace

// Defaulted here rather than in the header because the constructor needs to be able to destroy the
// smart pointer members, which requires the complete component types.
TransformationSetImplC::TransformationSetImplC() = default;

// The slots start out empty, so the assignment finds nothing to release and only fills them.
TransformationSetImplC::TransformationSetImplC(const TransformationSetImplC& other) : API::ImplObjectC(other)
{
    *this = other;
}

TransformationSetImplC& TransformationSetImplC::operator=(const TransformationSetImplC& other)
{
    // Without this test, assigning an object to itself would release the components before they
    // could be copied.
    if (this != &other) {
        clearComponents();
        kind = other.kind;
        name = other.name;
        targetDatum = other.targetDatum;
        residualDistributionKind = other.residualDistributionKind;
        // Going through the setters gives this object copies of its own; the two definitions share
        // no component afterwards.
        setReferenceEllipsoid(other.m_ellipsoid.get());
        setGeoidModel(other.m_geoid.get());
        setTESSELModel(other.m_grid.get());
        setProjection(other.m_projection.get());
        setDatumTransformation(other.m_datum.get());
        setProjectedTransformation(other.m_projected.get());
        setLocalTransformation(other.m_local.get());
    }
    return *this;
}

TransformationSetImplC::~TransformationSetImplC()
{
    // Members would otherwise be destroyed in reverse order of declaration, local transformation
    // first. Clearing them here fixes the opposite order.
    clearComponents();
}

void TransformationSetImplC::clearComponents()
{
    // The sequence of these resets is the destruction order promised in the header, so a new
    // component needs a deliberate place in it.
    m_ellipsoid.reset();
    m_geoid.reset();
    m_grid.reset();
    m_projection.reset();
    m_datum.reset();
    m_projected.reset();
    m_local.reset();
}

API::BaseC* TransformationSetImplC::GetApiBase() const
{
    return lazyApiBase<TransformationSetC>();
}

void TransformationSetImplC::setReferenceEllipsoid(const EllipsoidImplC* ellipsoid)
{
    storeCopy(m_ellipsoid, ellipsoid);
}

void TransformationSetImplC::setGeoidModel(const GeoidModelImplC* model)
{
    storeCopy(m_geoid, model);
}

void TransformationSetImplC::setTESSELModel(const TESSELModelImplC* model)
{
    storeCopy(m_grid, model);
}

void TransformationSetImplC::setProjection(const ProjectionImplC* projection)
{
    storeCopy(m_projection, projection);
}

// The datum, projected and local transformations have the same type, so the compiler does not
// notice when two of them are swapped; only the slot tells them apart.
void TransformationSetImplC::setDatumTransformation(const TransformationImplC* transformation)
{
    storeCopy(m_datum, transformation);
}

void TransformationSetImplC::setProjectedTransformation(const TransformationImplC* transformation)
{
    storeCopy(m_projected, transformation);
}

void TransformationSetImplC::setLocalTransformation(const TransformationImplC* transformation)
{
    storeCopy(m_local, transformation);
}

TransformationSetC::TransformationSetC() = default;

TransformationSetC::TransformationSetC(API::ImplObjectC* impl) : HandleT(impl)
{
}

// Relies on the default constructor of the base having supplied an implementation object, because
// GetImpl is used at once. The arguments of equal type are told apart by position alone: datum,
// projected, local.
TransformationSetC::TransformationSetC(KindT kind, const EllipsoidC* ellipsoid, const GeoidModelC* geoid,
                                       const TESSELModelC* grid, const ProjectionC* projection,
                                       const TransformationC* datum, const TransformationC* projected,
                                       const TransformationC* local, const char16_t* name,
                                       GeodeticDatumKindT targetDatum, ResidualDistributionKindT distributionKind)
{
    TransformationSetImplC* impl = GetImpl();
    impl->kind = kind;
    impl->targetDatum = targetDatum;
    impl->residualDistributionKind = distributionKind;
    // The setters copy what they are given, so the caller keeps ownership of its arguments and may
    // release them once the constructor returns.
    impl->setReferenceEllipsoid(implOf(ellipsoid));
    impl->setGeoidModel(implOf(geoid));
    impl->setTESSELModel(implOf(grid));
    impl->setProjection(implOf(projection));
    impl->setDatumTransformation(implOf(datum));
    impl->setProjectedTransformation(implOf(projected));
    impl->setLocalTransformation(implOf(local));
    impl->name.set(name);
}

TransformationSetC::TransformationSetC(const TransformationSetC& other) = default;

TransformationSetC& TransformationSetC::operator=(const TransformationSetC& other) = default;

TransformationSetC::~TransformationSetC() = default;

TransformationSetC::KindT TransformationSetC::GetKind() const
{
    return GetImpl()->kind;
}

// Changes only the tag; the stored components stay as they are, and matching them to the new kind
// is up to the caller.
void TransformationSetC::SetKind(KindT kind)
{
    GetImpl()->kind = kind;
}

const char16_t* TransformationSetC::GetName() const
{
    return GetImpl()->name.get();
}

void TransformationSetC::SetName(const char16_t* name)
{
    GetImpl()->name.set(name);
}

TransformationSetC::GeodeticDatumKindT TransformationSetC::GetTargetDatum() const
{
    return GetImpl()->targetDatum;
}

// Records the datum without converting any stored component to it.
void TransformationSetC::SetTargetDatum(GeodeticDatumKindT datum)
{
    GetImpl()->targetDatum = datum;
}

// Releases the previous ellipsoid, and with it the object that an earlier result of
// GetReferenceEllipsoid refers to.
void TransformationSetC::SetReferenceEllipsoid(const EllipsoidC* ellipsoid)
{
    GetImpl()->setReferenceEllipsoid(implOf(ellipsoid));
}

EllipsoidC* TransformationSetC::GetReferenceEllipsoid() const
{
    // The null test has to come first because GetApiBase is called on the stored object. The cast
    // holds as long as that object reports a handle of its own kind.
    return GetImpl()->referenceEllipsoid() != nullptr
               ? static_cast<EllipsoidC*>(GetImpl()->referenceEllipsoid()->GetApiBase())
               : nullptr;
}

void TransformationSetC::SetGeoidModel(const GeoidModelC* model)
{
    GetImpl()->setGeoidModel(implOf(model));
}

// The handle refers to the stored copy, so a change made through it alters this definition and not
// the model originally passed in.
GeoidModelC* TransformationSetC::GetGeoidModel() const
{
    return GetImpl()->geoidModel() != nullptr ? static_cast<GeoidModelC*>(GetImpl()->geoidModel()->GetApiBase())
                                              : nullptr;
}

void TransformationSetC::SetTESSELModel(const TESSELModelC* model)
{
    GetImpl()->setTESSELModel(implOf(model));
}

TESSELModelC* TransformationSetC::GetTESSELModel() const
{
    return GetImpl()->tesselModel() != nullptr ? static_cast<TESSELModelC*>(GetImpl()->tesselModel()->GetApiBase())
                                               : nullptr;
}

void TransformationSetC::SetProjection(const ProjectionC* projection)
{
    GetImpl()->setProjection(implOf(projection));
}

ProjectionC* TransformationSetC::GetProjection() const
{
    return GetImpl()->projection() != nullptr ? static_cast<ProjectionC*>(GetImpl()->projection()->GetApiBase())
                                              : nullptr;
}

// The argument is only read, although the parameter is not const; later changes to the caller's
// transformation have no effect here.
void TransformationSetC::SetDatumTransformation(TransformationC* transformation)
{
    GetImpl()->setDatumTransformation(implOf(transformation));
}

TransformationC* TransformationSetC::GetDatumTransformation() const
{
    // Fetching the pointer once keeps the null test and the use on the same object.
    TransformationImplC* t = GetImpl()->datumTransformation();
    return t != nullptr ? static_cast<TransformationC*>(t->GetApiBase()) : nullptr;
}

void TransformationSetC::SetProjectedTransformation(TransformationC* transformation)
{
    GetImpl()->setProjectedTransformation(implOf(transformation));
}

TransformationC* TransformationSetC::GetProjectedTransformation() const
{
    TransformationImplC* t = GetImpl()->projectedTransformation();
    return t != nullptr ? static_cast<TransformationC*>(t->GetApiBase()) : nullptr;
}

void TransformationSetC::SetLocalTransformation(TransformationC* transformation)
{
    GetImpl()->setLocalTransformation(implOf(transformation));
}

TransformationC* TransformationSetC::GetLocalTransformation() const
{
    TransformationImplC* t = GetImpl()->localTransformation();
    return t != nullptr ? static_cast<TransformationC*>(t->GetApiBase()) : nullptr;
}

TransformationSetC::ResidualDistributionKindT TransformationSetC::GetResidualDistributionKind() const
{
    return GetImpl()->residualDistributionKind;
}

// Stores the choice and computes nothing; residuals that exist elsewhere are not updated.
void TransformationSetC::SetResidualDistributionKind(ResidualDistributionKindT kind)
{
    GetImpl()->residualDistributionKind = kind;
}

} // namespace CVT
