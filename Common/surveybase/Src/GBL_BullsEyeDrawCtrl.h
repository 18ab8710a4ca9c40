#pragma once
// The bull's-eye of the GNSS measuring screens: the framework's target with
// the rover on it, in one of six orientation views.
#include "appframe/ABL_BullsEyeDrawCtrl.h"

namespace GBL {

class BullsEyeDrawCtrlC : public ABL::BullsEyeDrawCtrlC {
public:
    enum OrientationT : int32_t {
        OT_North = 0,    // north symbol
        OT_Sun = 1,      // compass and sun symbol
        OT_OriPoint = 2, // compass and orientation-point symbol
        OT_OriLine = 3,  // compass and orientation line
        OT_OriArc = 4,   // compass and orientation arc
        OT_Arrow = 5     // compass and direction arrow
    };

    static constexpr unsigned short BMP_ROVER = 197;
    // A point shown by its direction only stands this far out.
    static constexpr double DIRECTION_ONLY_DISTANCE = 500.0;

    void SetOrientation(OrientationT orientation) { m_orientation = orientation; }
    OrientationT GetOrientation() const { return m_orientation; }

    void Draw() override;

protected:
    // The rover symbol where the point distances put it (at the centre while
    // they are not valid).
    void DrawRover();

private:
    OrientationT m_orientation = OT_North;
};

} // namespace GBL
