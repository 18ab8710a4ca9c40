/*
 * Checks hardware through the two controllers handed in by connect. The 1-Wire check needs the
 * common controller and the LED test the receiver's own; each answers RC_NA while its controller
 * is not connected. The loop tests use neither and end in RC_NOTOK. The LED test walks a table of
 * steps and borrows the LEDs between saveLEDs and restoreLEDs, so other tasks cannot change them
 * meanwhile.
 */
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

namespace QSS::HAL {

namespace {

constexpr long LOOP_WAIT_MS = 100;
constexpr unsigned char LAST_BATTERY_CHANNEL = 3;

// One step of the LED test: every colour in `colour` set to `state` (the
// others off when `othersOff`), held for `ms`.
struct LedStepT {
    int colour; // -1: all colours
    unsigned state;
    bool othersOff;
    long ms;
};

// The steps with colour -1 match every colour, so othersOff has no effect on them.
constexpr LedStepT LED_STEPS[] = {
    {-1, HardwareControllerC::LED_OFF, false, 1000},     {0, HardwareControllerC::LED_ON, true, 3000},
    {1, HardwareControllerC::LED_ON, true, 3000},        {0, HardwareControllerC::LED_FLASHING, true, 3000},
    {1, HardwareControllerC::LED_FLASHING, true, 3000},  {-1, HardwareControllerC::LED_OFF, false, 1000},
};

} // namespace

CorvoTestC* CorvoTestC::c_poInstance = nullptr;

CorvoTestC::CorvoTestC()
{
    // After the panic a second instance leaves the pointer on the first.
    if (c_poInstance != nullptr) {
        SYS_PANIC("c_poInstance == NULL", 0, 0);
        return;
    }
    c_poInstance = this;
}

CorvoTestC::~CorvoTestC()
{
    // An instance that was not registered must not clear the pointer to the one that was.
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

void CorvoTestC::connect(BSS::HAL::HardwareControllerC* commonHwController)
{
    if (commonHwController == nullptr) {
        SYS_PANIC("&roCommonHwController != 0", 0, 0);
        return;
    }
    m_commonHw = commonHwController;
}

void CorvoTestC::connect(HardwareControllerC* corvoHwController)
{
    if (corvoHwController == nullptr) {
        SYS_PANIC("&roCorvoHwController != 0", 0, 0);
        return;
    }
    m_corvoHw = corvoHwController;
}

void CorvoTestC::disconnect()
{
    // The pointers are borrowed, so this has to run before either controller is destroyed.
    m_commonHw = nullptr;
    m_corvoHw = nullptr;
}

long CorvoTestC::checkOneWire(unsigned char channel)
{
    BSS::HAL::EFI_SPECIFIC_DEVICE_TYPE type = 0;
    if (m_commonHw == nullptr || m_commonHw->getEFIController()->GetDeviceID(channel, &type) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    const unsigned low = type & 0xFF;
    const unsigned high = type >> 8;
    // The channel picks which byte counts. Type 0x1226 passes on channel 2 by its low byte 0x26,
    // but fails on channel 4, where the high byte 0x12 is compared. Channel 0 is judged like
    // channel 4.
    const bool known = channel >= 1 && channel <= LAST_BATTERY_CHANNEL ? (low == 0x26 || low == 0x23)
                                                                       : (high == 0xFE || high == 0xFD);
    return known ? CPI::RC_OK : CPI::RC_NOTOK;
}

long CorvoTestC::serialLoopTest(bool portObtained)
{
    if (portObtained) {
        BSS::TSK::TaskC::delay(LOOP_WAIT_MS);
    }
    return CPI::RC_NOTOK;
}

long CorvoTestC::ioLineTest(bool firstPortObtained, bool secondPortObtained)
{
    if (firstPortObtained && secondPortObtained) {
        BSS::TSK::TaskC::delay(LOOP_WAIT_MS);
    }
    return CPI::RC_NOTOK;
}

long CorvoTestC::ledTest()
{
    if (m_corvoHw == nullptr) {
        return CPI::RC_NA;
    }
    // Takes the LED owner lock, which stays held until restoreLEDs. Both calls must therefore come
    // from this task, and a return between them would leave every other task's LED changes
    // dropped.
    m_corvoHw->saveLEDs();
    for (const LedStepT& step : LED_STEPS) {
        // For the step with colour 0 on and othersOff set, each LED gets colour 0 on and its other
        // colours off before the wait begins.
        for (unsigned led = 0; led < HardwareControllerC::LEDS; ++led) {
            for (unsigned colour = 0; colour < HardwareControllerC::COLOURS; ++colour) {
                // A colour the LED does not have answers RC_NA and stays dark.
                if (step.colour < 0 || static_cast<unsigned>(step.colour) == colour) {
                    (void)m_corvoHw->setLED(led, colour, step.state);
                } else if (step.othersOff) {
                    (void)m_corvoHw->setLED(led, colour, HardwareControllerC::LED_OFF);
                }
            }
        }
        BSS::TSK::TaskC::delay(step.ms);
    }
    m_corvoHw->restoreLEDs();
    return CPI::RC_OK;
}

} // namespace QSS::HAL
