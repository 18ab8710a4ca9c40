#pragma once
// The occupation information screen (command 410): while the receiver
// stands on a point, how far the occupation has come (the share of its
// stop criterion done, the time to go, the time at the point, cycle slips,
// GDOP, the logging interval and the static observations); while it moves,
// since when five satellites are tracked, GDOP, the logging interval and
// the moving observations. The page is chosen when the screen opens; a
// change between static and moving closes the screen (CONT), and the user
// opens it again for the other page.
//
// Both pages renew their values on a timer of their own (static each
// second, moving each half second), reading the raw-data log once a tick,
// and show nothing while it does not record their kind of observations.
#include "Status/GBL_GpsStatusDevice.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace CSC {
class CommonStatusControllerC;
}
namespace QSC::SVY {
class SurveyControllerC;
}

namespace GBL {

class StaSurveyStaticDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long REFRESH_MS = 1000;

    StaSurveyStaticDlgC();

    void BuildDialog();
    // The values of the lines and whether the two progress lines are in use
    // with the occupation settings of the current set, then the page drawn
    // anew.
    void RefreshControls() override;

    GUI::ComboLineCtrlC* GetCompletedLine() const { return m_completed; }
    GUI::ComboLineCtrlC* GetTimeToGoLine() const { return m_timeToGo; }

private:
    // The values of the lines, with the logging interval of `staticRateMs`.
    void UpdateControls(unsigned long staticRateMs);

    GUI::ComboLineCtrlC* m_completed = nullptr;
    GUI::ComboLineCtrlC* m_timeToGo = nullptr;
    GUI::ComboLineCtrlC* m_timeAtPoint = nullptr;
    GUI::ComboLineCtrlC* m_cycleSlips = nullptr;
    GUI::ComboLineCtrlC* m_gdop = nullptr;
    GUI::ComboLineCtrlC* m_rate = nullptr;
    GUI::ComboLineCtrlC* m_observations = nullptr;
    QSC::SVY::SurveyControllerC* m_survey;
    CSC::CommonStatusControllerC* m_status;
    DevicePageRefreshC m_refresh;
};

class StaSurveyMovingDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long REFRESH_MS = 500;

    StaSurveyMovingDlgC();

    void BuildDialog();
    // The values of the lines, then the page drawn anew.
    void RefreshControls() override;

private:
    GUI::ComboLineCtrlC* m_fiveSatsSince = nullptr;
    GUI::ComboLineCtrlC* m_gdop = nullptr;
    GUI::ComboLineCtrlC* m_rate = nullptr;
    GUI::ComboLineCtrlC* m_observations = nullptr;
    QSC::SVY::SurveyControllerC* m_survey;
    DevicePageRefreshC m_refresh;
};

class StaSurveyOccupInfoControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    enum DialogIdT : long { OISD_OccupationInfoStatic = 0, OIMD_OccupationInfoMoving = 1 };

    StaSurveyOccupInfoControllerC();
    ~StaSurveyOccupInfoControllerC() override;

    void OnControllerActivated() override;
    void OnF1Pressed() override;

private:
    void OnStaticFlagChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_staticFlagObserver;
};

} // namespace GBL
