#pragma once
// The framework's survey application: the application a measuring screen
// runs in, holding the application's settings model. A screen of the
// application takes the settings from here instead of loading its own, so
// that a setting changed in the application reaches the screen at once.
//
// Decisions of this stand-in:
// - The application holds one controller (id 1), as SingleControllerAppC.
// - The settings model is held (reference counted) from SetConfigModel
//   until the application goes or another model is set; null: none.
#include "appframe/ABL_SingleControllerApp.h"

namespace ABL {

class SurveyC : public SingleControllerAppC {
public:
    // False when the model handler refuses the model.
    [[nodiscard]] bool SetConfigModel(GUI::ModelC* model) { return m_configModel.SetModel(model); }
    [[nodiscard]] GUI::ModelC* GetConfigModel() const { return m_configModel.GetModel(); }

private:
    GUI::ModelHandlerC m_configModel;
};

} // namespace ABL
