#pragma once
// The receiver's hardware controller: owns the receiver NV-RAM, drives the
// four status LEDs (flashing on a 500 ms beat), shows the power warnings on
// LED 0 and watches the sensor temperature every minute, stopping the
// system when it leaves its range. Its commands run on the common hardware
// controller's task.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

namespace BSS::HAL {
class HardwareControllerC;
}

namespace QSS::HAL {

class HardwareControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned LEDS = 4;
    static constexpr unsigned COLOURS = 2;
    enum LedStateT : unsigned { LED_OFF = 0, LED_ON = 1, LED_FLASHING = 2 };
    // Events of the temperature subject.
    enum TemperatureEventT : unsigned short { TOO_COLD = 0, TOO_HOT = 1 };
    static constexpr short NO_TEMPERATURE = static_cast<short>(0x8000);
    static constexpr unsigned long BLINK_PERIOD_MS = 500;
    static constexpr unsigned long TEMPERATURE_PERIOD_MS = 60000;
    static constexpr unsigned long TEMPERATURE_OFFSET_MS = 4130;
    static constexpr unsigned short SHUTDOWN_DELAY_S = 10;

    HardwareControllerC();
    ~HardwareControllerC() override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    // Loads both NV-RAM images; a common NV-RAM without sensor type gets 0.
    void connect(BSS::HAL::HardwareControllerC& common);
    void disconnect(BSS::HAL::HardwareControllerC& common);
    BSS::HAL::HardwareControllerC* getCommonHardwareController() { return m_poCommon; }

    // RC_NA for a colour the LED does not have; while a test holds the LEDs
    // a change from another task is dropped (RC_OK).
    [[nodiscard]] long setLED(unsigned led, unsigned colour, unsigned state);
    // Takes the LEDs for a test, keeping their table; restoreLEDs puts it
    // back and hands the LEDs back.
    void saveLEDs();
    void restoreLEDs();
    // Whether the LED is lit now.
    bool isLit(unsigned led, unsigned colour);
    unsigned getLEDState(unsigned led, unsigned colour);

    // This system has no temperature sensor: NO_TEMPERATURE and RC_NA.
    [[nodiscard]] virtual long getTemperature(short& celsius);
    BSS::TSK::SubjectC* getTemperatureSubject() { return &m_temperatureSubject; }
    void setTemperatureShutdownEnabled(bool enabled) { m_bTemperatureShutdown = enabled; }
    CorvoNvRamControllerC* getNvRamController() { return &m_nvRam; }

protected:
    // Commands on the common hardware controller's task.
    void onStart(unsigned short event, unsigned long param);
    void onBlink(unsigned short event, unsigned long param);
    void onPowerWarning(unsigned short event, unsigned long param);
    void onTemperatureCheck(unsigned short event, unsigned long param);

private:
    struct LedT {
        unsigned state = LED_OFF;
        unsigned output = 0;
    };

    bool hasColour(unsigned led, unsigned colour) const;

    CorvoNvRamControllerC m_nvRam;
    BSS::HAL::HardwareControllerC* m_poCommon = nullptr;
    unsigned m_uiLed0Colour = 0;
    unsigned m_uiLed3Colour = 1;
    LedT m_leds[LEDS][COLOURS];
    LedT m_savedLeds[LEDS][COLOURS];
    unsigned m_uiBlinkPhase = 0;
    bool m_bTemperatureShutdown = true;
    short m_sLowLimit = -45;
    short m_sHighLimit = 80;
    BSS::TSK::MutexC m_ledLock;
    BSS::TSK::MutexC m_ledOwnerLock;
    BSS::TSK::TimeServiceRequestC m_blinkTimer;
    BSS::TSK::TimeServiceRequestC m_temperatureTimer;
    BSS::TSK::ObserverCmdGenC m_powerWarningObserver;
    BSS::TSK::SubjectC m_temperatureSubject;
};

} // namespace QSS::HAL
