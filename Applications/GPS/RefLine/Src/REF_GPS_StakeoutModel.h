#pragma once
// The GNSS stake-out model of the reference line application: the GNSS
// stake-out's model (stake point, differences, survey model of the
// measuring) on the reference line settings, joined with the reference line
// part (REF_StakeoutModel.h) on the run's reference. The application makes
// it once and holds it while its steps use it.
#include "REF_GPS_ConfigModel.h"
#include "REF_RefLineModel.h"
#include "REF_StakeoutModel.h"

#include "STO_GPS_StakeoutModel.h"

namespace REF::GPS {

class StakeoutModelC : public STO::GPS::StakeoutModelC, public REF::StakeoutModelC {
public:
    explicit StakeoutModelC(RefLineModelC* reference)
        : STO::GPS::StakeoutModelC(reference != nullptr ? dynamic_cast<ConfigModelC*>(reference->GetConfiguration())
                                                        : nullptr),
          REF::StakeoutModelC(reference)
    {
    }
    StakeoutModelC(const StakeoutModelC&) = delete;
    StakeoutModelC& operator=(const StakeoutModelC&) = delete;
};

} // namespace REF::GPS
