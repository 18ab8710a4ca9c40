#include "STO_StakeoutController.h"

#include "STO_ConfigController.h"

namespace STO {

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application)
{
    SetTxtApplicationId(application != nullptr ? application->GetTxtApplicationId()
                                               : static_cast<long>(ConfigControllerC::APPLICATION_NUMBER));
}

bool StakeoutControllerC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<StakeoutModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ControllerC::SetModel(model);
}

} // namespace STO
