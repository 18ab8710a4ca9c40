#pragma once
// Base of the devices driven by AT commands that connect to an address.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

namespace BSS::TSK {
class SubjectC;
}

namespace CDV::COM {

class CDDeviceBaseC : public RS232ControllerC {
public:
    // State of the device's state machine.
    using PhoneStatusT = unsigned short;
    static constexpr PhoneStatusT STATE_CONNECTED = 9;

    void setAddress(const char* address) override = 0;
    virtual const char* getAddress() = 0;
    virtual void setCheckDCD(bool check) = 0;
    virtual PhoneStatusT getState() = 0;
    virtual long toCommandMode() = 0;
    virtual long toDataMode() = 0;
    virtual BSS::TSK::SubjectC* getStateEventSubject() = 0;
};

} // namespace CDV::COM
