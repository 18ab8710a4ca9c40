#pragma once
// The point occupation page (controller 413): edits how a point is occupied
// (GBL_ConfigPointOccupationModel.h). The status screens also make one
// without showing it, to ask the loaded model which stop criteria are in
// force.
#include "GBL_ConfigPointOccupationModel.h"
#include "appframe/ABL_ConfigController.h"

namespace GBL {

class ConfigPointOccupationControllerC : public ABL::ConfigControllerC {
public:
    // With a model of its own, holding the model's initial values.
    ConfigPointOccupationControllerC();

    ConfigPointOccupationModelC* GetModel() const
    {
        return static_cast<ConfigPointOccupationModelC*>(GUI::ControllerC::GetModel());
    }

    // Fills the model from its configuration set: the raw-data logging
    // rate, the real-time mode and the occupation item. An item that cannot
    // be read is logged and its defaults are taken. False only without a
    // model.
    [[nodiscard]] bool LoadConfigData() override;
};

} // namespace GBL
