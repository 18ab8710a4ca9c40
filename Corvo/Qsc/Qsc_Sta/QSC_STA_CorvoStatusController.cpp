#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

namespace QSC::STA {

void CorvoLedC::setPositionLED(signed char state, signed char trackedL1, signed char trackedL2)
{
    if (state == 2 || state == 3) {
        m_position.colour0 = LED_ON;
    } else if (trackedL1 > 0 || trackedL2 > 0) {
        m_position.colour0 = LED_FLASHING;
    } else {
        m_position.colour0 = LED_OFF;
    }
    m_position.colour1 = LED_OFF;
}

void CorvoLedC::setMemoryLED(bool sizeKnown, unsigned long available, unsigned long total)
{
    if (!sizeKnown) {
        m_memory.colour0 = LED_OFF;
    } else if (static_cast<unsigned long long>(available) * 4 > total) {
        m_memory.colour0 = LED_ON;
    } else {
        m_memory.colour0 = available > 0 ? LED_FLASHING : LED_OFF;
    }
    m_memory.colour1 = sizeKnown && available == 0 ? LED_ON : LED_OFF;
}

CorvoStatusControllerC::CorvoStatusControllerC(BSS::TSK::CommandTaskC& task) : CSC::CommonStatusControllerC(task, nullptr) {}

void CorvoStatusControllerC::start(BSS::TSK::StartModeT mode)
{
    setLED(&m_led);
    CSC::CommonStatusControllerC::start(mode);
}

void CorvoStatusControllerC::stop(BSS::TSK::StopModeT mode)
{
    CSC::CommonStatusControllerC::stop(mode);
    setLED(nullptr);
}

} // namespace QSC::STA
