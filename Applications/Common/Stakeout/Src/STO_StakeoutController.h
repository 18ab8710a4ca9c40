#pragma once
// The stake-out controller's part that does not depend on the sensor: it
// holds the stake-out model (STO_StakeoutModel.h) and carries the text
// application of the stake-out. The sensor's controller derives from it
// and makes the model.
#include "STO_StakeoutModel.h"

#include "uikit/GUI_AppBase.h"

namespace STO {

class StakeoutControllerC : public GUI::ControllerC {
public:
    explicit StakeoutControllerC(GUI::ApplicationC* application);

    // Only a stake-out model is taken.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    StakeoutModelC* GetModel() const { return dynamic_cast<StakeoutModelC*>(GUI::ControllerC::GetModel()); }
};

} // namespace STO
