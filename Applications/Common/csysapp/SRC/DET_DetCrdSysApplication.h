#pragma once
// The coordinate system determination (application 10030): a wizard of
// panels over one shared model. The panel state machine decides, each time
// a panel closes, which panel comes next: forward (close kind 1), back (2)
// or the end of the application (3).
//
// Normal procedure: begin 0 -> type 1 -> parameters 2 -> pairs 10 ->
// residuals 11 -> store 12, or 0 -> 10 straight for an existing system.
// Localisation: parameters 2 -> common point 20 -> coordinate system 23
// for a classic 3D system; 20 -> rotation 21 -> scale 22 -> 23 for a
// one-step or two-step system.
#include "DET_DetCrdSysModel.h"

#include "appframe/ABL_DefaultExecuteTester.h"
#include "uikit/GUI_AppBase.h"

namespace DET {

class DetCrdSysApplicationC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_NUMBER = 10030;
    enum PanelT : long { PANEL_BEGIN = 0, PANEL_TRAFO_TYPE = 1, PANEL_PARAMETER = 2, PANEL_MATCH_TABLE = 10,
                         PANEL_CHECK_RESID = 11, PANEL_STORE = 12, PANEL_COMMON_POINT = 20, PANEL_ROTATION = 21,
                         PANEL_SCALE = 22, PANEL_CRD_SYS = 23 };
    static constexpr unsigned short CAPTION_DETERMINE = 134;
    static constexpr unsigned short CAPTION_UPDATE = 104;

    DetCrdSysApplicationC();
    ~DetCrdSysApplicationC() override;

    DetCrdSysModelC* GetDetModel() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnActiveControllerClosed(long id, long kind) override;
    void OnApplicationClosed(long /*code*/) override {}
    void Run(bool show = true) override;

private:
    // Creates panel `id`, adds and shows it; false when this build has none.
    bool openPanel(long id);
};

// Refuses the start while a command of listing type 64 runs.
class DetCrdSysExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    static constexpr unsigned long BLOCKING_COMMAND_TYPES = 64;
    static constexpr unsigned long MSG_BLOCKED = 955;

    bool CanExecute() override;
};

} // namespace DET
