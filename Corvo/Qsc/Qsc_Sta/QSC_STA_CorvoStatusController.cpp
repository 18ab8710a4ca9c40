/*
 * Translates status values into LED states and passes external sensor calls on to a connected
 * store. The common status controller reaches the LED model from start to stop; the model keeps
 * the last states and sends them to the hardware controller if one is connected. Both connected
 * objects are plain pointers under m_lock, which is held to read or change them and released
 * before they are called.
 */
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

namespace QSC::STA {

// States 2 and 3 win over the satellite counts: state 2 with none tracked is on, state 1 with five
// on L1 flashes, and state 1 with none is off.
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
    show(1, m_position);
}

void CorvoLedC::setMemoryLED(bool sizeKnown, unsigned long available, unsigned long total)
{
    // An unknown size is tested first, so the available and total values then have no influence.
    if (!sizeKnown) {
        m_memory.colour0 = LED_OFF;
    } else if (static_cast<unsigned long long>(available) * 4 > total) {
        m_memory.colour0 = LED_ON;
    } else {
        m_memory.colour0 = available > 0 ? LED_FLASHING : LED_OFF;
    }
    m_memory.colour1 = sizeKnown && available == 0 ? LED_ON : LED_OFF;
    show(2, m_memory);
}

// Without hardware the new states stay in the model, where the getters still show them.
void CorvoLedC::show(unsigned led, const LedT& states)
{
    if (QSS::HAL::HardwareControllerC* hardware = m_status.getCorvoHardwareController()) {
        // A colour the LED lacks answers RC_NA and stays dark.
        (void)hardware->setLED(led, 0, states.colour0);
        (void)hardware->setLED(led, 1, states.colour1);
    }
}

// The base is constructed before m_led exists, so the LED model is handed over in start instead.
CorvoStatusControllerC::CorvoStatusControllerC(BSS::TSK::CommandTaskC& task) : CSC::CommonStatusControllerC(task, nullptr) {}

void CorvoStatusControllerC::connect(QSS::HAL::HardwareControllerC& hardware)
{
    BSS::TSK::GuardC guard(m_lock);
    m_poHardware = &hardware;
}

void CorvoStatusControllerC::disconnect(QSS::HAL::HardwareControllerC&)
{
    BSS::TSK::GuardC guard(m_lock);
    m_poHardware = nullptr;
}

QSS::HAL::HardwareControllerC* CorvoStatusControllerC::getCorvoHardwareController()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_poHardware;
}

void CorvoStatusControllerC::start(BSS::TSK::StartModeT mode)
{
    // Set before the base starts, so the model is in place for whatever status the base shows
    // while starting.
    setLED(&m_led);
    CSC::CommonStatusControllerC::start(mode);
}

void CorvoStatusControllerC::stop(BSS::TSK::StopModeT mode)
{
    CSC::CommonStatusControllerC::stop(mode);
    // Taken away after the base has stopped, the reverse of start.
    setLED(nullptr);
}

void CorvoStatusControllerC::connect(QDV::DeviceDataControllerC& store)
{
    BSS::TSK::GuardC guard(m_lock);
    m_poDeviceData = &store;
}

void CorvoStatusControllerC::disconnect(QDV::DeviceDataControllerC&)
{
    BSS::TSK::GuardC guard(m_lock);
    m_poDeviceData = nullptr;
}

// Returns a copy of the pointer so that the forwarding methods below run the store's own code
// without holding m_lock.
QDV::DeviceDataControllerC* CorvoStatusControllerC::getStore()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_poDeviceData;
}

long CorvoStatusControllerC::getDeviceData(unsigned short key, QDV::QDV_DATA& out)
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->getDeviceData(key, out) : CPI::RC_NA;
}

long CorvoStatusControllerC::resetDeviceData(unsigned short key)
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->resetDeviceData(key) : CPI::RC_NA;
}

long CorvoStatusControllerC::addDataInterface(unsigned short key, unsigned char deviceType)
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->addDataInterface(key, deviceType) : CPI::RC_NA;
}

long CorvoStatusControllerC::removeDataInterfaceByType(unsigned char deviceType)
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->removeDataInterfaceByType(deviceType) : CPI::RC_NA;
}

long CorvoStatusControllerC::removeDataInterface(unsigned short key)
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->removeDataInterface(key) : CPI::RC_NA;
}

// Null means no store is connected, so callers must test the result before attaching an observer.
BSS::TSK::SubjectC* CorvoStatusControllerC::getDataDeviceSubject()
{
    QDV::DeviceDataControllerC* store = getStore();
    return store != nullptr ? store->getDataDeviceSubject() : nullptr;
}

} // namespace QSC::STA
