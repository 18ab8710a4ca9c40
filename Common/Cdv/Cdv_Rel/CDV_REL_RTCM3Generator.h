#pragma once
// Builds RTCM 3 messages from the position engine's outgoing reference
// data: one observation message (1001-1004) per epoch, the antenna
// reference point with height (1006) and the antenna descriptor with serial
// number (1008). The messages go to the consumers attached to it.
#include "Cdv/Cdv_Rel/CDV_REL_PhaseAligner.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiReader.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDV::REL {

class RTCM3GeneratorC : public CIO::RTCM3::RTCM3HiReaderC {
public:
    using EpochSummaryT = RtmeOutEpochSummaryT;

    void setCompact(bool compact) { m_compact = compact; }
    void setDualFrequency(bool dual) { m_dual = dual; }
    void setStationId(uint16_t id) { m_stationId = id; }

    // The observation message of one epoch; what went out for the statistics.
    EpochSummaryT generateObservations(const POS_OBSERVATION& epoch);
    void generate1006(const POS_REF_POINT& point, float antennaHeight);
    // False (nothing sent) when a name or number does not fit the message.
    bool generate1008(const POS_ANT_INFO& antenna);

    // The descriptor of a built-in antenna type; null for other types.
    static const char* builtInDescriptor(uint8_t type);
    // The lock-time indicator of a channel's lock time (`cont`, 50 ms units).
    static uint8_t lockIndicatorOfCont(uint16_t cont);

private:
    PhaseAlignerC m_phases;
    bool m_compact = false;
    bool m_dual = true;
    uint16_t m_stationId = 0;
};

} // namespace CDV::REL
