#pragma once
// A coordinate system definition of the conversion library together with
// the source and target spatial references it converts between.

#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <memory>

namespace CVT {
class TransformationC;
class TransformationSetC;
} // namespace CVT

namespace GMP {

class SpatialReferenceC;

class GeoTransformationSetC {
public:
    // Empty definition; from WGS84 geographic, no target.
    GeoTransformationSetC();
    explicit GeoTransformationSetC(const CVT::TransformationSetC& definition);
    // The definition is copied; the two references are shared.
    GeoTransformationSetC(const GeoTransformationSetC& other);
    GeoTransformationSetC& operator=(const GeoTransformationSetC& other);
    virtual ~GeoTransformationSetC();

    // Takes the definition; its ellipsoid, projection and models move into
    // the target reference.
    [[nodiscard]] int32_t SetTransformationSet(const CVT::TransformationSetC& definition);
    const CVT::TransformationSetC& GetTransformationSet() const;
    // Changes whenever the contained definition changes, and differs
    // between objects.
    uint64_t GetRevision() const { return m_revision; }

    [[nodiscard]] int32_t SetFromSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    [[nodiscard]] int32_t SetToSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    RefCountPtrC<SpatialReferenceC> GetFromSpatialReference() const;
    RefCountPtrC<SpatialReferenceC> GetToSpatialReference() const;

    // Forwarded to the contained definition.
    void SetKind(int32_t kind);
    int32_t GetKind() const;
    void SetName(const char16_t* name);
    const char16_t* GetName() const;
    void SetResidualDistributionKind(int32_t kind);
    int32_t GetResidualDistributionKind() const;
    void SetDatumTransformation(CVT::TransformationC* transformation);
    const CVT::TransformationC* GetDatumTransformation() const;
    void SetProjectedTransformation(CVT::TransformationC* transformation);
    const CVT::TransformationC* GetProjectedTransformation() const;
    void SetLocalTransformation(CVT::TransformationC* transformation);
    const CVT::TransformationC* GetLocalTransformation() const;

private:
    uint64_t m_revision;
    std::unique_ptr<CVT::TransformationSetC> m_definition;
    RefCountPtrC<SpatialReferenceC> m_from;
    RefCountPtrC<SpatialReferenceC> m_to;
};

} // namespace GMP
