#pragma once
// The Heights page of the reference line settings: where the heights of the
// reference come from and whether the design height is edited. The height
// setting is chosen before the work starts: inside a running reference line
// application the line can be changed only while its begin panel is shown.
// An edit-height change goes to the stake-out part of the model as well.
#include "REF_ConfigModel.h"

#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace REF {

class HeightsPageDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_HEIGHT_SETTING = 1, LINE_EDIT_HEIGHT = 2 };

    // `model` is the whole settings model (a GUI::ModelC with a reference
    // line part).
    HeightsPageDialogC(unsigned short applicationId, GUI::ModelC* model);

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_heightSetting;
    GUI::ComboLineCtrlC* m_editHeight;
};

} // namespace REF
