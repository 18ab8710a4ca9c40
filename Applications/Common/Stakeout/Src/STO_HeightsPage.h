#pragma once
// The Heights page of the stake-out settings: the height offset (one value
// for the process, STO_ConfigModel.h), whether the design height may be
// edited on the stake page, and the terrain-model use. The terrain-model
// use is chosen before the stake-out starts: the line can be changed only
// while the begin panel is the active application's screen.
#include "STO_ConfigModel.h"

#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace STO {

class HeightsPageDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_HEIGHT_OFFSET = 1, LINE_EDIT_HEIGHT = 2, LINE_DTM_USE = 3 };

    HeightsPageDialogC(unsigned short applicationId, ConfigModelC* model);

    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_offset;
    GUI::ComboLineCtrlC* m_editHeight;
    GUI::ComboLineCtrlC* m_dtmUse;
};

} // namespace STO
