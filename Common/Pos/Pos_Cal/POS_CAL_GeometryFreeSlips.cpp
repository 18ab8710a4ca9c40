/*
 * Compares each satellite's L1 minus L2 phase in metres with its value at the previous epoch and,
 * after a jump, caps the receiver's lock counters at the time since it. The state is kept between
 * calls, so epochs have to arrive in time order.
 */
#include "Pos/Pos_Cal/POS_CAL_GeometryFreeSlips.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cmath>

namespace POS::CAL {

void GeometryFreeSlipsC::reset()
{
    for (auto& station : m_aSat) {
        for (SatelliteT& s : station) {
            s = SatelliteT{};
        }
    }
}

int GeometryFreeSlipsC::mark(int station, POS::CTL::StationObsT* o)
{
    int jumps = 0;
    for (POS::CTL::StationObsSatT& sat : o->sat) {
        if (sat.prn < 1 || sat.prn > 32) {
            continue;
        }
        SatelliteT& s = m_aSat[station][sat.prn];
        if (!(sat.flags[0] & POS::CTL::SO_SLOT_PHASE) || !(sat.flags[1] & POS::CTL::SO_SLOT_PHASE)) {
            s = SatelliteT{};
            continue;
        }
        const double value = L1_WAVELENGTH * sat.phase[0] - L2_WAVELENGTH * sat.phase[1];
        const double gap = wrapWeek(o->tow - s.dTime);
        // The week change is carried over: from 604799 s to 0 s the gap is 1 s. A repeated or
        // earlier epoch is stored without a test.
        if (s.bValid && gap > 0.0 && gap <= MAX_GAP_S && std::fabs(value - s.dValue) > JUMP_LIMIT_M) {
            s.bJumped = true;
            s.dJumpTime = o->tow;
            ++jumps;
        }
        s.dValue = value;
        s.dTime = o->tow;
        s.bValid = true;
        if (!s.bJumped) {
            continue;
        }
        // In the receiver's 50 ms units; once its own counters are the
        // shorter (it restarted them since), they are left alone for good.
        const double since = wrapWeek(o->tow - s.dJumpTime) * 20.0;
        // Set again below only while some counter still exceeds the time since the jump, 200 units
        // after 10 s.
        s.bJumped = false;
        for (int k = 0; k < 3; ++k) {
            if ((sat.flags[k] & POS::CTL::SO_SLOT_PHASE) && sat.cont[k] > since) {
                sat.cont[k] = static_cast<uint16_t>(std::lround(since));
                s.bJumped = true;
            }
        }
    }
    return jumps;
}

} // namespace POS::CAL
