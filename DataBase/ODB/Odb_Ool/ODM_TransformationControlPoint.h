#pragma once
// One control point of a transformation's determination: a point id, the
// coordinate class, reference system, coordinates and their quality. A
// value held inside a control point pair; reading it from the pair gives a
// copy.
#include "ODM_Position.h"
#include "ODM_WString.h"

namespace ODM {

class TransformationControlPointC : public API::ImplObjectC {
public:
    static constexpr unsigned MAX_POINT_ID_SIZE = 16;
    using CoordinateClassEnumT = SDI::PositionC::CoordinateClassEnumT;

    TransformationControlPointC() = default;
    // A point id over MAX_POINT_ID_SIZE characters: 20027.
    TransformationControlPointC(const char16_t* pointId, CoordinateClassEnumT coordinateClass,
                                const CoordinateReferenceSystemC& crs, const CoordinatePointC& coordinatePoint,
                                const CoordinateQualityC& coordinateQuality);
    TransformationControlPointC(const TransformationControlPointC& other) = default;
    TransformationControlPointC& operator=(const TransformationControlPointC& other) = default;
    ~TransformationControlPointC() override = default;

    const char16_t* getPointId() const { return m_wstrPointId.wcstr(); }
    // Over MAX_POINT_ID_SIZE characters: 20027, the old id kept.
    void setPointId(const char16_t* pointId);
    CoordinateClassEnumT getCoordinateClass() const { return m_eCoordinateClass; }
    void setCoordinateClass(CoordinateClassEnumT coordinateClass) { m_eCoordinateClass = coordinateClass; }
    CoordinateReferenceSystemC getCoordinateReferenceSystem() const { return m_oCrs; }
    void setCoordinateReferenceSystem(const CoordinateReferenceSystemC& crs) { m_oCrs = crs; }
    CoordinatePointC getCoordinatePoint() const { return m_oCoordinatePoint; }
    void setCoordinatePoint(const CoordinatePointC& point) { m_oCoordinatePoint = point; }
    CoordinateQualityC getCoordinateQuality() const { return m_oCoordinateQuality; }
    void setCoordinateQuality(const CoordinateQualityC& quality) { m_oCoordinateQuality = quality; }

private:
    CoordinateClassEnumT m_eCoordinateClass = CoordinateClassEnumT{50};
    CoordinateReferenceSystemC m_oCrs;
    CoordinatePointC m_oCoordinatePoint;
    CoordinateQualityC m_oCoordinateQuality;
    WStringC<MAX_POINT_ID_SIZE> m_wstrPointId;
};

}  // namespace ODM
