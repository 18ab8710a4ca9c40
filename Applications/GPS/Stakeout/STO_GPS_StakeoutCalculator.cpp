/*
 * Computes what separates the user from the design point and writes it to the model. CalcResults
 * converts copies of both positions into the local grid, asks DetermineReferenceAngle for the
 * direction that counts as forward, and derives angle, distance, height and grid differences from
 * it. Near the point CheckRefAngleLocking may replace that direction, so it has to run before the
 * angle is taken. The object remembers the last position, the last direction of travel and the
 * lock, so with the travel orientation a result depends on the calls before it.
 */
#include "STO_GPS_StakeoutCalculator.h"

#include "STO_CrsKinds.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_GridConverter.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Config.h"

#include <cmath>
#include <numbers>

namespace STO::GPS {

namespace {

constexpr double STAKEOUT_CALCULATOR_TWO_PI = 2.0 * std::numbers::pi;
// Ordinate differences below this count as none.
constexpr double ZERO_DISTANCE = 1e-10;

// One dimension means a height alone, two a plan position and three both; a count of 1 therefore
// fails here but passes in hasHeight.
bool hasPlane(const SDI::PositionC& p)
{
    const unsigned short dims = p.GetNumOfDimensions();
    return dims == 2 || dims == 3;
}

bool hasHeight(const SDI::PositionC& p)
{
    const unsigned short dims = p.GetNumOfDimensions();
    return dims == 1 || dims == 3;
}

bool isLocalGrid(const SDI::PositionC& p)
{
    return p.GetCRS().GetSystemKind() == SYSTEM_GRID && p.GetCRS().GetDatumKind() == DATUM_LOCAL;
}

// No position: ordinates 0, system kind 0, height kind 0.
void clear(SDI::PositionC& p)
{
    p.SetCoords(SDI::CoordinatePointC(0.0, 0.0, 0.0));
    p.GetCRS().SetSystemKind(SYSTEM_NONE);
    p.GetCRS().SetHeightKind(HEIGHT_NONE);
}

// Works in place; a missing converter counts as a failed conversion.
bool convert(ABL::GridConverterC* grid, SDI::PositionC& p)
{
    return grid != nullptr && grid->Convert(p);
}

} // namespace

bool StakeoutCalculatorC::CalcResults(StakeoutModelC& model, StakeoutContextT& context)
{
    const ConfigModelC* config = model.GetConfigModel();
    SDI::PositionC P = model.GetPosition();
    SDI::PositionC S = model.GetStakePos();
    bool gridLaid = false;
    // An uninitialised converter is laid at the measured position, before P itself is converted.
    // The converted S goes back into the model, so a later call can find it in the local grid and
    // pass it by the converter.
    if (context.grid != nullptr && !context.grid->IsInitialized() && context.grid->Initialize(P)) {
        gridLaid = true;
        if (convert(context.grid, S)) {
            model.SetStakePos(S);
        }
    }
    const bool pOk = convert(context.grid, P);

    const DtmUseT dtmUse = config != nullptr ? config->GetDtmUse() : DTM_NONE;
    bool sOk = false;
    if (dtmUse == DTM_ONLY) {
        switch (context.heightSource) {
        case HS_DTM_AT_POSITION:
            // With S a copy of P the plan differences come out as zero, and the terrain height
            // alone makes the result.
            S = P;
            if (pOk) {
                sOk = context.dtmLevel && context.dtmLevel(S, true);
            } else {
                clear(S);
            }
            break;
        case HS_ENTERED:
            sOk = true;
            break;
        default:
            clear(S);
            break;
        }
    } else {
        sOk = isLocalGrid(S) || convert(context.grid, S);
    }

    ValueC deltaHz, deltaDist, deltaHt, deltaCross, deltaLength, deltaNorthing, deltaEasting, oriAngle, arrowAngle;
    double ref = 0.0;
    // Without a configuration there is no reference direction: nothing is computed.
    if (config != nullptr && pOk && sOk && DetermineReferenceAngle(model, context, P, ref)) {
        if (hasPlane(P) && hasPlane(S)) {
            const double dN = S.GetCoords().GetOrd1() - P.GetCoords().GetOrd1();
            const double dE = S.GetCoords().GetOrd2() - P.GetCoords().GetOrd2();
            const double distance = std::hypot(dN, dE);
            deltaNorthing = ValueC::Of(dN);
            deltaEasting = ValueC::Of(dE);
            deltaDist = ValueC::Of(distance);
            // May overwrite ref with the locked direction, so it must precede the subtraction
            // below.
            CheckRefAngleLocking(model, distance, ref);
            if (distance > ZERO_DISTANCE) {
                double bearing = 0.0, grade = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
                const long rc = MAT::Inverse(bearing, grade, slope, horizontal, height, P, S, MAT::DIST_GRID, 0.0,
                                             0.0, 0);
                if (rc == MAT::RC_PLANE || rc == MAT::RC_PLANE_AND_HEIGHT) {
                    // The result is kept within one full turn: a bearing of 0.1 and a reference of
                    // 0.3 give -0.2, adjusted to about 6.083.
                    double angle = bearing - ref;
                    deltaHz = ValueC::Of(MAT::AdjustAngle(angle, 0.0, STAKEOUT_CALCULATOR_TWO_PI));
                }
            }
            // While the lock is open the whole distance counts as straight ahead: at 2 m, cross is
            // 0 and length 2. Below LOCK_DISTANCE the split by angle takes over.
            if (config->GetOrientation() == ORI_TRAVEL && !m_refAngleLocked) {
                deltaCross = ValueC::Of(0.0);
                deltaLength = ValueC::Of(distance);
            } else if (deltaHz.IsValid()) {
                // At 10 m and an angle of 30 degrees, cross is 5 m to the right and length 8.66 m
                // forward; beyond 180 degrees cross turns negative, to the left.
                deltaCross = ValueC::Of(std::sin(deltaHz.GetValue()) * distance);
                deltaLength = ValueC::Of(std::cos(deltaHz.GetValue()) * distance);
            }
        }
        if (hasHeight(P) && hasHeight(S)) {
            // A copy, because the height kind and the antenna reduction change it, while P is kept
            // below as the last position.
            SDI::PositionC current = P;
            if (ValidateHeightType(current, S)) {
                const GBL::SurveyStateT state = model.GetSurveyState();
                if (state == GBL::SS_Ready || state == GBL::SS_Stopped) {
                    (void)model.ReduceToStaticAntenna(current); // false: no correction, the height as measured
                }
                // Positive when the design lies above the user: design 100.00, offset 0.50 and
                // current 99.20 give 1.30.
                deltaHt = ValueC::Of(S.GetCoords().GetOrd3() + ConfigModelC::GetHtOffset()
                                     - current.GetCoords().GetOrd3());
            }
        }
        if (dtmUse != DTM_ONLY) {
            oriAngle = ValueC::Of(ref);
            double direction = 0.0;
            // Bearing from the user to the design point, relative to the reference, which is the
            // locked one near the point.
            if (config->GetOrientation() == ORI_TRAVEL &&
                ComputePointDirection(context.grid, S, P, direction)) {
                double arrow = direction - ref;
                arrowAngle = ValueC::Of(MAT::AdjustAngle(arrow, 0.0, STAKEOUT_CALCULATOR_TWO_PI));
            }
        }
    }

    // Invalid values are written too; otherwise the model would go on showing the differences of
    // an earlier position.
    model.SetDeltaHz(deltaHz);
    model.SetDeltaDist(deltaDist);
    model.SetDeltaHt(deltaHt);
    model.SetDeltaCross(deltaCross);
    model.SetDeltaLength(deltaLength);
    model.SetDeltaNorthing(deltaNorthing);
    model.SetDeltaEasting(deltaEasting);
    model.SetOriAngle(oriAngle);
    model.SetArrowAngle(arrowAngle);
    // Only here is S derived from the position or cleared, so only here does the model need it
    // back.
    if (dtmUse == DTM_ONLY) {
        model.SetStakePos(S);
    }
    // Must follow DetermineReferenceAngle, which measures the step walked from the previous value.
    m_lastMeasPos = P;
    return gridLaid;
}

bool StakeoutCalculatorC::DetermineReferenceAngle(const StakeoutModelC& model, StakeoutContextT& context,
                                                  const SDI::PositionC& position, double& angle)
{
    const ConfigModelC* config = model.GetConfigModel();
    if (config == nullptr) {
        return false;
    }
    if (config->GetDtmUse() == DTM_ONLY) {
        angle = 0.0;
        return true;
    }
    switch (config->GetOrientation()) {
    case ORI_NORTH:
        // A north base other than 0 shifts the reference by the magnetic declination; with base 0
        // the reference is grid north itself.
        angle = GUI::SettingsC::GetNorthDirectionBase() != 0 ? GUI::SettingsC::GetDeclinationMagnetic() : 0.0;
        return true;
    case ORI_SUN:
        // Takes the model's unconverted position, not the grid copy passed in.
        return ComputeSunDirection(model.GetPosition(), angle);
    case ORI_LAST_POINT:
        return ComputePointDirection(context.grid, context.lastRecordedPoint, position, angle);
    case ORI_KNOWN_POINT_STAKE:
    case ORI_KNOWN_POINT_STORE:
        return ComputePointDirection(context.grid, m_knownPointPos, position, angle);
    case ORI_LINE_STAKE:
    case ORI_LINE_STORE:
        angle = model.GetOriLineAngle().GetValue();
        return model.GetOriLineAngle().IsValid();
    case ORI_TRAVEL: {
        double distance = 0.0;
        if (!ComputePointDistance(position, m_lastMeasPos, distance)) {
            return false;
        }
        const unsigned long rate = context.displayUpdateRate;
        // The rate is an interval in milliseconds: 0.04 m in 200 ms is 0.2 m/s, above
        // TRAVEL_SPEED, while 0.01 m is 0.05 m/s and counts as standing. An interval of 0 would
        // divide by zero and is taken as standing too.
        const double speed = rate != 0 ? distance * 1000.0 / static_cast<double>(rate) : 0.0;
        if (speed > TRAVEL_SPEED) {
            if (!ComputePointDirection(context.grid, position, m_lastMeasPos, angle)) {
                return false;
            }
            m_lastTravelDirection = angle;
            return true;
        }
        // Standing still keeps the last direction walked, because the bearing between two nearly
        // equal positions is mostly noise. Before any walk it is 0.
        angle = m_lastTravelDirection;
        return true;
    }
    default:
        angle = 0.0;
        return false;
    }
}

void StakeoutCalculatorC::CheckRefAngleLocking(const StakeoutModelC& model, double distance, double& angle)
{
    const ConfigModelC* config = model.GetConfigModel();
    if (config == nullptr || config->GetOrientation() != ORI_TRAVEL || distance >= LOCK_DISTANCE) {
        m_refAngleLocked = false;
        return;
    }
    // The first call inside the distance stores the angle, and later ones return that stored angle
    // until the lock is released.
    if (m_refAngleLocked) {
        angle = m_lockedRefAngle;
    } else {
        m_refAngleLocked = true;
        m_lockedRefAngle = angle;
    }
}

bool StakeoutCalculatorC::ValidateHeightType(SDI::PositionC& position, const SDI::PositionC& design)
{
    const SDI::CoordinateReferenceSystemC::HeightKindT wanted = design.GetCRS().GetHeightKind();
    if (position.GetCRS().GetHeightKind() == wanted) {
        return true;
    }
    try {
        CVT::ActiveCoordSysC active;
        if (wanted == HEIGHT_ORTHOMETRIC) {
            (void)active.Transform2OrthoHgt(position); // the kind below says whether it worked
        } else if (wanted == HEIGHT_ELLIPSOIDAL) {
            (void)active.Transform2EllipsHgt(position);
        }
    } catch (const CVT::ErrorC&) {
        return false;
    }
    // Checks the kind itself, so a wanted kind other than the two handled above, or a
    // transformation without effect, ends as not comparable.
    return position.GetCRS().GetHeightKind() == wanted;
}

bool StakeoutCalculatorC::ComputePointDirection(ABL::GridConverterC* grid, const SDI::PositionC& p1,
                                                const SDI::PositionC& p2, double& angle)
{
    // The first point is the target: from p2 at north 0, east 0 to p1 at north 0, east 10 the
    // bearing is a quarter turn.
    SDI::PositionC to = p1;
    SDI::PositionC from = p2;
    (void)convert(grid, to);   // positions already in the grid stay as they are;
    (void)convert(grid, from); // others make the inverse answer "not computable"
    double bearing = 0.0, grade = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
    const long rc = MAT::Inverse(bearing, grade, slope, horizontal, height, from, to, MAT::DIST_GRID, 0.0, 0.0, 0);
    if (rc != MAT::RC_PLANE && rc != MAT::RC_PLANE_AND_HEIGHT) {
        return false;
    }
    angle = bearing;
    return true;
}

bool StakeoutCalculatorC::ComputePointDistance(const SDI::PositionC& p1, const SDI::PositionC& p2, double& distance)
{
    if (p1.GetCRS().GetSystemKind() != SYSTEM_GRID || p2.GetCRS().GetSystemKind() != SYSTEM_GRID ||
        p1.GetNumOfDimensions() <= 1 || p2.GetNumOfDimensions() <= 1) {
        return false;
    }
    distance = std::hypot(p1.GetCoords().GetOrd1() - p2.GetCoords().GetOrd1(),
                          p1.GetCoords().GetOrd2() - p2.GetCoords().GetOrd2());
    return true;
}

bool StakeoutCalculatorC::ComputeSunDirection(const SDI::PositionC& position, double& angle)
{
    if (position.GetNumOfDimensions() < 2) {
        return false;
    }
    double azimuth = 0.0;
    if (MAT::CalcWGS84SunAzimuth(azimuth, position) != 0) {
        return false;
    }
    double convergence = 0.0;
    const bool ok = MAT::CalcMeridianConvergence(position, convergence);
    // Subtracting the convergence turns the azimuth from true north into one from grid north: 3.00
    // less 0.02 is 2.98. The angle is written even when the convergence failed, so only the return
    // value tells whether it counts.
    angle = azimuth - convergence;
    return ok;
}

} // namespace STO::GPS
