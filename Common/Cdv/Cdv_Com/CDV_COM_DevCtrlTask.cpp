/*
 * Drives a device's cyclic step from the queue time-out of its command task. Other threads only
 * store a new time-out in an atomic; the task's own thread copies it into the queue's value before
 * each command and each step, so a running task's value is not changed from outside.
 */
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"

#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"

namespace CDV::COM {

DevCtrlTaskC::DevCtrlTaskC(CTDeviceBaseC* device, unsigned char taskId)
    : CommandTaskC(taskId, QUEUE_LENGTH), m_device(device), m_timeout(m_lQueueTimeout)
{
}

void DevCtrlTaskC::stop(BSS::TSK::StopModeT mode)
{
    // Raised first, so the device already shows the request when the base class begins to end the
    // task.
    m_device->m_stopRequested = true;
    CommandTaskC::stop(mode);
}

void DevCtrlTaskC::setTimeoutValue(unsigned long milliseconds)
{
    const long timeout = milliseconds == NO_TIMEOUT ? -1 : static_cast<long>(milliseconds);
    const long previous = m_timeout.exchange(timeout);
    if (!isRunning()) {
        applyTimeout(); // no thread reads it yet
        return;
    }
    // Going from 4000 to 500 ms wakes the task, going from 500 to 4000 does not; a negative value
    // waits for ever.
    const bool shorter = timeout >= 0 && (previous < 0 || timeout < previous);
    if (shorter || (timeout < 0 && previous >= 0)) {
        // Refused only while the queue is full: every command it works off
        // applies the new time-out as well.
        (void)requestExecution(&DevCtrlTaskC::doShorterTimeout, this, 0, 0);
    }
}

void DevCtrlTaskC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    applyTimeout();
    dispatch(param0, event, param);
}

void DevCtrlTaskC::commandQueueTimeout()
{
    applyTimeout();
    m_device->handleCommandQueueTimeout();
}

void DevCtrlTaskC::doShorterTimeout(unsigned short, unsigned long) {}

void DevCtrlTaskC::applyTimeout()
{
    m_lQueueTimeout = m_timeout;
}

} // namespace CDV::COM
