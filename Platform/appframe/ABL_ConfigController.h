#pragma once
// The controller of a configuration page: a screen controller whose model
// is a configuration model.
//
// Decisions of this stand-in:
// - The framework loads the page's data once, when the page is first
//   shown, before the page's own OnInitController; a load that fails leaves
//   the model's defaults on the page.
// - LoadConfigData and StoreConfigData hand over to the model's; false
//   without a model. Pages that load or store more override them.
// - SetModel takes only configuration models (or null); any other model is
//   refused and stays the caller's.
#include "appframe/ABL_ConfigControllerI.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_AppBase.h"

namespace ABL {

class ConfigControllerC : public GUI::ControllerC, public ConfigControllerI {
public:
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigModelC* GetConfigModelC() const { return static_cast<ConfigModelC*>(GetModel()); }

    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override;

protected:
    GUI::ModelC* GetConfigModel() const override { return GetModel(); }
    void OnFirstShow() override;
};

} // namespace ABL
