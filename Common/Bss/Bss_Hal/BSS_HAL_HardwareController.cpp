/*
 * Watches batteries and their temperature, keeps the real-time clock's backup and alarm times
 * current, and carries out shutdown and reboot requests. Observers, timed requests and post() are
 * set up with m_task, and queued work comes back through execute() and dispatch() to the process
 * methods. start() posts synchronize(), which attaches the observers and periodic requests that
 * stop() detaches. A shutdown has two stages: processShutdown() notifies the shutdown subject, and
 * a separate call to switchSystemOff() runs the registered command and gives the off command.
 */
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace BSS::HAL {

using BSS::TIM::GpsC;
using BSS::TSK::GuardC;
using CPI::RC_OK;

HardwareControllerC* HardwareControllerC::c_poInstance = nullptr;
HardwareControllerC::ShutdownCommandInfoT HardwareControllerC::c_ShutdownCommandInfo;

namespace {
constexpr unsigned long CLOCK_OFFSET_MS = 1130;
constexpr unsigned long POWER_OFFSET_MS = 2130;
constexpr unsigned long TEMPERATURE_OFFSET_MS = 3130;
constexpr int64_t REBOOT_MIN_GAP_MS = 30000;

GpsC afterMs(const GpsC& from, int64_t ms)
{
    return GpsC::fromTotalMs(from.getTotalMs() + ms);
}
} // namespace

HardwareControllerC::HardwareControllerC() : m_task(TASK_ID, QUEUE_LENGTH), m_flashBackup(&m_flash)
{
    // A second instance would take over c_poInstance and reset the shared shutdown command, so it
    // panics.
    if (c_poInstance != nullptr) {
        SYS_PANIC("c_poInstance == NULL", reinterpret_cast<intptr_t>(c_poInstance), 0);
    }
    c_poInstance = this;
    c_ShutdownCommandInfo = ShutdownCommandInfoT{};
    m_alarmTimeObserver.setProperties(&HardwareControllerC::processAlarmTimeChange, &m_task, this);
    m_currentTimeObserver.setProperties(&HardwareControllerC::processTimeChange, &m_task, this);
    m_timeZoneObserver.setProperties(&HardwareControllerC::processTimeZoneChange, &m_task, this);
    m_batteryObserver.setProperties(&HardwareControllerC::processBatteryChange, &m_task, this);
    addComponent(&m_task);
    addComponent(&m_efi);
    addComponent(&m_rtc);
    addComponent(&m_flash);
    addComponent(&m_nvram);
}

HardwareControllerC::~HardwareControllerC()
{
    removeComponent(&m_nvram);
    removeComponent(&m_flash);
    removeComponent(&m_rtc);
    removeComponent(&m_efi);
    removeComponent(&m_task);
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

void HardwareControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

long HardwareControllerC::post(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    return m_task.requestExecution(param0, this, event, param);
}

long HardwareControllerC::postShutdown()
{
    const long rc = post(&HardwareControllerC::processShutdown);
    // A command whose shutdown could not be queued gives up its slot, or later registrations would
    // get RC_OVERFLOW. It is not deleted here, so after a failure it still belongs to the caller.
    if (rc != RC_OK) {
        GuardC lock(m_mutex);
        c_ShutdownCommandInfo = ShutdownCommandInfoT{};
    }
    return rc;
}

void HardwareControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    // Read before it is set again: stop() normally clears the flag, so finding it still set marks
    // the previous run as ended irregularly.
    m_irregularShutdown = m_nvram.isSensorRunning();
    m_nvram.setSensorRunningFlag(true);
    // The queue is empty at start.
    SYS_PANIC_UNLESS_OK(post(&HardwareControllerC::synchronize, 1));
    SYS_PANIC_UNLESS_OK(post(&HardwareControllerC::processBspTasks));
}

void HardwareControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_alarmTimeObserver.detach();
    m_currentTimeObserver.detach();
    m_timeZoneObserver.detach();
    m_batteryObserver.detach();
    m_clockRequest.detach();
    m_powerCheckRequest.detach();
    m_temperatureRequest.detach();
    m_shutdownRequest.detach();
    // After a stop for lack of a battery the flag stays set, so the next start() counts the
    // shutdown as irregular.
    if (!m_stoppedForBattery) {
        m_nvram.setSensorRunningFlag(false);
    }
    SysComponentContainerC::stop(mode);
}

void HardwareControllerC::synchronize(unsigned short event, unsigned long)
{
    // Only a non-zero event, as start() posts, attaches the observers and periodic requests; with
    // 0 just the two checks at the end run.
    if (event != 0) {
        EFI_POWER_UP_MODE powerUp = 0;
        if (m_efi.GetPowerUpMode(&powerUp) == RC_OK && powerUp == 1) {
            m_efi.ClearColdStart();
        }
        m_timeZoneObserver.attach(BSS::TIM::TimeZoneC::getSystemTimeZoneSubject());
        m_currentTimeObserver.attach(GpsC::getCurrentTimeSubject());
        m_alarmTimeObserver.attach(GpsC::getAlarmTimeSubject());
        m_batteryObserver.attach(m_efi.getActiveBatterySubject());
        const struct {
            BSS::TSK::TimeServiceRequestC& request;
            unsigned long period;
            unsigned long offset;
            BSS::TSK::Param0T param0;
        } periodic[] = {
            {m_clockRequest, CHECK_PERIOD_MS, CLOCK_OFFSET_MS, &HardwareControllerC::processTimeChange},
            {m_powerCheckRequest, CHECK_PERIOD_MS, POWER_OFFSET_MS, &HardwareControllerC::processPowerCheck},
            {m_temperatureRequest, TEMPERATURE_PERIOD_MS, TEMPERATURE_OFFSET_MS,
             &HardwareControllerC::processBatteryTemperatureCheck},
        };
        for (const auto& p : periodic) {
            p.request.setProperties(BSS::TIM::RateC(p.period), p.offset, p.param0, this, true);
            SYS_PANIC_UNLESS_OK(p.request.attach(&m_task));
        }
    }
    // Called directly so that the first results do not wait for the periodic requests. This
    // temperature check already counts as the first of the two readings a warning needs.
    processPowerCheck(0, 0);
    processBatteryTemperatureCheck(0, 0);
}

void HardwareControllerC::processBspTasks(unsigned short, unsigned long) {}

void HardwareControllerC::processTimeChange(unsigned short, unsigned long)
{
    BSS::TIM::GpsTimeC now(GpsC::getCurrentTime());
    m_rtc.setBackupTime(now);
}

void HardwareControllerC::processTimeZoneChange(unsigned short, unsigned long)
{
    BSS::TIM::GpsTimeC now(GpsC::getCurrentTime());
    m_rtc.setBackupTime(now);
}

void HardwareControllerC::processAlarmTimeChange(unsigned short week, unsigned long ms)
{
    BSS::TIM::GpsTimeC alarm(GpsC(week, ms));
    m_rtc.setAlarmTime(alarm);
}

void HardwareControllerC::notifyPowerWarning(unsigned short event, unsigned long param)
{
    m_powerWarningSubject.notify(event, param);
}

void HardwareControllerC::processPowerCheck(unsigned short, unsigned long)
{
    if (m_irregularShutdown && m_irregularWarningPending) {
        notifyPowerWarning(PW_IRREGULAR_SHUTDOWN, 0);
    }
    EFI_BAT_POS_TYPE active = 0;
    EFI_BATTERY_CONDITION conditions[3];
    if (m_efi.UpdateBatteryConditions(&active, conditions) != RC_OK) {
        return;
    }
    const EFI_BATTERY_CONDITION& a = conditions[active];
    bool otherUsable = false;
    for (EFI_BAT_POS_TYPE p = 0; p < 3; ++p) {
        otherUsable = otherUsable || (p != active && conditions[p].present && conditions[p].second);
    }
    // Another usable battery suppresses both warnings. Otherwise the critical limit is tested
    // first, as a level that low would also meet the low limit: with limits of 5 and 20, level 5
    // is critical, 6 to 20 is low and 21 is normal.
    unsigned short event = PW_BATTERY_NORMAL;
    if (!otherUsable && a.capacityLevel <= m_criticalBatteryLevel) {
        event = PW_CRITICAL_BATTERY;
    } else if (!otherUsable && a.capacityLevel <= m_lowBatteryLevel) {
        event = PW_LOW_BATTERY;
    }
    // Packs kind, state and level from the low byte up: kind 2, state 3 and level 50 give
    // 0x320302.
    const unsigned long param = a.kind | (static_cast<unsigned long>(a.state) << 8) |
                                (static_cast<unsigned long>(a.capacityLevel) << 16);
    // Only a new event or another battery kind in the low byte is reported, so a slowly falling
    // level does not repeat the same warning at each check.
    if (event != m_lastWarningEvent || (param & 0xFF) != (m_lastWarningParam & 0xFF)) {
        notifyPowerWarning(event, param);
    }
    m_lastWarningEvent = event;
    m_lastWarningParam = param;

    // The shift binds tighter than the or, so the backup battery's state lands in bit 8: kind 2
    // with a good backup battery gives 0x102.
    const unsigned short statusEvent = static_cast<unsigned short>(a.kind | (isBackupBatteryOk() ? 1u : 0u) << 8);
    unsigned long statusParam = 0;
    static const EFI_BAT_TYPE KINDS[4] = {3, 4, 1, 2};
    // Byte i holds the state of kind KINDS[i], so kind 3 sits in the lowest byte and kind 2 in the
    // highest; state 5 of kind 1 adds 0x50000. A kind without a position leaves its byte 0.
    for (int i = 0; i < 4; ++i) {
        EFI_BAT_POS_TYPE position = 0;
        if (m_efi.kindToPosition(KINDS[i], &position) == RC_OK) {
            statusParam |= static_cast<unsigned long>(conditions[position].state) << (8 * i);
        }
    }
    // processBatteryChange() compares with and updates the same two fields, so a status sent by
    // one method is not sent again by the other.
    if (statusEvent != m_lastBatteryEvent || statusParam != m_lastBatteryParam) {
        m_lastBatteryEvent = statusEvent;
        m_lastBatteryParam = statusParam;
        m_batteryStatusSubject.notify(statusEvent, statusParam);
    }
}

void HardwareControllerC::stopForBattery(const char* reason)
{
    std::printf("Stop system in 10 seconds by HW-Controller (%s) ...\n", reason);
    requestShutdown(10);
}

void HardwareControllerC::processBatteryChange(unsigned short event, unsigned long param)
{
    // A low byte of 0 means no battery and leads to the shutdown below; other values are a status
    // change and get the backup bit as in processPowerCheck().
    if ((event & 0xFF) != 0) {
        const unsigned short e = static_cast<unsigned short>((event & 0xFF) | (isBackupBatteryOk() ? 1u : 0u) << 8);
        if (e != m_lastBatteryEvent || param != m_lastBatteryParam) {
            m_lastBatteryEvent = e;
            m_lastBatteryParam = param;
            m_batteryStatusSubject.notify(e, param);
        }
        return;
    }
    notifyPowerWarning(PW_NO_BATTERY, 0);
    std::printf("Stop system in 10 seconds by HW-Controller (no battery available) ...\n");
    // When the recovery call returns false, the flag set here makes stop() leave the
    // sensor-running flag set.
    if (!m_efi.ExtendedPowerFailureRecovery()) {
        m_stoppedForBattery = true;
        m_efi.ClearColdStart();
    }
    requestShutdown(10);
}

void HardwareControllerC::processBatteryTemperatureCheck(unsigned short, unsigned long)
{
    short lowest = 0, highest = 0;
    if (m_efi.GetBatteryTemperatureLimits(&lowest, &highest) != RC_OK) {
        return;
    }
    // A warning needs two checks in a row at or beyond the limit: the first only sets the pending
    // flag, a reading back inside the limit clears it, and further readings beyond it repeat the
    // warning.
    if (lowest <= m_lowTemperatureLimit) {
        if (m_lowTemperaturePending) {
            notifyPowerWarning(PW_BATTERY_TOO_COLD, 0);
            if (m_stopOnTemperature) {
                stopForBattery("battery temperature too low");
            }
        }
        m_lowTemperaturePending = true;
    } else {
        m_lowTemperaturePending = false;
    }
    if (highest >= m_highTemperatureLimit) {
        if (m_highTemperaturePending) {
            notifyPowerWarning(PW_BATTERY_TOO_HOT, 0);
            if (m_stopOnTemperature) {
                stopForBattery("battery temperature too high");
            }
        }
        m_highTemperaturePending = true;
    } else {
        m_highTemperaturePending = false;
    }
}

void HardwareControllerC::processShutdown(unsigned short, unsigned long)
{
    m_shutdownSubject.notify(0, 0);
}

void HardwareControllerC::requestShutdown(unsigned short seconds)
{
    if (seconds == 0) {
        SYS_PANIC_UNLESS_OK(post(&HardwareControllerC::processShutdown));
        return;
    }
    // Delayed shutdowns share this one request, so a new one replaces one still waiting.
    m_shutdownRequest.detach();
    m_shutdownRequest.setProperties(seconds * 1000ul, &HardwareControllerC::processShutdown, this);
    SYS_PANIC_UNLESS_OK(m_shutdownRequest.attach(&m_task));
}

void HardwareControllerC::requestShutdown(const GpsC& at)
{
    m_shutdownRequest.detach();
    m_shutdownRequest.setProperties(at, &HardwareControllerC::processShutdown, this);
    SYS_PANIC_UNLESS_OK(m_shutdownRequest.attach(&m_task));
}

long HardwareControllerC::registerShutdownCommand(ShutdownCommandC* command, BSS::TSK::Param0T param0,
                                                  unsigned short event, unsigned long param)
{
    GuardC lock(m_mutex);
    // There is one slot for all callers. switchSystemOff() deletes the command after running it,
    // so it has to come from new and must not be deleted by the caller once accepted.
    if (c_ShutdownCommandInfo.command != nullptr) {
        return CPI::RC_OVERFLOW;
    }
    c_ShutdownCommandInfo = ShutdownCommandInfoT{command, param0, event, param};
    return RC_OK;
}

long HardwareControllerC::requestShutdownExecution(ShutdownCommandC* command, BSS::TSK::Param0T param0,
                                                   unsigned short event, unsigned long param)
{
    const long rc = registerShutdownCommand(command, param0, event, param);
    return rc == RC_OK ? postShutdown() : rc;
}

long HardwareControllerC::requestRebootExecution(ShutdownCommandC* command, BSS::TSK::Param0T param0,
                                                 unsigned short event, unsigned long param)
{
    const long rc = registerShutdownCommand(command, param0, event, param);
    if (rc != RC_OK) {
        return rc;
    }
    m_efi.ClearColdStart();
    return postShutdown();
}

void HardwareControllerC::setAlarm(const GpsC& at)
{
    // The clock chip is not written here; processAlarmTimeChange() does that as observer of the
    // alarm time subject.
    at.makeToAlarmTime();
}

void HardwareControllerC::requestReboot(unsigned short seconds, unsigned char minutes)
{
    if (minutes != 0) {
        // The minutes run from now, not from the shutdown: with 30 seconds and 5 minutes the alarm
        // falls 270 seconds after the shutdown is due.
        setAlarm(afterMs(GpsC::getCurrentTime(), minutes * 60000ll));
    } else {
        m_efi.ClearColdStart();
    }
    requestShutdown(seconds);
}

void HardwareControllerC::requestReboot(const GpsC& at, unsigned char minutes)
{
    if (minutes != 0) {
        setAlarm(afterMs(at, minutes * 60000ll));
    } else {
        m_efi.ClearColdStart();
    }
    requestShutdown(at);
}

void HardwareControllerC::requestReboot(const GpsC& shutdownAt, const GpsC& powerOnAt)
{
    // With the shutdown at 100000 ms, a power-on at 129999 ms clears the cold start instead, while
    // 130000 ms is just late enough for the alarm.
    if (powerOnAt.getTotalMs() < shutdownAt.getTotalMs() + REBOOT_MIN_GAP_MS) {
        m_efi.ClearColdStart();
    } else {
        setAlarm(powerOnAt);
    }
    requestShutdown(shutdownAt);
}

void HardwareControllerC::requestReboot(unsigned short seconds, const GpsC& powerOnAt)
{
    // Turns the delay into an absolute limit: with 10 seconds, the alarm is used only for a
    // power-on at least 40 seconds from now.
    const int64_t limit = GpsC::getCurrentTime().getTotalMs() + seconds * 1000ll + REBOOT_MIN_GAP_MS;
    if (powerOnAt.getTotalMs() < limit) {
        m_efi.ClearColdStart();
    } else {
        setAlarm(powerOnAt);
    }
    requestShutdown(seconds);
}

long HardwareControllerC::switchSystemOff()
{
    ShutdownCommandInfoT& info = c_ShutdownCommandInfo;
    if (info.command != nullptr) {
        std::printf("executing shutdown-command ...");
        info.command->execute(info.param0, info.event, info.param);
        std::printf("deleting ...");
        delete info.command;
        // Emptying the slot keeps a second call from using the deleted command and lets a new one
        // be registered.
        info = ShutdownCommandInfoT{};
        std::printf("done\n");
    }
    std::printf("System shutdown successfull.\n");
    return EFIControllerC::SystemOffCommand();
}

} // namespace BSS::HAL
