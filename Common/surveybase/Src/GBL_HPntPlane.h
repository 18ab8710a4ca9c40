#pragma once
// The plane the hidden-point screens compute in. In coordinate systems
// stored without a projection (kinds 1 and 9) it is the model's local grid,
// built at the receiver's position when the model has none; only WGS84
// points reach it. Otherwise it is the active system's grid: points kept in
// that grid are taken as they are, WGS84 points of the job are projected
// into it, and bearings measured from true north are turned to grid north
// by the meridian convergence.
#include "GBL_HiddenPtModel.h"

#include "CVT_ActiveCoordSys.h"

namespace GBL {

class HPntPlaneC {
public:
    // Why a point did not reach the plane.
    enum RefusalT : long { PR_None = 0, PR_NoLocalGrid = 1, PR_Conversion = 2 };

    explicit HPntPlaneC(HiddenPtModelC& model);

    bool IsLocal() const { return m_local; }
    // Brings `point` into the plane; false with the reason, and for a
    // failed conversion the conversion error's kind, the point unchanged.
    [[nodiscard]] bool Reduce(SDI::PositionC& point, RefusalT& refusal, long& errorKind);
    // A plane position back to WGS84 ellipsoidal; a conversion error is
    // thrown (CVT::ErrorC).
    void ToWgs84(SDI::PositionC& point);
    // The convergence to take from a true bearing at `at` (a plane point);
    // 0 on a local grid and where it cannot be computed.
    double Convergence(const SDI::PositionC& at) const;

private:
    CVT::ActiveCoordSysC m_active;
    CVT::ConverterC* m_converter = nullptr; // the model's local grid or m_active
    bool m_local = false;
};

} // namespace GBL
