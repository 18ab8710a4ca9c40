#pragma once
// One epoch of the position calculation task: synchronises the new rover
// or reference epoch with the other station, runs the main engine on it,
// turns the engine's solutions into POS_POINT records for the interpolated
// and periodic position requests, hands out the reference observations of
// this receiver when it works as a reference station, and keeps the
// satellite elevation table and the output rates up to date.
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Pcc/POS_PCC_ObsSync.h"

#include <cstdint>

struct CompInfoRecT;
struct OutRequestT;

namespace POS::ORB {
struct OrbitDataT;
class OrbitTableC;
} // namespace POS::ORB

// Why a solution did not become a delivered position.
struct PosFailureT {
    uint8_t cReason; // 2 refused after a better one, 5 DOP test
    int32_t lValue1;
    int32_t lValue2;
};

// The calculation status written after every computed epoch.
struct CalcStatusT {
    uint8_t cCode; // 1 position, 6 failed
    int32_t alValue[3];
    PosFailureT failure;
};

class POS_PCC_CCalc {
public:
    static constexpr int OUT_SLOTS = 10;
    static constexpr int OUTPUT_SECTIONS = 3;

    POS_PCC_CCalc();

    // kind 1 rover, 2 reference. An epoch that the synchronisation gave
    // the ambiguity solver is handed over to it at the end.
    [[nodiscard]] long processEpoch(uint8_t kind, const POS::CTL::StationObsT& epoch, const POS::CTL::ObsFrameT& frame);
    void setPositionRate(unsigned long rate);
    void setOutObsRate(uint8_t slot, uint32_t rate);
    void setDopLimit(uint8_t kind, float limit);
    // RC_NA while no periodic position was delivered.
    [[nodiscard]] long lastPositionTime(BSS::TIM::GpsC* time) const;
    uint8_t lastSolutionKind() const { return m_cLastKindNow; }
    // The orbit table the epochs read; the orbit task's when none is given.
    void setOrbitTable(POS::ORB::OrbitTableC* table) { m_pOrbitTable = table; }

    POS_PCC_CObsSync& obsSync() { return m_oObsSync; }
    const CalcStatusT& calcStatus() const { return m_oStatus; }

    // 0, or RC_NA when the solution does not make a point.
    [[nodiscard]] long buildPosition(const POS::CTL::StationObsT* stations, const POS::CTL::ObsFrameT* frames, uint8_t count,
                                     const CompInfoRecT& solution, const CompInfoRecT& second, PosFailureT* failure,
                                     POS_POINT* point);
    bool acceptPosition(const POS::CTL::ObsFrameT& own, const POS_POINT& point, PosFailureT* failure) const;
    void updateSatelliteInfo(uint16_t week, double time, const POS::ORB::OrbitDataT& orbits);

private:
    [[nodiscard]] long calculateEpoch(uint8_t kind, const POS::CTL::StationObsT& epoch, const POS::CTL::ObsFrameT& frame);
    void updateCommonRate();
    int prepareOutput(uint8_t count, const POS::ORB::OrbitDataT& orbits, const POS::CTL::StationObsT* stations,
                      OutRequestT* requests, bool* due) const;
    void reportAmbiguityState();
    void serveInterpolated(const POS::CTL::StationObsT* stations, const POS::CTL::ObsFrameT* frames, uint8_t count);
    void failPeriodic(const BSS::TIM::GpsC& start, const BSS::TIM::GpsC& duration) const;

    struct SolStateT {
        uint8_t bFixFlag;
        uint8_t bFixFlag2;
        int16_t sConfirmations;
        uint8_t bUsable;
    };

    SolStateT m_abSolState{};
    double m_dSatTableTime = -1.0;
    bool m_bLastValid = false;
    BSS::TIM::GpsC m_oLastTime{};
    uint8_t m_cLastKind = 0;
    uint8_t m_cLastKindNow = 0;
    uint32_t m_ulStaticCount = 0;
    bool m_bDopNotified = false;
    BSS::TIM::RateC m_oPosRate{};
    uint32_t m_aulOutRate[OUT_SLOTS] = {};
    uint8_t m_cOutSlots = 0;
    uint8_t m_cDopKind = 0;
    float m_fDopLimit = 0.0f;
    POS_PCC_CObsSync m_oObsSync;
    POS::ORB::OrbitTableC* m_pOrbitTable = nullptr;
    CalcStatusT m_oStatus{};
};
