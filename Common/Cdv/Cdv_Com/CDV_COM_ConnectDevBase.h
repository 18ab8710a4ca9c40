#pragma once
// An AT-command device that can connect on its own.
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"

namespace CDV::COM {

class ConnectDevBaseC : public CDDeviceBaseC {
public:
    virtual long setAutoConnect(bool on) = 0;
    virtual bool getAutoConnect() = 0;
};

} // namespace CDV::COM
