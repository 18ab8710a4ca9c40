#pragma once
// Panel 23: the system a one-point localisation made, named and stored
// (F1, UtilitiesC::StoreCrdSys). In a classic 3D system the strict form
// shows the three shifts and, on F2, what they amount to in the local grid
// at the common point (the WGS84 point through the system with and without
// the transformation).
#include "DET_DetCrdSysModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <memory>
#include <optional>

namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class StrictCrdSystemDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_X = 2, LINE_Y = 3, LINE_Z = 4 };

    StrictCrdSystemDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    void OnF2Pressed() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;
    bool IsShowingGridDifferences() const { return m_gridShown; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void ComputeGridDifferences();
    void showShifts();

    unsigned short m_text;
    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_lines[3];
    bool m_gridShown = false;
    std::optional<SDI::CoordinatePointC> m_gridDifferences;
};

class CrdSysPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_CRD_SYS = 0;

    CrdSysPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    StrictCrdSystemDialogC* GetStrictDialog() const
    {
        return dynamic_cast<StrictCrdSystemDialogC*>(GetDialog(DLG_CRD_SYS));
    }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
};

} // namespace DET
