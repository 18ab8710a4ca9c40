#pragma once
// A reference-station occupation: the receiver sends corrections from a
// known output position while it runs.
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

#include <cstdint>

namespace QSC::SVY {

// The station texts of the CMR description: the point id whole (the long
// station id) and cut to 8 characters (the short station id), and the code.
struct RefCMRExtraInfoT {
    char longId[17] = {};
    char shortId[9] = {};
    char code[17] = {};
    bool flag1 = false;
    bool flag2 = false;
};

struct RefRTCM3ExtraInfoT {
    uint32_t value = 0;
};

class RefOccupationC : public OccupationC {
public:
    static constexpr unsigned POINT_ID_LENGTH = 17;

    // Only a position in the engine's system (ellipsoidal, WGS 84,
    // ellipsoidal height); RC_NOTOK otherwise.
    [[nodiscard]] long setRefOutPosition(const ODM::PositionC& position, float antennaHeight, bool vertical);
    long getRefOutPosition(ODM::PositionC& position, float& antennaHeight, bool& vertical);
    long setDbInfo(unsigned long dbId, const char16_t* pointId);
    [[nodiscard]] long getPointId(char16_t* pointId);
    void clearDbInfo();
    long setCMRExtraInfo(const RefCMRExtraInfoT& info);
    [[nodiscard]] long getCMRExtraInfo(RefCMRExtraInfoT* info);
    void clearCMRExtraInfo();
    long setRTCM3ExtraInfo(const RefRTCM3ExtraInfoT& info);
    void clearRTCM3ExtraInfo();

protected:
    [[nodiscard]] long beforeStart() override;
    long onStart() override;
    long onStop(bool abort) override;

private:
    bool m_outputSet = false;
    ODM::PositionC m_outputPosition;
    float m_antennaHeight = 0.0f;
    bool m_vertical = true;
    bool m_cmrSet = false;
    RefCMRExtraInfoT m_cmr;
    bool m_rtcm3Set = false;
    RefRTCM3ExtraInfoT m_rtcm3;
    unsigned long m_dbId = 0;
    char16_t m_pointId[POINT_ID_LENGTH + 1] = {};
};

} // namespace QSC::SVY
