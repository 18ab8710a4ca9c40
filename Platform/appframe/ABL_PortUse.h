#pragma once
// What a configuration model says of a data service of the controller that
// runs on a serial port (the ASCII input, the job export): whether it is on
// and on which port. The framework's port-use pages edit it
// (ABL_PortUsePage.h).
namespace ABL {

class PortUseI {
public:
    virtual ~PortUseI() = default;

    virtual bool IsDeviceUsed() const = 0;
    virtual void SetDeviceUsed(bool used) = 0;
    virtual unsigned char GetPort() const = 0;
    virtual void SetPort(unsigned char port) = 0;
};

} // namespace ABL
