#include "appframe/ABL_ConfigController.h"

namespace ABL {

bool ConfigControllerC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ControllerC::SetModel(model);
}

bool ConfigControllerC::LoadConfigData()
{
    ConfigModelC* model = GetConfigModelC();
    return model != nullptr && model->LoadConfigData();
}

bool ConfigControllerC::StoreConfigData()
{
    ConfigModelC* model = GetConfigModelC();
    return model != nullptr && model->StoreConfigData();
}

void ConfigControllerC::OnFirstShow()
{
    // The page shows the model's defaults when there is nothing to load.
    static_cast<void>(LoadConfigData());
    GUI::ControllerC::OnFirstShow();
}

} // namespace ABL
