#pragma once
// The display page: choice lines for the decimal places of distances (0 to
// 4) and angles (0 to 5), the order of grid coordinates and the update rate
// (0.1, 0.2, 0.5, 1, 2 and 5 s) of a display model.
//
// Decisions of this stand-in:
// - The page holds the model (a reference) for as long as it exists.
// - A stored value a line does not offer leaves the line's item as it was
//   (the first when the page is made), as on the units page. An update rate
//   the rate line does not offer (the receiver's position rate may be any)
//   stays the model's until the user chooses another on the line.
// - The lines show the model's values when the page is made and whenever it
//   is refreshed; UpdateData takes them into the model and marks the model
//   modified when one of them changed.
#include "appframe/ABL_ConfigDisplayModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class ConfigDisplayPageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TITLE_TOKEN = 5995;
    enum LineIdT : long { LINE_DECIMALS_DISTANCE = 1, LINE_DECIMALS_ANGLE = 2, LINE_GRID_ORDER = 3, LINE_RATE = 4 };

    explicit ConfigDisplayPageC(ConfigDisplayModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigDisplayModelC* Model() const { return static_cast<ConfigDisplayModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_decimalsDistance;
    GUI::ComboLineCtrlC* m_decimalsAngle;
    GUI::ComboLineCtrlC* m_gridOrder;
    GUI::ComboLineCtrlC* m_rate;
};

} // namespace ABL
