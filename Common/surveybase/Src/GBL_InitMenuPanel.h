#pragma once
// The sub-screen of the survey screen that chooses how the real-time
// ambiguities are initialised again: moving, static, or on a known point of
// the job. The survey screen reads the choice when the sub-screen closed
// with EC_KEY_CONT: the mode and, for a known point, its WGS84 ellipsoidal
// position, point id and unique id.
//
// While the receiver's position is not fixed (coordinate sub-class 4) the
// user is asked first whether to go on; no closes the sub-screen with
// EC_KEY_BACK.
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/String.h"

#include <memory>

namespace GBL {

class SurveyInitMenuC : public GUI::MenuDialogC, public GUI::ModelHandlerC {
public:
    enum InitModeT : long { IM_Moving = 1, IM_Static = 2, IM_KnownPoint = 3 };

    SurveyInitMenuC();
};

class InitMenuPanelControllerDataC;

class InitMenuPanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_MENU = 0;
    static constexpr long CTRL_POINT_SELECTION = 1;

    InitMenuPanelControllerC();
    ~InitMenuPanelControllerC() override;
    InitMenuPanelControllerC(const InitMenuPanelControllerC&) = delete;
    InitMenuPanelControllerC& operator=(const InitMenuPanelControllerC&) = delete;

    SurveyInitMenuC::InitModeT GetInitMode() const;
    // The known point's WGS84 ellipsoidal position; empty before one was chosen.
    const SDI::PositionC& GetInitPosition() const;
    const StringC& GetInitPointID() const;
    unsigned long GetUniqueID() const;

    bool ConfirmClose(bool) override { return true; }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;
    void OnActiveControllerClosed(long id, long result) override;

protected:
    InitMenuPanelControllerDataC* GetData() const { return m_data.get(); }

private:
    void OnSelectionDone(unsigned short event, unsigned long id);
    void ChooseMode(long mode);
    // Takes the point list's current point; false (with its message shown)
    // when it cannot be used.
    bool TakeKnownPoint();

    std::unique_ptr<InitMenuPanelControllerDataC> m_data;
    SurveyInitMenuC* m_menu;
    OBS::ObserverC m_menuObserver;
};

} // namespace GBL
