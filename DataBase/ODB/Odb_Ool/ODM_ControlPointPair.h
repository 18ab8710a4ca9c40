#pragma once
// One pair of control points from which a transformation was determined:
// the same point in the source and in the destination system, the residual
// left at the destination point, and a status word. The pair refers to its
// transformation (its owner); the transformation lists its pairs through
// its control point pair set and does not delete them.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_TransformationControlPoint.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"

#include <cstdint>

namespace ODM {

class ControlPointPairC : public PersistentObjectT<ControlPointPairC> {
public:
    // The storage sorts pairs by its own order (0) or by transformation (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr int32_t c_transformationSortKey = 1;

    ControlPointPairC() = default;
    // 20015 when this pair and `transformation` belong to different jobs.
    ControlPointPairC(const d_RefC<TransformationC>& transformation, uint32_t status,
                      const TransformationControlPointC& sourcePoint,
                      const TransformationControlPointC& destinationPoint, const CoordinatePointC& destinationResidual);
    ControlPointPairC(const ControlPointPairC& other);
    // As the mapper loads it.
    ControlPointPairC(const ObjectIdC& storedId, const d_RefC<TransformationC>& transformation, uint32_t status,
                      const TransformationControlPointC& sourcePoint,
                      const TransformationControlPointC& destinationPoint, const CoordinatePointC& destinationResidual);
    // Copies every attribute; 20015 for a transformation in another job
    // than the target's, nothing changed; marks a stored target modified.
    ControlPointPairC& operator=(const ControlPointPairC& other);
    ~ControlPointPairC() override;

    d_RefC<TransformationC> getTransformation() const { return m_oTransformation; }
    void setTransformation(const d_RefC<TransformationC>& transformation);
    uint32_t getStatus() const { return m_ulStatus; }
    void modifyStatus(uint32_t set, uint32_t clear);
    TransformationControlPointC getSourcePoint() const { return m_oSourcePoint; }
    void setSourcePoint(const TransformationControlPointC& point);
    TransformationControlPointC getDestinationPoint() const { return m_oDestinationPoint; }
    void setDestinationPoint(const TransformationControlPointC& point);
    CoordinatePointC getDestinationResidual() const { return m_oDestinationResidual; }
    void setDestinationResidual(const CoordinatePointC& residual);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    d_RefC<TransformationC> m_oTransformation;
    uint32_t m_ulStatus = 0;
    TransformationControlPointC m_oSourcePoint;
    TransformationControlPointC m_oDestinationPoint;
    CoordinatePointC m_oDestinationResidual;
};

}  // namespace ODM
