#pragma once
// Turns decoded CMR messages into the position engine's reference records:
// observation epochs (type 0, completed by the own type 7.0 of the same
// epoch), the reference coordinates (type 1, CMR+ block 2), the station
// name (type 2, CMR+ block 3), the antenna and receiver (own type 7.1, CMR+
// block 1) and the status a CMR reference station reports about itself.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiConsumer.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <atomic>

namespace CDV::REL {

class CMRInControllerLocalsC;

// Logging rates (ms) of the own type 7.1's rate codes; code 0 is none.
inline constexpr uint16_t CMR_LOG_RATE_MS[16] = {0,    100,  200,  500,   1000,  2000,  3000,  4000,
                                                 5000, 6000, 10000, 12000, 15000, 20000, 30000, 60000};

class CMRProcessorC : public CIO::CMR::CMRHiConsumerC {
public:
    // Station ids of CMR streams in the engine's records.
    static constexpr uint32_t STATION_ID_TAG = 0x2000;
    // Own type 7.0 entries the processor keeps for the next epoch.
    static constexpr unsigned MAX_ARVENA7_0 = 30;

    explicit CMRProcessorC(CMRInControllerLocalsC* locals) : m_locals(locals) {}

    void procCMR0(const CIO::CMR::CMR0HdrT* header, const CIO::CMR::CMR0ChanT* entries, unsigned count) override;
    void procCMR1(const CIO::CMR::CMR1MsgT* message) override;
    void procCMR2(const CIO::CMR::CMR2MsgT* message) override;
    void procArvena7_0(const CIO::CMR::Arvena7_0HdrT* header, const CIO::CMR::Arvena7_0ChanT* entries,
                       unsigned count) override;
    void procArvena7_1(const CIO::CMR::Arvena7_1MsgT* message) override;
    void procCMRPlus1(const CIO::CMR::CMRPlus1MsgT* message) override;
    void procCMRPlus2(const CIO::CMR::CMRPlus2MsgT* message) override;
    void procCMRPlus3(const CIO::CMR::CMRPlus3MsgT* message) override;

    void setIonoCorrectionApplied(bool applied) { m_ionoApplied = applied; }
    // Own type 7.0 messages with more satellites than the processor keeps.
    unsigned long getRejectedMessages() const { return m_rejected.load(); }

    // Standard deviation (m) of a CMR position accuracy code; 0 for none.
    static double accuracyOfCode(uint8_t code);

private:
    struct CoordinatesT {
        uint8_t stationId;
        BSS::TIM::GpsC time;
        double x, y, z;
        int16_t antennaHeight, east, north;
        uint8_t accuracy;
        uint16_t sourceBit;
    };
    struct NameT {
        uint8_t stationId;
        BSS::TIM::GpsC time;
        const char* shortId;
        const char* longId;
        // Characters of the long id; 0 when there is none.
        unsigned longLength;
        uint16_t sourceBit;
    };
    void storeCoordinates(const CoordinatesT& c);
    void storeName(const NameT& n);
    // Lock continuity of a channel from its slip counter; sets flag bit 0
    // and `cont`.
    void applyLock(uint8_t sat, int frequency, uint8_t slipCount, const BSS::TIM::GpsC& time, POS_OBS_CHANNEL* c);
    uint8_t snrScale();
    void storeCMRStatus(uint8_t stationId, const BSS::TIM::GpsC& time, bool lowBattery, bool lowMemory);
    // The engine's point of a station, or a fresh one.
    static POS_REF_POINT stationPoint(uint8_t stationId);

    CMRInControllerLocalsC* m_locals;
    uint8_t m_slipCount[32][2] = {};
    BSS::TIM::GpsC m_lockStart[32][2];
    CIO::CMR::Arvena7_0HdrT m_extraHeader{};
    CIO::CMR::Arvena7_0ChanT m_extra[MAX_ARVENA7_0] = {};
    unsigned m_extraCount = 0;
    bool m_extraWaiting = false;
    bool m_ionoApplied = false;
    uint8_t m_snrScale = 0;
    std::atomic<unsigned long> m_rejected{0};
};

} // namespace CDV::REL
