/*
 * Runs one firmware life from start to switch-off on the calling thread. The task manager, main
 * task, controller and alive timer are locals built in that order, so each is destroyed before
 * those it was built on. The system start is only queued to the main task; this thread then stays
 * in the heartbeat loop until that task stops. An exception that reaches this thread ends the run
 * as FAILED.
 */
#include "Qmn/QMN_MainFirmware.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Qmn/QMN_CorvoMainController.h"
#include "Qmn/Qmn_Tsk/QMN_TSK_TaskMgr.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr unsigned char MAIN_TASK_ID = 36;
constexpr unsigned short MAIN_QUEUE_LENGTH = 48;
constexpr unsigned long HEARTBEAT_MS = 1000;
// Consecutive missed heartbeats tolerated before the emergency switch-off.
constexpr uint8_t MAX_MISSED_HEARTBEATS = 10;

void switchOff()
{
    SYS_PANIC_UNLESS_OK(BSS::HAL::HardwareControllerC::switchSystemOff());
}

// Runs on the caller's thread until the main task has stopped.
void watchHeartbeat(BSS::TSK::CommandTaskC& mainTask, CMN::SystemWatchdogC& watchdog)
{
    uint8_t missed = 0; // wraps after 255 like the board's counter
    while (!mainTask.waitForStop(static_cast<long>(HEARTBEAT_MS))) {
        // isAlive also holds while supervision is off.
        if (watchdog.isAlive()) {
            QMN::FirmwareStatusC::countHeartbeat();
            // Clearing the flag makes the next interval count as alive only if a new sign of life
            // arrives in it.
            watchdog.resetAliveFlag();
            missed = 0;
            continue;
        }
        ++missed;
        // Ten misses in a row pass; the eleventh, about eleven seconds after the last good check,
        // switches off. The loop goes on until the main task has stopped.
        if (missed > MAX_MISSED_HEARTBEATS) {
            std::printf("system watchdog emergency off\n");
            switchOff();
        }
    }
}

} // namespace

void mainFirmware()
{
    QMN::FirmwareStatusC::begin();
    BSS::ERR::setPanicVersionInfo(0);
    BSS::ERR::enablePanicMessageForPort(0);
    BSS::ERR::enablePanicMessageForPort(4);

    bool started = false;
    try {
        QMN::TSK::TaskMgrC taskManager;
        BSS::TSK::CommandTaskC mainTask(MAIN_TASK_ID, MAIN_QUEUE_LENGTH);
        QMN::CorvoMainControllerC controller(&mainTask);
        BSS::TSK::TimeServiceRequestC aliveTimer(BSS::TIM::RateC(HEARTBEAT_MS), 0,
                                                 &QMN::CorvoMainControllerC::onAliveTimer, &controller, false);
        mainTask.init(BSS::TSK::StartModeT{0});
        mainTask.start(BSS::TSK::StartModeT{0});
        // From here on an exception is reported as "firmware run" instead of "main task start".
        started = true;
        SYS_PANIC_UNLESS_OK(mainTask.attachTimeRequest(&aliveTimer));
        SYS_PANIC_UNLESS_OK(mainTask.requestExecution(&QMN::CorvoMainControllerC::startSystem, &controller, 0, 0));

        watchHeartbeat(mainTask, controller.getWatchdog());

        mainTask.detachTimeRequest(&aliveTimer);
        mainTask.cleanup(BSS::TSK::StopModeT{0});
        switchOff();
        // Has no effect if a failure was recorded during the run, since setState keeps FAILED.
        QMN::FirmwareStatusC::setState(QMN::FirmwareStateT::SWITCHED_OFF);
    } catch (...) {
        QMN::FirmwareStatusC::fail(started ? "firmware run" : "main task start", std::current_exception());
    }
}
