#pragma once
// The firmware's main controller on task 36: keeps the heartbeat flag that
// the firmware entry watches, starts the system object and stops it on a
// shutdown request or a manual switch-off. A start that fails is recorded
// in the firmware status with its reason, undone, and ends the main task.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Cmn/CMN_SystemWatchdog.h"

namespace BSS::TSK {
class CommandTaskC;
}

namespace QMN {

class CorvoMainControllerC : public BSS::TSK::CommandC {
public:
    explicit CorvoMainControllerC(BSS::TSK::CommandTaskC* task);
    virtual ~CorvoMainControllerC() = default;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Commands, each run on the main task.
    void onAliveTimer(unsigned short event, unsigned long param);
    void startSystem(unsigned short event, unsigned long param);
    void onShutdownRequest(unsigned short event, unsigned long param);

    CMN::SystemWatchdogC& getWatchdog() { return m_watchdog; }

private:
    CMN::SystemWatchdogC m_watchdog;
    BSS::TSK::CommandTaskC* m_task;
    BSS::TSK::ObserverCmdGenC m_shutdownObserver;
    BSS::TSK::ObserverCmdGenC m_manualOffObserver;
};

} // namespace QMN
