#pragma once
// Builds CMR messages from the position engine's outgoing reference data:
// the observation message (type 0, with the own type 7.0 beside it in the
// extended format) of every epoch, the coordinates (type 1) and the
// description (type 2), the own type 7.1, and the CMR+ station blocks that
// go out one page per epoch. The messages go to the consumers attached.
#include "Cdv/Cdv_Rel/CDV_REL_PhaseAligner.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiReader.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDV::REL {

class CMRGeneratorC : public CIO::CMR::CMRHiReaderC {
public:
    enum FormatT : uint32_t { PLAIN = 0, EXTENDED = 1, PLUS = 2 };
    // Epochs of one cycle of CMR+ station pages.
    static constexpr uint8_t PLUS_CYCLE = 15;
    static constexpr unsigned MAX_SATELLITES = 12;

    // Station state reported in the coordinate and description headers.
    struct StatusBitsT {
        bool lowBattery = false;
        bool lowMemory = false;
    };

    void setStationId(uint8_t id) { m_stationId = id; }
    void setFormat(uint32_t format) { m_format = format; }
    void setL2(bool l2) { m_l2 = l2; }
    uint8_t getStationId() const { return m_stationId; }

    // The observation message(s) of one epoch, and in CMR+ the next station
    // page; what went out for the statistics.
    RtmeOutEpochSummaryT generateObservations(const POS_OBSERVATION& epoch);
    // A new cycle of CMR+ pages starts with the next epoch: the blocks to
    // go with it are built now.
    bool plusCycleStarts() const { return m_plusCounter == 0; }
    void generatePlusBlocks(const POS_REF_POINT& point, float antennaHeight, const POS_PNT_HORZ_OFFSET& offset,
                            StatusBitsT status);
    void generateCoordinates(const POS_REF_POINT& point, float antennaHeight, const POS_PNT_HORZ_OFFSET& offset,
                             const BSS::TIM::GpsC& time, StatusBitsT status);
    void generateDescription(const POS_REF_POINT& point, const BSS::TIM::GpsC& time, StatusBitsT status);
    // Completes and sends an own type 7.1 whose station fields the caller
    // filled.
    void generateArvena7_1(CIO::CMR::Arvena7_1MsgT message, const BSS::TIM::GpsC& time);

    // The position accuracy code of a point's quality; 0 without one.
    static uint8_t accuracyCode(const POS_POINT& point);
    // Short id, code text and long id of the description of a point.
    static void describe(const POS_REF_POINT& point, uint8_t stationId, char (&shortId)[8], char (&cogoCode)[16],
                         char (&longId)[CIO::CMR::MAX_LONG_ID + 1]);
    static uint8_t l1SnrCode(uint8_t sn);
    static uint8_t l2SnrCode(uint8_t sn);

private:
    // The slip counter of a channel, advanced when its lock restarted.
    uint8_t slipCount(uint8_t sat, int frequency, uint16_t cont, bool restarted);
    CIO::CMR::CMR1_2HdrT header1_2(const BSS::TIM::GpsC& time, StatusBitsT status) const;

    PhaseAlignerC m_phases;
    uint8_t m_slips[32][2] = {};
    uint16_t m_lastCont[32][2] = {};
    uint8_t m_stationId = 0;
    uint32_t m_format = PLAIN;
    uint8_t m_plusCounter = 0;
    bool m_l2 = true;
};

} // namespace CDV::REL
