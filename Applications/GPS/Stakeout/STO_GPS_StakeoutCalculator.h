#pragma once
// The GNSS stake-out's central computation: after each new position it
// turns the current position P and the design position S into the
// differences the stake page, the bull's-eye and the checks show, oriented
// by one of the eight orientation kinds (STO_Types.h), and keeps what the
// orientation needs from one position to the next (the last position, the
// direction of travel and its lock near the point). The stake-out
// controller owns one and hands it what only the controller knows
// (StakeoutContextT).
//
// Sound behaviour kept here on purpose:
// - The angle to the design point, and with it in/out and left/right, is
//   computed whenever the horizontal distance exceeds 1e-10 m: a design
//   point due grid north or east of the user has them too.
// - A design height and a current height of different kinds are never
//   subtracted: when the current height cannot be brought to the design
//   height's kind (no geoid, outside it, any conversion error), delta
//   height stays invalid.
// - Positions are converted as copies; the caller's positions stay as they
//   were.
#include "STO_GPS_StakeoutModel.h"

#include "SDI_Position.h"

#include <functional>

namespace ABL {
class GridConverterC;
}

namespace STO::GPS {

struct StakeoutContextT {
    ABL::GridConverterC* grid = nullptr;  // the controller's grid converter
    HeightSourceT heightSource = HS_DTM_AT_POSITION;
    // The terrain model's height at a position (height only when the flag
    // is true); false when the position is outside the model.
    std::function<bool(SDI::PositionC&, bool)> dtmLevel;
    SDI::PositionC lastRecordedPoint;     // orientation 2, in the local grid
    unsigned long displayUpdateRate = 200; // ms
};

class StakeoutCalculatorC {
public:
    // Speed above which the direction of travel follows the walk (m/s).
    static constexpr double TRAVEL_SPEED = 0.1;
    // Distance to the point within which the travel direction is locked (m).
    static constexpr double LOCK_DISTANCE = 0.5;

    // Computes and writes the differences into the model. True when the grid
    // converter was laid at this position (the design position is then
    // converted and stored): the caller re-reads what depends on the grid.
    bool CalcResults(StakeoutModelC& model, StakeoutContextT& context);

    bool GetRefAngleLocked() const { return m_refAngleLocked; }
    void SetRefAngleLocked(bool locked) { m_refAngleLocked = locked; }
    const SDI::PositionC& GetLastMeasPtPos() const { return m_lastMeasPos; }
    void SetLastMeasPtPos(const SDI::PositionC& position) { m_lastMeasPos = position; }
    const SDI::PositionC& GetKnownPointPos() const { return m_knownPointPos; }
    void SetKnownPointPos(const SDI::PositionC& position) { m_knownPointPos = position; }

    // The reference direction of the configured orientation at P.
    [[nodiscard]] bool DetermineReferenceAngle(const StakeoutModelC& model, StakeoutContextT& context,
                                               const SDI::PositionC& position, double& angle);
    // Orientation 7: near the point (below LOCK_DISTANCE) the first angle is
    // kept; elsewhere, and for any other orientation, the lock is released.
    void CheckRefAngleLocking(const StakeoutModelC& model, double distance, double& angle);
    // Brings P's height to the kind of S's; false when the two cannot be
    // compared.
    [[nodiscard]] static bool ValidateHeightType(SDI::PositionC& position, const SDI::PositionC& design);
    // Bearing from p2 to p1 in the grid.
    [[nodiscard]] static bool ComputePointDirection(ABL::GridConverterC* grid, const SDI::PositionC& p1,
                                                    const SDI::PositionC& p2, double& angle);
    // Grid distance of two grid positions.
    [[nodiscard]] static bool ComputePointDistance(const SDI::PositionC& p1, const SDI::PositionC& p2,
                                                   double& distance);
    // Grid azimuth of the sun seen from `position`.
    [[nodiscard]] static bool ComputeSunDirection(const SDI::PositionC& position, double& angle);

private:
    SDI::PositionC m_knownPointPos;
    SDI::PositionC m_lastMeasPos;
    bool m_refAngleLocked = false;
    double m_lockedRefAngle = 0.0;
    double m_lastTravelDirection = 0.0;
};

} // namespace STO::GPS
