/*
 * Turns events about rover observations, position type, tracked satellites and memory into status
 * updates and LED output, run as commands on one task. The constructor binds the observers to
 * their handlers but attaches none; the queued start command does that, and stop detaches them
 * again. State shared with other threads lives in the locals and is reached under mainLock, while
 * LED calls and the gathered tracking notifications follow once the lock is released. The online
 * tick has its own start and stop calls and refreshes the network flags once a second.
 */
#include "Csc/Csc_Sta/CSC_STA_CommonStatusReactor.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LedI.h"
#include "Csc/Csc_Sta/CSC_STA_CommonStatusLocals.h"
#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

namespace CSC::STA {

namespace {
constexpr unsigned long ONLINE_TICK_MS = 1000;
}

CommonStatusReactorC::CommonStatusReactorC(BSS::TSK::CommandTaskC& task, CommonStatusLocalsC& locals)
    : m_task(task), m_locals(locals)
{
    // Binding comes before any attach, so an event that arrives right after attaching already has
    // its handler, task and target object.
    m_observationObserver.setProperties(&CommonStatusReactorC::onObservation, &m_task, this);
    m_positionTypeObserver.setProperties(&CommonStatusReactorC::onPositionType, &m_task, this);
    m_satsTrackedObserver.setProperties(&CommonStatusReactorC::onSatsTracked, &m_task, this);
    m_memoryObserver1.setProperties(&CommonStatusReactorC::onMemory, &m_task, this);
    m_memoryObserver2.setProperties(&CommonStatusReactorC::onMemory, &m_task, this);
    // An overflow of the task leads back to onStart, which reads the LED state and online flags
    // afresh whatever the event number is.
    m_overflowObserver.setProperties(&CommonStatusReactorC::onStart, &m_task, this);
    m_onlineTick.setProperties(BSS::TIM::RateC(ONLINE_TICK_MS), 0, &CommonStatusReactorC::onOnlineTick, this, true);
}

void CommonStatusReactorC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

long CommonStatusReactorC::requestStart()
{
    // Event 1 makes onStart attach the observers; event 0 would only refresh the LEDs and the
    // online flags.
    return m_task.requestExecution(&CommonStatusReactorC::onStart, this, 1, 0);
}

// Undoes the attachments of onStart and also ends the online tick, which onStart does not start.
void CommonStatusReactorC::stop()
{
    for (BSS::TSK::ObserverC* o : {static_cast<BSS::TSK::ObserverC*>(&m_observationObserver),
                                   static_cast<BSS::TSK::ObserverC*>(&m_positionTypeObserver),
                                   static_cast<BSS::TSK::ObserverC*>(&m_satsTrackedObserver),
                                   static_cast<BSS::TSK::ObserverC*>(&m_memoryObserver1),
                                   static_cast<BSS::TSK::ObserverC*>(&m_memoryObserver2),
                                   static_cast<BSS::TSK::ObserverC*>(&m_overflowObserver)}) {
        o->detach();
    }
    m_onlineTick.detach();
}

void CommonStatusReactorC::startOnlineTick()
{
    SYS_PANIC_UNLESS_OK(m_onlineTick.attach(&m_task));
}

void CommonStatusReactorC::stopOnlineTick()
{
    m_onlineTick.detach();
}

void CommonStatusReactorC::onStart(unsigned short event, unsigned long)
{
    if (event != 0) {
        m_observationObserver.attach(POS::ROV::getObservationSubject());
        m_positionTypeObserver.attach(m_locals.collection.getPositionTypeSubject());
        m_satsTrackedObserver.attach(m_locals.tracking.getNumSatsTrackedSubject());
        BSS::HAL::HardwareControllerC* hardware = nullptr;
        {
            // Only the pointer is copied under the lock; the attach calls below run without it.
            // With no hardware the two memory observers stay unattached.
            BSS::TSK::GuardC guard(m_locals.mainLock);
            hardware = m_locals.hardware;
        }
        if (hardware != nullptr) {
            BSS::HAL::MemDeviceControllerC* devices = hardware->getMemDeviceController();
            m_memoryObserver1.attach(devices->getActiveDeviceChangedSubject());
            m_memoryObserver2.attach(devices->getNewMemInfoAvailSubject());
        }
        m_overflowObserver.attach(m_task.getOverflowSubject());
    }
    // Refreshing after attaching leaves no gap, because a change that follows the read still
    // raises an event. Both LED updates take mainLock themselves, so the guard below starts only
    // after them.
    updatePositionLED();
    updateMemoryLED();
    BSS::TSK::GuardC guard(m_locals.mainLock);
    m_locals.netStatus.updateOnlineStatus(nullptr);
}

void CommonStatusReactorC::onObservation(unsigned short event, unsigned long)
{
    POS_OBSERVATION observation{};
    // The event number is the handle of the observation. If the fetch fails, the event is dropped
    // and the tracking status stays as it was.
    if (POS_ROV_GetObservation(event, &observation) != CPI::RC_OK) {
        return;
    }
    PendingNotificationsC notifications;
    {
        BSS::TSK::GuardC guard(m_locals.mainLock);
        m_locals.tracking.newObservation(observation, notifications);
    }
    // The inner scope has ended, so the observers notified here can call back into the status
    // controller without meeting a held mainLock.
    notifications.send();
}

void CommonStatusReactorC::onPositionType(unsigned short event, unsigned long)
{
    updatePositionLED();
    // The low byte carries the quality state and the high byte marks an ambiguity check. A
    // computed position arrives as 0x0003 and passes; 0x0103 refreshes the LED but does not count
    // as a position found.
    const bool positionFound = (event & 0xFF) != 0 && (event >> 8) == 0;
    if (m_initCoordsSaved || !positionFound) {
        return;
    }
    BSS::TSK::GuardC guard(m_locals.mainLock);
    double c[3];
    if (m_locals.hardware != nullptr && m_locals.collection.getLastCoords(c[0], c[1], c[2]) == CPI::RC_OK) {
        m_locals.hardware->getNvRamController()->storeInitCoords(c[0], c[1], c[2]);
    }
    m_initCoordsSaved = true;
}

void CommonStatusReactorC::onSatsTracked(unsigned short, unsigned long)
{
    updatePositionLED();
}

void CommonStatusReactorC::onMemory(unsigned short, unsigned long)
{
    updateMemoryLED();
}

void CommonStatusReactorC::onOnlineTick(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_locals.mainLock);
    m_locals.netStatus.updateOnlineStatus(nullptr);
}

void CommonStatusReactorC::updatePositionLED()
{
    unsigned char state = 0;
    ODM::PositionC::CoordinateClassEnumT coordClass{};
    ODM::PositionC::CoordinateSubClassEnumT subClass{};
    signed char l1 = -1, l2 = -1;
    LedIC* led = nullptr;
    {
        // State and satellite counts are read under one lock so that the LED shows values
        // belonging to the same moment.
        BSS::TSK::GuardC guard(m_locals.mainLock);
        m_locals.collection.getPositionType(state, coordClass, subClass);
        m_locals.tracking.getNumSatsTracked(l1, l2);
        led = m_locals.led;
    }
    if (led != nullptr) {
        led->setPositionLED(static_cast<signed char>(state), l1, l2);
    }
}

void CommonStatusReactorC::updateMemoryLED()
{
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    LedIC* led = nullptr;
    {
        BSS::TSK::GuardC guard(m_locals.mainLock);
        hardware = m_locals.hardware;
        led = m_locals.led;
    }
    // Either pointer may still be unset, and then there is nothing to measure or nowhere to show
    // it.
    if (hardware == nullptr || led == nullptr) {
        return;
    }
    BSS::HAL::MemDeviceControllerC* devices = hardware->getMemDeviceController();
    const BSS::HAL::MemDeviceType active = devices->getActiveDevice();
    unsigned long size = 0;
    unsigned long available = 0;
    const bool known = devices->getSpace(active, &size) == CPI::RC_OK;
    // A failed query counts as no free space, discarding anything the call may have left in the
    // variable.
    if (devices->getAvailableSpace(active, &available) != CPI::RC_OK) {
        available = 0;
    }
    led->setMemoryLED(known, available, size);
}

} // namespace CSC::STA
