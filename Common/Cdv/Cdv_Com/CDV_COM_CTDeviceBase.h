#pragma once
// A device controller with a control task of its own: the task calls the
// device's periodic step whenever its command queue stayed empty for the
// task's time-out. After the task's stop the device takes no more commands.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include <atomic>
#include <memory>

namespace CDV::COM {

class DevCtrlTaskC;

class CTDeviceBaseC : public RS232ControllerC {
public:
    CTDeviceBaseC();
    // The control task must have been stopped by the most derived class
    // (stopControlTask), since its step calls into it.
    ~CTDeviceBaseC() override;

    // The periodic step of the device, on the control task.
    virtual void handleCommandQueueTimeout() = 0;

    bool isStopRequested() const { return m_stopRequested; }
    DevCtrlTaskC* getControlTask() const { return m_controlTask.get(); }

protected:
    friend class DevCtrlTaskC;

    // Makes the control task of the device on `portNumber` with the given
    // cyclic step (DevCtrlTaskC::NO_TIMEOUT for none) and adds it as a
    // component, so that it starts and stops with the device.
    void addControlTask(unsigned short portNumber, unsigned long timeoutMs);
    // The same with a control task of the device's own kind.
    void addControlTask(std::unique_ptr<DevCtrlTaskC> task, unsigned long timeoutMs);
    // Ends a control task that still runs; every destructor of a class that
    // implements the periodic step calls it first.
    void stopControlTask();

    std::atomic<bool> m_stopRequested{false};

private:
    std::unique_ptr<DevCtrlTaskC> m_controlTask;
};

} // namespace CDV::COM
