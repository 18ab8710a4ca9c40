#pragma once
// The RTK prediction page: sub-page 3 of the real-time mode page (SHIFT F3
// for a rover), switching bit 0 of the correction input's flags
// (GBL_ConfigRtmeInFlagPage.h).
#include "GBL_ConfigRtmeInFlagPage.h"

namespace GBL {

inline constexpr RtmeInFlagPageT RTK_PREDICTION_PAGE = {0x01, 7577, 5777, 7576,
                                                        &ConfigRealTimeModeModelC::SetPredictionUsed};

class ConfigRTKPredictionControllerC : public ConfigRtmeInFlagControllerC {
public:
    ConfigRTKPredictionControllerC() : ConfigRtmeInFlagControllerC(RTK_PREDICTION_PAGE) {}
};

} // namespace GBL
