#pragma once
// The task wizard's stringline list, opened from the individual-stringline
// map page: the selected layer's stringlines by number and name, the
// layer's centreline selected; F1 makes the selected stringline the chosen
// line and the layer's centreline and closes with code 1.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class ObjectWizardListDialogC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long DIALOG_ID = 5;
    enum ColumnT : long { COL_NUMBER = 0, COL_NAME = 1 };

    ObjectWizardListDialogC();

    void OnInitDialog() override;
    // Shown: the layer's centreline selected.
    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    GUI::ListMultiColCtrlC* m_list = nullptr;
};

class ObjectWizardListControllerC : public GUI::ControllerC {
public:
    static constexpr long CLOSE_CHOSEN = 1;

    ObjectWizardListControllerC();

    void OnInitController() override;
    void OnF1Pressed() override;
};

} // namespace WYM
