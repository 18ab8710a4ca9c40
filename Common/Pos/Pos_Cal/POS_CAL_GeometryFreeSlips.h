#pragma once
// Silent cycle slips seen in the geometry-free phase. Per station and
// satellite, L1 minus L2 carrier phase in metres changes between epochs
// only with the ionosphere, by a few centimetres at most; a slip of whole
// cycles on either frequency moves it by 0.19 m or 0.24 m a cycle (three
// cycles on both, 0.16 m). A satellite whose geometry-free phase jumps is
// taken as if its receiver had restarted its lock counters then: from the
// jump on they read as the time since it, so the slip record marks the
// slip and the fixing stage keeps no value from before it.
#include <cstdint>

namespace POS::CTL {
struct StationObsT;
}

namespace POS::CAL {

class GeometryFreeSlipsC {
public:
    // A larger change between two epochs is a slip.
    static constexpr double JUMP_LIMIT_M = 0.08;
    // Epochs further apart are not compared: the ionosphere may have moved.
    static constexpr double MAX_GAP_S = 60.0;

    void reset();
    // Shortens the lock counters of the station's channels whose
    // geometry-free phase jumped, now or since; the number that jumped now.
    int mark(int station, POS::CTL::StationObsT* observations);

private:
    struct SatelliteT {
        double dValue;    // geometry-free phase of the last epoch, m
        double dTime;     // its time of week
        double dJumpTime; // time of week of the last jump
        bool bValid;
        bool bJumped; // the counters are still shortened
    };
    SatelliteT m_aSat[2][33]{};
};

} // namespace POS::CAL
