#pragma once
// The GNSS reference line application's settings: the GNSS stake-out's
// settings (orientation, stake mode, checks, beep) followed by the
// reference line part (display mask name, height setting, edit height).
// Each part raises its own events on its own change subject; a holder of
// one part reaches the other with a cast.
#include "REF_ConfigModel.h"
#include "STO_GPS_ConfigModel.h"

namespace REF::GPS {

class ConfigModelC : public STO::GPS::ConfigModelC, public REF::ConfigModelC {
public:
    ConfigModelC() = default;
    ConfigModelC(const ConfigModelC&) = delete;
    ConfigModelC& operator=(const ConfigModelC&) = delete;
};

} // namespace REF::GPS
