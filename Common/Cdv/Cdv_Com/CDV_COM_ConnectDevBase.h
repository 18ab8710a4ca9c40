#pragma once
// An AT-command device that connects on its own: after a connect it stays
// in command mode (READY), and it connects by itself only when told to.
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"

namespace CDV::COM {

class ConnectDevBaseC : public CDDeviceBaseC {
public:
    explicit ConnectDevBaseC(InBetweenPortC* port);

    [[nodiscard]] virtual long setAutoConnect(bool on);
    virtual bool getAutoConnect();
};

} // namespace CDV::COM
