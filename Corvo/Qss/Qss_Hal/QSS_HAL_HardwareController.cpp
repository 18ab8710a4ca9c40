/*
 * Looks after the receiver's LEDs, its temperature limits and its own NV-RAM. connect loads the
 * NV-RAM images and has to come before start, which hands the rest of the set-up to the common
 * controller's hardware control task; there onStart hooks up the power warnings and the blink and
 * temperature timers. Power events end in setLED, and the blink timer turns flashing states into
 * outputs. The LED table is guarded by one lock, and a second, taken before it, says who may
 * change the LEDs.
 */
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace QSS::HAL {

namespace {
// Events of the common hardware controller's power-warning subject.
constexpr unsigned short POWER_LOW = 0;
constexpr unsigned short POWER_VERY_LOW = 1;
constexpr unsigned short POWER_GOOD = 2;
constexpr unsigned short POWER_EXTERNAL = 6;
} // namespace

HardwareControllerC::HardwareControllerC()
{
    addComponent(&m_nvRam);
}

HardwareControllerC::~HardwareControllerC()
{
    removeComponent(&m_nvRam);
}

void HardwareControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void HardwareControllerC::connect(BSS::HAL::HardwareControllerC& common)
{
    BSS::HAL::CommonNvRamControllerC* commonNvRam = common.getNvRamController();
    if (commonNvRam == nullptr) {
        SYS_panicRel("pCommonNvRam != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    // Set only after the check, so a failed connect leaves no common controller and start then
    // requests nothing.
    m_poCommon = &common;
    // The common image must be loaded first, because the receiver's initNvRam may store old
    // coordinates in it.
    commonNvRam->initNvRam(common.getFlashBackup());
    m_nvRam.initNvRam(common.getFlashBackup(), commonNvRam);
    unsigned short type = 0;
    // RC_NA means that no sensor type was ever stored, so type 0 is written as the default.
    if (commonNvRam->getSensorType(&type) == CPI::RC_NA) {
        SYS_PANIC_UNLESS_OK(commonNvRam->setSensorType(0)); // a valid type, in the image just loaded
    }
}

void HardwareControllerC::disconnect(BSS::HAL::HardwareControllerC& common)
{
    if (&common != m_poCommon) {
        SYS_panicRel("&roCommonHwController == m_poCommonHwController", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__,
                     __LINE__);
    }
    m_poCommon = nullptr;
}

void HardwareControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    if (m_poCommon != nullptr) {
        // The set-up runs in the control task, not in the caller's. The 1 is the event that makes
        // onStart attach its observer and timers.
        SYS_PANIC_UNLESS_OK(m_poCommon->getHWControlTask()->requestExecution(&HardwareControllerC::onStart, this, 1, 0));
    }
}

void HardwareControllerC::stop(BSS::TSK::StopModeT mode)
{
    // The callbacks are taken off before the components stop. Detaching the observer needs
    // m_poCommon, so stop has to come before disconnect.
    m_blinkTimer.detach();
    m_temperatureTimer.detach();
    if (m_poCommon != nullptr) {
        m_poCommon->getPowerWarningSubject()->detach(&m_powerWarningObserver);
    }
    SysComponentContainerC::stop(mode);
}

void HardwareControllerC::onStart(unsigned short event, unsigned long)
{
    if (event != 0 && m_poCommon != nullptr) {
        BSS::TSK::CommandTaskC* task = m_poCommon->getHWControlTask();
        // The target is set before attaching, so the first warning already finds its handler. The
        // observer and both timers use the same task.
        m_powerWarningObserver.setProperties(&HardwareControllerC::onPowerWarning, task, this);
        m_poCommon->getPowerWarningSubject()->attach(&m_powerWarningObserver);
        m_blinkTimer.setProperties(BSS::TIM::RateC(BLINK_PERIOD_MS), 0, &HardwareControllerC::onBlink, this, false);
        m_temperatureTimer.setProperties(BSS::TIM::RateC(TEMPERATURE_PERIOD_MS), TEMPERATURE_OFFSET_MS,
                                         &HardwareControllerC::onTemperatureCheck, this, false);
        SYS_PANIC_UNLESS_OK(m_blinkTimer.attach(task));
        SYS_PANIC_UNLESS_OK(m_temperatureTimer.attach(task));
    }
    (void)setLED(0, m_uiLed0Colour, LED_ON); // the power LED has its colour
    // The first check is made at once, without waiting for the timer.
    onTemperatureCheck(0, 0);
}

// Also serves as setLED's range check: LEDs above 3 have no colour, LEDs 1 and 2 take any colour
// below COLOURS, and LEDs 0 and 3 take just their configured one, which must itself lie below
// COLOURS.
bool HardwareControllerC::hasColour(unsigned led, unsigned colour) const
{
    switch (led) {
    case 0:
        return colour == m_uiLed0Colour;
    case 3:
        return colour == m_uiLed3Colour;
    case 1:
    case 2:
        return colour < COLOURS;
    default:
        return false;
    }
}

long HardwareControllerC::setLED(unsigned led, unsigned colour, unsigned state)
{
    if (!hasColour(led, colour)) {
        return CPI::RC_NA;
    }
    try {
        // The timeout of 0 means no waiting: if another task owns the LEDs, the guard throws and
        // the caller still gets RC_OK.
        BSS::TSK::GuardC owner(m_ledOwnerLock, 0);
        BSS::TSK::GuardC guard(m_ledLock);
        LedT& entry = m_leds[led][colour];
        // Setting the same state again leaves the output alone, so a repeated LED_FLASHING does
        // not disturb the blinking. A newly flashing entry starts dark and lights at a later
        // onBlink.
        if (entry.state != state) {
            entry.state = state;
            entry.output = state == LED_ON ? 1 : 0;
        }
    } catch (const BSS::TSK::LockingExceptionC&) {
        // A test drives the LEDs; the change is dropped.
    }
    return CPI::RC_OK;
}

void HardwareControllerC::saveLEDs()
{
    // Waits without limit and keeps the owner lock past the end of this method; restoreLEDs has to
    // follow in the same task.
    m_ledOwnerLock.acquire(-1);
    BSS::TSK::GuardC guard(m_ledLock);
    std::copy(&m_leds[0][0], &m_leds[0][0] + LEDS * COLOURS, &m_savedLeds[0][0]);
}

void HardwareControllerC::restoreLEDs()
{
    // Working from a local copy lets m_ledLock go before the loop below, where setLED takes it
    // again.
    LedT saved[LEDS][COLOURS];
    {
        BSS::TSK::GuardC guard(m_ledLock);
        std::copy(&m_savedLeds[0][0], &m_savedLeds[0][0] + LEDS * COLOURS, &saved[0][0]);
        // Every entry is applied again from a clean state.
        for (auto& row : m_leds) {
            for (LedT& entry : row) {
                entry = LedT();
            }
        }
    }
    for (unsigned led = 0; led < LEDS; ++led) {
        for (unsigned colour = 0; colour < COLOURS; ++colour) {
            (void)setLED(led, colour, saved[led][colour].state); // a colour the LED lacks stays dark
        }
    }
    // Released last, so that no other task's change can fall between the restored entries.
    m_ledOwnerLock.release();
}

bool HardwareControllerC::isLit(unsigned led, unsigned colour)
{
    BSS::TSK::GuardC guard(m_ledLock);
    // The range is tested before the table is read; an LED or colour outside it counts as dark.
    return led < LEDS && colour < COLOURS && m_leds[led][colour].output != 0;
}

unsigned HardwareControllerC::getLEDState(unsigned led, unsigned colour)
{
    BSS::TSK::GuardC guard(m_ledLock);
    return led < LEDS && colour < COLOURS ? m_leds[led][colour].state : LED_OFF;
}

void HardwareControllerC::onBlink(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_ledLock);
    // One phase serves all entries, so flashing LEDs light and darken together, and a full cycle
    // takes two timer periods. The owner lock is not needed here, which lets LEDs flash during a
    // test.
    m_uiBlinkPhase ^= 1u;
    for (auto& row : m_leds) {
        for (LedT& entry : row) {
            if (entry.state == LED_FLASHING) {
                entry.output = m_uiBlinkPhase;
            }
        }
    }
}

void HardwareControllerC::onPowerWarning(unsigned short event, unsigned long)
{
    // Both low levels look the same on the LED, and events not listed leave it as it is.
    switch (event) {
    case POWER_LOW:
    case POWER_VERY_LOW:
        (void)setLED(0, m_uiLed0Colour, LED_FLASHING); // the power LED has its colour
        break;
    case POWER_GOOD:
        (void)setLED(0, m_uiLed0Colour, LED_OFF); // the power LED has its colour
        break;
    case POWER_EXTERNAL:
        (void)setLED(0, m_uiLed0Colour, LED_ON); // the power LED has its colour
        break;
    default:
        break;
    }
}

long HardwareControllerC::getTemperature(short& celsius)
{
    // There is no reading to give, and with RC_NA onTemperatureCheck returns before it compares
    // any limit.
    celsius = NO_TEMPERATURE;
    return CPI::RC_NA;
}

void HardwareControllerC::onTemperatureCheck(unsigned short, unsigned long)
{
    short celsius = 0;
    if (getTemperature(celsius) != CPI::RC_OK) {
        return;
    }
    unsigned short event = 0;
    const char* text = nullptr;
    // A reading equal to a limit already counts as beyond it, and the low limit is tested first.
    if (celsius <= m_sLowLimit) {
        event = TOO_COLD;
        text = "Stop system in 10 seconds by HW-Controller (sensor temperature too low) ...\n";
    } else if (celsius >= m_sHighLimit) {
        event = TOO_HOT;
        text = "Stop system in 10 seconds by HW-Controller (battery temperature too high) ...\n";
    } else {
        return;
    }
    // Observers are told even when the shutdown is switched off; the flag governs just the message
    // and the request.
    m_temperatureSubject.notify(event, 0);
    if (m_bTemperatureShutdown) {
        std::printf("%s", text);
        if (m_poCommon != nullptr) {
            m_poCommon->requestShutdown(SHUTDOWN_DELAY_S);
        }
    }
}

} // namespace QSS::HAL
