#pragma once
// Panel 23: the system a one-point localisation made, named and stored
// (F1, UtilitiesC::StoreCrdSys). In a classic 3D system the strict form
// shows the three shifts and, on F2, what they amount to in the local grid
// at the common point (the WGS84 point through the system with and without
// the transformation). In a one-step or two-step system the plain form
// shows the plane part: shifts, rotation (arc seconds), scale (as its
// deviation from 1, or on F4 as the factor) and rotation origin.
//
// The plane part runs forward, projection grid to local, while the scale
// panel's R / (R + h) reduces ground to the ellipsoid: the plain form
// stores 1 - (s - 1) = 2 - s (about (R + h) / R) in place of the
// determined s. It does so once per determined scale: again F1 after a
// failed store stores the same value, and leaving the panel back gives the
// model its determined scale again (RestoreDeterminedScale).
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

class CrdSystemDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_SHIFT_X = 2, LINE_SHIFT_Y = 3, LINE_ROTATION = 4, LINE_SCALE = 5,
                        LINE_ORIGIN_X = 6, LINE_ORIGIN_Y = 7 };

    CrdSystemDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    void OnF4Pressed() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const { return m_lines[line - LINE_NAME]; }
    // 0: the scale as its deviation from 1; 1: the factor.
    int GetScaleDisplayMode() const { return m_scaleMode; }
    // The determined scale back into the model when StoreToModel replaced it.
    void RestoreDeterminedScale();

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void setScaleForm(int mode, double scale);

    unsigned short m_text;
    GUI::ComboLineCtrlC* m_lines[7];
    int m_scaleMode = 0;
    // The scale the determination gave, while the model holds 2 - s.
    std::optional<double> m_determinedScale;
};

class CrdSysPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_CRD_SYS = 0;

    CrdSysPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    // Null in the form the system's kind does not use.
    StrictCrdSystemDialogC* GetStrictDialog() const
    {
        return dynamic_cast<StrictCrdSystemDialogC*>(GetDialog(DLG_CRD_SYS));
    }
    CrdSystemDialogC* GetPlainDialog() const { return dynamic_cast<CrdSystemDialogC*>(GetDialog(DLG_CRD_SYS)); }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
};

} // namespace DET
