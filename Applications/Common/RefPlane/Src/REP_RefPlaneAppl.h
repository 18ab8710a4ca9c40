#pragma once
// The reference plane application (number 10035): the begin panel when the
// framework asks for one, the choice of task and plane, the new/edit plane
// screens and the measuring screen, in numbered slots (0 begin panel, 1
// choice, 2 new plane, 3 edit from measuring, 4 edit from the choice, 5
// measuring, 6 scan) rebuilt each time they are shown (the begin panel
// stays). Their closing codes lead from one to the next: 1 continue, 3
// quit, 1001 edit the plane in use, 1003 define a new plane, 1004 edit the
// chosen plane.
//
// Decisions:
// - The scan task is offered only on instrument type 0; this controller is
//   a receiver (type 1), so the task line holds the measuring task alone,
//   and slot 6 is never filled: a flow that leads to a slot with no screen
//   returns to the choice instead of leaving nothing shown.
#include "REP_RefPlaneModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace REP {

class PlaneComboLineCtrlC;

enum FlowResultT : long { RESULT_CONTINUE = 1, RESULT_QUIT = 3, RESULT_STAY = 1000, RESULT_EDIT_CURRENT = 1001,
                          RESULT_NEW_PLANE = 1003, RESULT_EDIT_CHOSEN = 1004 };

class ChooseTaskAndPlaneDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_TASK = 1, LINE_MODE = 2, LINE_PLANE = 3, LINE_POINTS = 4, LINE_RMS = 5, LINE_MAXIMUM = 6,
                        LINE_OFFSET = 7, LINE_COORD_TYPE = 8 };

    ChooseTaskAndPlaneDialogC(RefPlaneModelC* planeModel, GUI::ModelC* model);

    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    // 1003, 1004, 1 or 1000 (stay).
    long Check();
    GUI::ComboLineCtrlC* GetLine(LineT line) const;
    PlaneComboLineCtrlC* GetPlaneLine() const { return m_plane; }

    virtual void OnPlaneModeChanged(unsigned short event, unsigned long parameter);
    virtual void OnPlaneChanged(unsigned short event, unsigned long parameter);

private:
    RefPlaneModelC* m_model;
    OBS::ObserverC m_modeObserver;
    OBS::ObserverC m_planeObserver;
    GUI::ComboLineCtrlC* m_task;
    GUI::ComboLineCtrlC* m_mode;
    PlaneComboLineCtrlC* m_plane;
    GUI::ComboLineCtrlC* m_points;
    GUI::ComboLineCtrlC* m_rms;
    GUI::ComboLineCtrlC* m_maximum;
    GUI::ComboLineCtrlC* m_offset;
    GUI::ComboLineCtrlC* m_coordType;
};

class ChooseTaskAndPlaneControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_CHOOSE = 1;
    static constexpr long SUB_CONFIG = 1;

    ChooseTaskAndPlaneControllerC(RefPlaneModelC* planeModel, GUI::ModelC* model);

    ChooseTaskAndPlaneDialogC* GetChooseDialog() const { return m_dialog; }
    void OnF1Pressed() override;
    void OnSHF2Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    ChooseTaskAndPlaneDialogC* m_dialog;
};

class RefPlaneApplC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_NUMBER = 10035;
    enum SlotT : long { SLOT_BEGIN_PANEL = 0, SLOT_CHOOSE = 1, SLOT_NEW = 2, SLOT_EDIT_MEASURING = 3,
                        SLOT_EDIT_CHOICE = 4, SLOT_MEASURE = 5, SLOT_SCAN = 6 };
    static constexpr long BEGIN_PANEL_CONTROLLER = 100;

    RefPlaneApplC();

    void OnActiveControllerClosed(long id, long code) override;
    void OnInitApplication() override;
    // False only when the begin panel cannot be made.
    bool ActivateController(long id, bool show);
    RefPlaneModelC* GetPlaneModel() const;

protected:
    virtual GUI::ControllerC* CreateSurveyController() = 0;
    virtual GUI::ControllerC* CreateScanController() = 0;
};

namespace GPS {

class RefPlaneApplC : public REP::RefPlaneApplC {
public:
    void OnInitApplication() override;

protected:
    GUI::ControllerC* CreateSurveyController() override;
    GUI::ControllerC* CreateScanController() override { return nullptr; }
};

} // namespace GPS

} // namespace REP
