#include "STO_GPS_StakeoutController.h"

#include "STO_GPS_ConfigController.h"
#include "STO_GPS_DiffCheck.h"

namespace STO::GPS {

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application, ConfigModelC* config,
                                         StakeoutModelC* model, bool /*withStakeDialog*/,
                                         bool withConfigController, bool withDiffCheckController)
    : STO::StakeoutControllerC(application)
{
    if (config == nullptr && model != nullptr) {
        config = model->GetConfigModel();
    }
    if (config == nullptr) {
        config = new ConfigModelC;
    }
    // Held here until the model and the configuration screen hold it.
    config->AddRef();
    if (model == nullptr) {
        model = new StakeoutModelC(config);
    }
    (void)STO::StakeoutControllerC::SetModel(model); // a stake-out model is always taken
    SetSurveyModel(model);
    if (withConfigController) {
        auto* configController = new ConfigControllerC(this, config);
        if (!AddController(CONFIG_CONTROLLER_ID, configController, false)) {
            delete configController;
        }
    }
    if (withDiffCheckController) {
        auto* diffCheck = new DiffCheckControllerC(this, model);
        if (!AddController(DIFF_CHECK_CONTROLLER_ID, diffCheck, false)) {
            delete diffCheck;
        }
    }
    (void)config->Release(); // whoever took it holds it now
}

// The stake page that shows the survey state comes with the stake-out
// dialog; until then there is nothing to refresh.
void StakeoutControllerC::UpdateDisplay(GBL::SurveyStateT /*state*/) {}

} // namespace STO::GPS
