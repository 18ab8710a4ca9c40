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
    m_controlTask = std::make_unique<DevCtrlTaskC>(
        this, static_cast<unsigned char>(DevCtrlTaskC::FIRST_TASK_ID + portNumber));
    m_controlTask->setTimeoutValue(timeoutMs);
    addComponent(m_controlTask.get());
}

void CTDeviceBaseC::stopControlTask()
{
    if (m_controlTask && m_controlTask->isRunning()) {
        m_controlTask->stop(BSS::TSK::StopModeT{});
        m_controlTask->waitForStop(TASK_STOP_WAIT_MS);
    }
}

} // namespace CDV::COM
