#pragma once
// The height filter page: sub-page 4 of the real-time mode page (SHIFT F4
// for a rover), switching bit 1 of the correction input's flags
// (GBL_ConfigRtmeInFlagPage.h).
#include "GBL_ConfigRtmeInFlagPage.h"

namespace GBL {

class ConfigHeightFilterControllerC : public ConfigRtmeInFlagControllerC {
public:
    ConfigHeightFilterControllerC();
};

} // namespace GBL
