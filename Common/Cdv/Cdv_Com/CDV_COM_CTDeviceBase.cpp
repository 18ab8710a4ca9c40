#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"

#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"

namespace CDV::COM {

namespace {
constexpr long TASK_STOP_WAIT_MS = 9000;
}

CTDeviceBaseC::CTDeviceBaseC() = default;

CTDeviceBaseC::~CTDeviceBaseC()
{
    stopControlTask();
    if (m_controlTask) {
        removeComponent(m_controlTask.get());
    }
}

void CTDeviceBaseC::addControlTask(unsigned short portNumber, unsigned long timeoutMs)
{
    addControlTask(std::make_unique<DevCtrlTaskC>(this, DevCtrlTaskC::taskIdOfPort(portNumber)), timeoutMs);
}

void CTDeviceBaseC::addControlTask(std::unique_ptr<DevCtrlTaskC> task, unsigned long timeoutMs)
{
    m_controlTask = std::move(task);
    m_controlTask->setTimeoutValue(timeoutMs);
    addComponent(m_controlTask.get());
}

void CTDeviceBaseC::stopControlTask()
{
    if (m_controlTask) {
        // Killed when it does not end in time: its step calls into the
        // device, whose most derived part goes once this returns.
        m_controlTask->stopWithin(TASK_STOP_WAIT_MS);
    }
}

} // namespace CDV::COM
