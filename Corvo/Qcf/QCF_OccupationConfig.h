#pragma once
// Receiver item 2112: how points are occupied and when an occupation stops.
// It is not applied when activated: the survey asks it to set up each
// normal occupation.
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QSC::SVY {
class NormalOccupationC;
}

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

enum OccupationIndicCfgT : uint8_t {
    NO_INDICATOR = 0,
    ACCURACY_INDICATOR = 1,
    NUM_POS_INDICATOR = 2,
    TIME_INDICATOR = 3,
    STO_OBS_INDICATOR = 4,
    SAT_TIME_INDICATOR = 5,
};

class OccupationConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, OccupationConfigC> {
public:
    static constexpr unsigned short ID = 2112;
    static constexpr unsigned short RECORD_SIZE = 56;
    static constexpr unsigned short MIN_ROOM = 96;
    enum : uint8_t { NORMAL_OCCUPATION = 0, INSTANTANEOUS_OCCUPATION = 1 };
    enum : uint8_t { NO_AUTO_OCCUPY = 0, AUTO_OCCUPY = 1, TIMED_AUTO_OCCUPY = 2 };
    enum : uint8_t { MANUAL_SURVEY_END = 0, AUTO_SURVEY_END = 1, AUTO_SURVEY_END_AND_OFF = 2 };
    static constexpr unsigned SAT_TIMES = 5;

    OccupationConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    // Sets the stop indicator of a normal occupation by the criterion of
    // real-time or post-processed work; RC_NOTOK for other occupations.
    [[nodiscard]] long initNormalOccupation(QSC::SVY::NormalOccupationC& occupation);

    uint8_t m_ucPointOccupation = NORMAL_OCCUPATION;
    uint8_t m_ucAutoOccupy = NO_AUTO_OCCUPY;
    bool m_bAutoStop = false;
    uint8_t m_ucRealtimeStop = NO_INDICATOR;
    uint8_t m_ucPostProcessingStop = NO_INDICATOR;
    uint16_t m_usNumberOfPositions = 1;
    double m_dPositionQuality = 0.05;
    double m_dHeightQuality = 0.07;
    uint32_t m_ulStopTime = 60000; // ms
    uint32_t m_ulNumberOfObservations = 1;
    uint32_t m_aulSatellitesTime[SAT_TIMES] = {};
    bool m_bAutoStore = false;
    uint8_t m_ucEndSurvey = MANUAL_SURVEY_END;
    uint8_t m_ucBeepFlags = 3; // bit 0 when it stops, bit 1 when the point is stored

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC*) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, OccupationConfigC>;

} // namespace QCF
