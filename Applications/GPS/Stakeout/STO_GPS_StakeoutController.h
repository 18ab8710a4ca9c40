#pragma once
// The GNSS stake-out controller (controller 1001): the common stake-out
// controller joined with the measurement engine. It works on a GNSS
// stake-out model (made on a configuration of its own when none is given)
// that is also the measurement's survey model, owns the difference
// computation, and on request its configuration screen (controller 0) and
// the difference check (controller 2). Other applications make it by id
// and fill the model's hand-over values before it is shown.
#include "STO_GPS_ConfigModel.h"
#include "STO_GPS_StakeoutCalculator.h"
#include "STO_GPS_StakeoutModel.h"
#include "STO_StakeoutController.h"

#include "GBL_Measurement.h"

namespace STO::GPS {

class StakeoutControllerC : public STO::StakeoutControllerC, public GBL::MeasurementC {
public:
    static constexpr long CONTROLLER_ID = 1001;
    static constexpr long CONFIG_CONTROLLER_ID = 0;
    static constexpr long DIFF_CHECK_CONTROLLER_ID = 2;

    // Any pointer may be null; the defaults are controller 1001 as the
    // framework makes it by id.
    explicit StakeoutControllerC(GUI::ApplicationC* application = nullptr, ConfigModelC* config = nullptr,
                                 StakeoutModelC* model = nullptr, bool withStakeDialog = true,
                                 bool withConfigController = true, bool withDiffCheckController = true);

    StakeoutModelC* GetModel() const { return dynamic_cast<StakeoutModelC*>(STO::StakeoutControllerC::GetModel()); }
    StakeoutCalculatorC& GetCalculator() { return m_calculator; }

    void UpdateDisplay(GBL::SurveyStateT state) override;

private:
    StakeoutCalculatorC m_calculator;
};

} // namespace STO::GPS
