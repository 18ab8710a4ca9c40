#pragma once
// A small time-ordered buffer of station observation epochs (with their
// frame records). A full ring drops its oldest epoch; finding an epoch by
// time discards the older ones on the way.
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cstdint>
#include <vector>

namespace POS::AMB {

class EpochRingC {
public:
    explicit EpochRingC(uint8_t capacity);

    // RC_OK, or RC_OVERFLOW when the oldest epoch had to go.
    [[nodiscard]] long push(const POS::CTL::StationObsT& station, const POS::CTL::ObsFrameT& frame);
    // RC_OK with the epoch of time `t` copied out (frame may be null), or
    // RC_NA when the ring holds none; older epochs are removed either way.
    [[nodiscard]] long find(const POS_GPS_TIME& t, POS::CTL::StationObsT* station, POS::CTL::ObsFrameT* frame);
    void reset();

    uint8_t fill() const { return m_fill; }

private:
    struct EntryT {
        POS::CTL::StationObsT station;
        POS::CTL::ObsFrameT frame;
    };

    // Entries are written at falling indices.
    uint8_t previous(uint8_t index) const { return index == 0 ? static_cast<uint8_t>(m_capacity - 1) : index - 1; }

    uint8_t m_capacity;
    std::vector<EntryT> m_entries;
    uint8_t m_read;
    uint8_t m_write;
    uint8_t m_fill = 0;
};

} // namespace POS::AMB
