#pragma once
// The RTK prediction page: sub-page 3 of the real-time mode page (SHIFT F3
// for a rover), switching bit 0 of the correction input's flags
// (GBL_ConfigRtmeInFlagPage.h).
#include "GBL_ConfigRtmeInFlagPage.h"

namespace GBL {

class ConfigRTKPredictionControllerC : public ConfigRtmeInFlagControllerC {
public:
    ConfigRTKPredictionControllerC();
};

} // namespace GBL
