#pragma once
// Decides for every rover and reference epoch whether an engine epoch is
// computed now and with which pair of station observations. Keeps the last
// and a held reference epoch, buffers rover epochs while a late reference
// is expected, watches the reference link (lost / back), feeds the
// ambiguity solver one rover and one reference epoch per full second and
// runs both preprocessors. Lives in the epoch calculation, on the position
// calculation task.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Pos/Pos_Amb/POS_AMB_EpochRing.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cstdint>

class POS_PCC_CCalc;

// The rover epoch carries no usable measurement.
constexpr long POS_RC_PCC_OBS_INVALID = 0x3814001;

class POS_PCC_CObsSync {
public:
    static constexpr uint8_t ROVER_RING = 20;

    explicit POS_PCC_CObsSync(POS_PCC_CCalc* calc);

    // Station arrays hold one record per station, reference at index 0 and
    // the own receiver at the last index; count is the station count. The
    // epoch is preprocessed in place. 0 = compute now; RC_NA = nothing to
    // compute; POS_RC_PCC_OBS_INVALID.
    [[nodiscard]] long synchroniseRover(bool outputSlotsActive, POS::CTL::StationObsT* epoch, POS::CTL::ObsFrameT* frame,
                                        POS::CTL::StationObsT* stations, POS::CTL::ObsFrameT* frames, uint8_t* count);
    [[nodiscard]] long synchroniseReference(POS::CTL::StationObsT* epoch, POS::CTL::ObsFrameT* frame,
                                            POS::CTL::StationObsT* stations, POS::CTL::ObsFrameT* frames, uint8_t* count);
    void noteReferenceArrival(uint8_t flags);
    void reset();
    void setRefUsage(uint8_t mode) { m_cRefUsage = mode; }
    BSS::TIM::RateC& epochRate() { return m_oEpochRate; }

    bool isRefTimedOut() const { return m_bRefTimedOut; }
    uint32_t refInterval() const { return m_ulRefInterval; }
    int32_t refLatency() const { return m_lRefLatency; }

private:
    void updateLinkState(const POS::CTL::StationObsT& rover);
    uint32_t ringRate() const;

    POS_PCC_CCalc* m_poCalc;
    POS::AMB::EpochRingC m_oRoverRing{ROVER_RING};
    bool m_bLastRefValid = false;
    POS::CTL::StationObsT m_oLastRef{};
    POS::CTL::ObsFrameT m_oLastRefFrame{};
    bool m_bHeldRefValid = false;
    POS::CTL::StationObsT m_oHeldRef{};
    POS::CTL::ObsFrameT m_oHeldRefFrame{};
    BSS::TIM::GpsC m_oRefRecvTime{};
    int32_t m_lRefLatency = 0;
    uint32_t m_ulRefInterval = 0;
    bool m_bRefTimedOut = true;
    bool m_bArrivalTracked = false;
    BSS::TIM::GpsC m_oLastArrival{};
    uint8_t m_cArrivalFlags = 0;
    uint32_t m_ulArrivalInterval = 0;
    bool m_bArrivalTimedOut = true;
    uint8_t m_cRefUsage = 0;
    BSS::TIM::RateC m_oEpochRate{1000};
};
