#pragma once
// The unattended run of a wake-up session, started instead of the usual
// start screen when the clock alarm switched the instrument on: it makes
// the session's configuration set active with the session's antenna height,
// opens the survey screen on the session's point with automatic start,
// store and end, tells its progress every 20 s on the message line and,
// when the firmware reports the session's end, stops the occupation and
// switches the firmware off. Nobody attends the run, so its end waits on no
// box: the occupation stops without the stop question, and boxes still open
// are closed without an answer before the switch-off. Leaving the survey
// screen before that cancels the session's end in the firmware.
#include "Wup/WUP_Info.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Timer.h"
#include "utilkit/String.h"

#include <string>

namespace ODM {
class DbDatabaseC;
}
namespace SDI {
class PositionC;
}

namespace GBL {

class SurveyControllerC;

class WakeUpSurveyApplicationC : public OBS::CommandC, public GUI::SingleControllerAppC {
public:
    static constexpr long PROGRESS_MS = 20000;
    // The survey modifier of the run: end the survey, start at once, store
    // at once.
    static constexpr unsigned long RUN_MODIFIER = 0x4A;

    WakeUpSurveyApplicationC();
    ~WakeUpSurveyApplicationC() override;

    void OnActiveControllerClosed(long id, long code) override;
    void OnWakeUpNotify(unsigned short event, unsigned long type);
    void OnTimerNotify(unsigned short event, unsigned long param);

    // Whether the clock alarm of a session switched the instrument on.
    static bool IsWakeUpSessionStart();
    // The session whose run started the instrument; false without one.
    static bool GetActiveWakeUpSession(WUP::InfoC& info);
    // The database name of the active session's job on its device, as the
    // job store names it; empty without a session or such a job.
    static std::string GetMeasJobFileName();
    static ABL::AppSystemInfoC::eDevicesT GetMeasJobDevice();

    SurveyControllerC* GetSurveyController() const { return m_poSurveyController; }
    unsigned short GetSessionId() const { return m_sessionId; }
    bool IsSessionEnd() const { return m_bSessionEnd; }

private:
    // How often the switch-off closes boxes that opened again before it
    // gives up to the stop handler's refusal.
    static constexpr int SWITCH_OFF_PASSES = 10;

    // Asks the stop handler to switch the firmware off, with the run taken
    // out of the applications it closes; open boxes are closed first.
    static void SwitchOff(int passes);
    // The position of the job's point `id`; false without one.
    bool GetPosition(const char16_t* id, ODM::DbDatabaseC* database, SDI::PositionC& position) const;

    SurveyControllerC* m_poSurveyController = nullptr;
    GUI::TimerC m_timer;
    bool m_bSessionEnd = false;
    unsigned short m_sessionId = 0;
    OBS::ObserverC m_wakeUpObserver;
    OBS::ObserverC m_timerObserver;
};

} // namespace GBL
