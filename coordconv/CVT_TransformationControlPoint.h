#pragma once
// One control point: the coordinates of a point in one reference system,
// their quality and the point's identifier.

#include "API_Base.h"
#include "SDI_Position.h"

namespace CVT {

class TransformationControlPointImplC;

class TransformationControlPointC
    : public API::HandleT<TransformationControlPointC, TransformationControlPointImplC> {
public:
    // Class 50, system kind 0, datum kind 1, height kind 0, coordinates 0.
    TransformationControlPointC();
    TransformationControlPointC(const char16_t* id, SDI::PositionC::CoordinateClassEnumT coordClass,
                                const SDI::CoordinateReferenceSystemC& crs, const SDI::CoordinatePointC& coords,
                                const SDI::CoordinateQualityC& quality);
    TransformationControlPointC(const TransformationControlPointC& other);
    explicit TransformationControlPointC(API::ImplObjectC* impl);
    TransformationControlPointC& operator=(const TransformationControlPointC& other);
    ~TransformationControlPointC() override;

    // At most 32 characters are kept; null empties the identifier.
    void SetPointId(const char16_t* id);
    const char16_t* GetPointId() const;
    void SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT coordClass);
    SDI::PositionC::CoordinateClassEnumT GetCoordinateClass() const;
    void SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs);
    SDI::CoordinateReferenceSystemC GetCoordinateReferenceSystem() const;
    void SetCoordinatePoint(const SDI::CoordinatePointC& coords);
    SDI::CoordinatePointC GetCoordinatePoint() const;
    void SetCoordinateQuality(const SDI::CoordinateQualityC& quality);
    SDI::CoordinateQualityC GetCoordinateQuality() const;
};

} // namespace CVT
