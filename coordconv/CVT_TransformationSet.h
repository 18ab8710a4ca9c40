#pragma once
// Coordinate system definition: a named bundle of everything the conversion
// chain between WGS84 and local coordinates needs. It owns deep copies of its
// components; every copy of a definition copies them again.

#include "API_Base.h"
#include "CVT_ResidualDistribution.h"
#include "SDI_Position.h"

#include <cstdint>

namespace CVT {

class TransformationSetImplC;
class EllipsoidC;
class GeoidModelC;
class TESSELModelC;
class ProjectionC;
class TransformationC;

class TransformationSetC : public API::HandleT<TransformationSetC, TransformationSetImplC> {
public:
    // How the system was determined; selects which transformation's pairs
    // feed the residual distribution and the collocation.
    enum KindT : int32_t {};
    using ResidualDistributionKindT = CVT::ResidualDistributionKindT;
    using GeodeticDatumKindT = SDI::CoordinateReferenceSystemC::GeodeticDatumKindT;

    // Kind 0, empty name, target datum 1, distribution kind 0, no components.
    TransformationSetC();
    explicit TransformationSetC(API::ImplObjectC* impl);
    // Null components stay absent; the others are copied.
    TransformationSetC(KindT kind, const EllipsoidC* ellipsoid, const GeoidModelC* geoid, const TESSELModelC* grid,
                       const ProjectionC* projection, const TransformationC* datum, const TransformationC* projected,
                       const TransformationC* local, const char16_t* name, GeodeticDatumKindT targetDatum,
                       ResidualDistributionKindT distributionKind);
    TransformationSetC(const TransformationSetC& other);
    TransformationSetC& operator=(const TransformationSetC& other);
    ~TransformationSetC() override;

    KindT GetKind() const;
    void SetKind(KindT kind);
    // At most 32 characters are kept.
    const char16_t* GetName() const;
    void SetName(const char16_t* name);
    GeodeticDatumKindT GetTargetDatum() const;
    void SetTargetDatum(GeodeticDatumKindT datum);

    // Setters store a copy (null removes the component); getters return the
    // stored copy's own handle, valid until it is replaced, or null.
    void SetReferenceEllipsoid(const EllipsoidC* ellipsoid);
    EllipsoidC* GetReferenceEllipsoid() const;
    void SetGeoidModel(const GeoidModelC* model);
    GeoidModelC* GetGeoidModel() const;
    void SetTESSELModel(const TESSELModelC* model);
    TESSELModelC* GetTESSELModel() const;
    void SetProjection(const ProjectionC* projection);
    ProjectionC* GetProjection() const;
    void SetDatumTransformation(TransformationC* transformation);
    TransformationC* GetDatumTransformation() const;
    void SetProjectedTransformation(TransformationC* transformation);
    TransformationC* GetProjectedTransformation() const;
    void SetLocalTransformation(TransformationC* transformation);
    TransformationC* GetLocalTransformation() const;

    ResidualDistributionKindT GetResidualDistributionKind() const;
    void SetResidualDistributionKind(ResidualDistributionKindT kind);
};

} // namespace CVT
