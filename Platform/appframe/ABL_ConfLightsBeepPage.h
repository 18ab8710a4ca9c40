#pragma once
// The lights and beep page: one yes/no line each for the screen
// illumination ("Light"), the touch screen and the beep of a lights and
// beep model.
//
// Decisions of this stand-in:
// - The page holds the model (a reference) for as long as it exists.
// - The lines show the model's values when the page is made and whenever it
//   is refreshed; UpdateData takes them into the model and marks the model
//   modified when one of them changed.
#include "appframe/ABL_ConfLightsBeepModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class ConfLightsBeepPageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TITLE_TOKEN = 7663;
    enum LineIdT : long { LINE_ILLUMINATION = 1, LINE_TOUCH_SCREEN = 2, LINE_BEEP = 3 };

    explicit ConfLightsBeepPageC(ConfLightsBeepModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfLightsBeepModelC* Model() const { return static_cast<ConfLightsBeepModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_illumination;
    GUI::ComboLineCtrlC* m_touchScreen;
    GUI::ComboLineCtrlC* m_beep;
};

} // namespace ABL
