/*
 * Keeps the data of a coordinate system definition: plain public values for the tags and the name,
 * and private owned slots for the optional components. Writing a component goes through a setter
 * that copies, and reading returns a bare pointer that is null for an empty slot. Assignment and
 * destruction use one common clearing routine, so the order of release is the same in both.
 */
#pragma once
// Implementation object of CVT::TransformationSetC. The converter and the
// determination set-ups use the setters on implementation objects.

#include "CVT_Name.h"
#include "CVT_TransformationSet.h"

#include <memory>

namespace CVT {

// Forward declarations suffice because the constructors, the assignment and the destructor are
// defined in the source file, where the component types are complete.
class EllipsoidImplC;
class GeoidModelImplC;
class TESSELModelImplC;
class ProjectionImplC;
class TransformationImplC;

class TransformationSetImplC : public API::ImplObjectC {
public:
    TransformationSetImplC();
    TransformationSetImplC(const TransformationSetImplC& other);
    TransformationSetImplC& operator=(const TransformationSetImplC& other);
    ~TransformationSetImplC() override;

    API::BaseC* GetApiBase() const override;

    // Each stores a copy; null removes the component.
    void setReferenceEllipsoid(const EllipsoidImplC* ellipsoid);
    void setGeoidModel(const GeoidModelImplC* model);
    void setTESSELModel(const TESSELModelImplC* model);
    void setProjection(const ProjectionImplC* projection);
    void setDatumTransformation(const TransformationImplC* transformation);
    void setProjectedTransformation(const TransformationImplC* transformation);
    void setLocalTransformation(const TransformationImplC* transformation);

    // These accessors lend the stored object without giving up ownership. A pointer obtained here
    // dangles once the matching setter runs, the definition is assigned to, or it is destroyed.
    EllipsoidImplC* referenceEllipsoid() const { return m_ellipsoid.get(); }
    GeoidModelImplC* geoidModel() const { return m_geoid.get(); }
    TESSELModelImplC* tesselModel() const { return m_grid.get(); }
    ProjectionImplC* projection() const { return m_projection.get(); }
    TransformationImplC* datumTransformation() const { return m_datum.get(); }
    TransformationImplC* projectedTransformation() const { return m_projected.get(); }
    TransformationImplC* localTransformation() const { return m_local.get(); }

    // Public because setting it has no side effect on the components. A new field of this sort
    // must be added to the assignment operator, which copies field by field.
    TransformationSetC::KindT kind{0};
    NameC name;
    TransformationSetC::GeodeticDatumKindT targetDatum{1};
    ResidualDistributionKindT residualDistributionKind = ResDistNone;

private:
    // Destroyed in the order ellipsoid, geoid, grid model, projection, datum,
    // projected and local transformation.
    void clearComponents();

    // Declaration order does not decide the release order here, because clearComponents empties
    // the slots before the members are destroyed.
    std::unique_ptr<EllipsoidImplC> m_ellipsoid;
    std::unique_ptr<GeoidModelImplC> m_geoid;
    std::unique_ptr<TESSELModelImplC> m_grid;
    std::unique_ptr<ProjectionImplC> m_projection;
    std::unique_ptr<TransformationImplC> m_datum;
    std::unique_ptr<TransformationImplC> m_projected;
    std::unique_ptr<TransformationImplC> m_local;
};

} // namespace CVT
