/*
 * Bundles the device controllers, the subjects others can observe and one command task into a
 * single object that callers reach through getInstance. Callers either take a device controller
 * from a getter and use it directly, or hand in a shutdown or reboot request. Observers and time
 * requests are members beside the task, and the process methods all take the same event and param
 * pair. The switch-off command is kept in static storage, apart from any instance.
 */
#pragma once
// The firmware's single entry to the board: power board, clock, flash,
// NV-RAM image and memory devices. Its task supervises power, detects an
// irregular end of the previous run, keeps the clock informed and arbitrates
// shutdown and reboot requests; switchSystemOff runs the one registered
// switch-off command after the firmware has stopped.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_RTCController.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

namespace BSS::TIM {
class GpsC;
}

namespace BSS::HAL {

// A switch-off command, owned by the hardware controller once registered
// (commands in general are not deleted through CommandC).
class ShutdownCommandC : public BSS::TSK::CommandC {
public:
    // Virtual, so that the owner can delete a command through a ShutdownCommandC pointer and the
    // derived destructor still runs.
    virtual ~ShutdownCommandC() = default;
};

class HardwareControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    // Power warning events.
    enum PowerWarningT : unsigned short {
        // The underlying type is unsigned short so that a value fits the event argument of
        // notifyPowerWarning and execute unchanged.
        PW_LOW_BATTERY = 0, PW_CRITICAL_BATTERY = 1, PW_NO_BATTERY = 2, PW_IRREGULAR_SHUTDOWN = 3,
        PW_BATTERY_TOO_COLD = 4, PW_BATTERY_TOO_HOT = 5, PW_BATTERY_NORMAL = 6
    };
    // Everything needed to run the switch-off command later: the command and the three arguments
    // for its execute. A null command is the state before a registration.
    struct ShutdownCommandInfoT {
        ShutdownCommandC* command = nullptr;
        BSS::TSK::Param0T param0;
        unsigned short event = 0;
        unsigned long param = 0;
    };
    static constexpr unsigned char TASK_ID = 15;
    // The queue is bounded, which is why post and the requests built on it can be refused and
    // return a result.
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr unsigned long CHECK_PERIOD_MS = 10000;
    static constexpr unsigned long TEMPERATURE_PERIOD_MS = 60000;

    HardwareControllerC();
    ~HardwareControllerC() override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    // Hands out the static pointer as it stands and creates nothing, so it is no lazy singleton.
    static HardwareControllerC* getInstance() { return c_poInstance; }
    // This and the getters below return addresses of members, so the pointers are valid only as
    // long as the controller itself lives; callers must not delete them.
    EFIControllerC* getEFIController() { return &m_efi; }
    RTCControllerC* getRTCController() { return &m_rtc; }
    FlashControllerC* getFlashController() { return &m_flash; }
    CommonNvRamControllerC* getNvRamController() { return &m_nvram; }
    FlashBackupC* getFlashBackup() { return &m_flashBackup; }
    MemDeviceControllerC* getMemDeviceController() { return &m_memDevices; }
    BSS::TSK::CommandTaskC* getHWControlTask() { return &m_task; }
    BSS::TSK::SubjectC* getShutdownRequestSubject() { return &m_shutdownSubject; }
    BSS::TSK::SubjectC* getBatteryStatusSubject() { return &m_batteryStatusSubject; }
    BSS::TSK::SubjectC* getPowerWarningSubject() { return &m_powerWarningSubject; }

    // Independent of resetIrregularShutdown, which clears only the pending warning: the answer
    // given here stays the same after it.
    bool wasIrregularShutdown() const { return m_irregularShutdown; }
    void resetIrregularShutdown() { m_irregularWarningPending = false; }
    // A constant answer; no measurement stands behind it.
    bool isBackupBatteryOk() const { return true; }

    void requestShutdown(unsigned short seconds);
    void requestShutdown(const BSS::TIM::GpsC& at);
    // The result decides who owns the command: after a refusal it still belongs to the caller, who
    // would otherwise leak it.
    [[nodiscard]] long requestShutdownExecution(ShutdownCommandC* command, BSS::TSK::Param0T param0, unsigned short event,
                                  unsigned long param);
    [[nodiscard]] long requestRebootExecution(ShutdownCommandC* command, BSS::TSK::Param0T param0, unsigned short event,
                                unsigned long param);
    // The four overloads combine a shutdown given as a delay or a point in time with a power-on
    // given as minutes or a point in time. The types bound the delays: at most 65535 seconds, a
    // little over 18 hours, and 255 minutes, 4 hours 15 minutes.
    void requestReboot(unsigned short seconds, unsigned char minutes);
    void requestReboot(const BSS::TIM::GpsC& at, unsigned char minutes);
    void requestReboot(const BSS::TIM::GpsC& shutdownAt, const BSS::TIM::GpsC& powerOnAt);
    void requestReboot(unsigned short seconds, const BSS::TIM::GpsC& powerOnAt);

    // Static, as c_ShutdownCommandInfo is, so it can be called without a controller object at
    // hand.
    [[nodiscard]] static long switchSystemOff();

private:
    // The process methods take the event and param of execute but not its param0.
    void processShutdown(unsigned short event, unsigned long param);
    void processTimeChange(unsigned short event, unsigned long param);
    void processTimeZoneChange(unsigned short event, unsigned long param);
    void processAlarmTimeChange(unsigned short event, unsigned long param);
    void processPowerCheck(unsigned short event, unsigned long param);
    void processBatteryChange(unsigned short event, unsigned long param);
    void processBatteryTemperatureCheck(unsigned short event, unsigned long param);
    void synchronize(unsigned short event, unsigned long param);
    void processBspTasks(unsigned short event, unsigned long param);

    [[nodiscard]] long registerShutdownCommand(ShutdownCommandC* command, BSS::TSK::Param0T param0, unsigned short event,
                                 unsigned long param);
    // RC_OK, or RC_NOTOK when the task's queue refused the command.
    [[nodiscard]] long post(BSS::TSK::Param0T param0, unsigned short event = 0, unsigned long param = 0);
    // Posts the switch-off; when refused, the registered command is dropped
    // again (it stays the caller's) and the refusal returned.
    [[nodiscard]] long postShutdown();
    void setAlarm(const BSS::TIM::GpsC& at);
    void stopForBattery(const char* reason);
    void notifyPowerWarning(unsigned short event, unsigned long param);

    // Members are built in the order declared and destroyed in reverse, so the task and the
    // subjects exist before the device controllers, observers and time requests and outlive them.
    // Keep that in mind when moving a member.
    BSS::TSK::CommandTaskC m_task;
    BSS::TSK::SubjectC m_shutdownSubject;
    BSS::TSK::SubjectC m_batteryStatusSubject;
    BSS::TSK::SubjectC m_powerWarningSubject;
    EFIControllerC m_efi;
    RTCControllerC m_rtc;
    FlashControllerC m_flash;
    CommonNvRamControllerC m_nvram;
    FlashBackupC m_flashBackup;
    MemDeviceControllerC m_memDevices;
    BSS::TSK::ObserverCmdGenC m_alarmTimeObserver;
    BSS::TSK::ObserverCmdGenC m_currentTimeObserver;
    BSS::TSK::ObserverCmdGenC m_timeZoneObserver;
    BSS::TSK::ObserverCmdGenC m_batteryObserver;
    BSS::TSK::TimeServiceRequestC m_clockRequest;
    BSS::TSK::TimeServiceRequestC m_powerCheckRequest;
    BSS::TSK::TimeServiceRequestC m_temperatureRequest;
    BSS::TSK::TimeServiceRequestC m_shutdownRequest;
    // Start values held per object, not constants; the critical level lies below the low one.
    unsigned short m_lowBatteryLevel = 30;
    unsigned short m_criticalBatteryLevel = 10;
    bool m_stopOnTemperature = true;
    bool m_lowTemperaturePending = false;
    bool m_highTemperaturePending = false;
    // Signed, because the low limit is below zero.
    short m_lowTemperatureLimit = -25;
    short m_highTemperatureLimit = 75;
    unsigned short m_lastBatteryEvent = 0xFFFF;
    unsigned long m_lastBatteryParam = 0xFFFFFFFF;
    // The start value lies outside the 0 to 6 of PowerWarningT, so no real warning equals it.
    unsigned short m_lastWarningEvent = 0xFFFF;
    unsigned long m_lastWarningParam = 0xFFFFFFFF;
    // Starts true, unlike m_irregularShutdown: one flag says that a warning is still due, the
    // other what was found out about the previous run.
    bool m_irregularWarningPending = true;
    bool m_irregularShutdown = false;
    bool m_stoppedForBattery = false;
    BSS::TSK::MutexC m_mutex;

    static HardwareControllerC* c_poInstance;
    // A single slot for the whole program, so there is room for one switch-off command at a time.
    static ShutdownCommandInfoT c_ShutdownCommandInfo;
};

} // namespace BSS::HAL
