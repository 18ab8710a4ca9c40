#pragma once
// A control point known in the source and in the destination system, the
// status that says which computations use it, and the residual a
// determination left at its destination point.

#include "API_Base.h"

#include <cstdint>

namespace SDI {
class CoordinatePointC;
}

namespace CVT {

class ControlPointPairImplC;
class TransformationControlPointC;

class ControlPointPairC : public API::HandleT<ControlPointPairC, ControlPointPairImplC> {
public:
    // Bit 1: the position is used; bit 2: the height is used.
    using StatusT = uint32_t;
    static constexpr StatusT kPositionUsed = 1;
    static constexpr StatusT kHeightUsed = 2;

    ControlPointPairC();
    ControlPointPairC(StatusT status, const TransformationControlPointC& source,
                      const TransformationControlPointC& destination, const SDI::CoordinatePointC& residual);
    ControlPointPairC(const ControlPointPairC& other);
    explicit ControlPointPairC(API::ImplObjectC* impl);
    ControlPointPairC& operator=(const ControlPointPairC& other);
    ~ControlPointPairC() override;

    StatusT GetStatus() const;
    // Bits in `clear` win over bits in `set`.
    void ModifyStatus(StatusT set, StatusT clear);
    void SetSourcePoint(const TransformationControlPointC& point);
    void SetDestinationPoint(const TransformationControlPointC& point);
    TransformationControlPointC GetSourcePoint() const;
    TransformationControlPointC GetDestinationPoint() const;
    void SetDestinationResidual(const SDI::CoordinatePointC& residual);
    SDI::CoordinatePointC GetDestinationResidual() const;
};

} // namespace CVT
