#pragma once
// Base of every device controller: a component container that says whether
// its device is online, offers a subject for changes of that, and connects
// and disconnects the device. A device without an online subject is always
// online.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS::TSK {
class SubjectC;
}

namespace CDV::COM {

class DevControllerC : public BSS::TSK::SysComponentContainerC {
public:
    DevControllerC() = default;
    ~DevControllerC() override = default;

    virtual bool isOnline() { return true; }
    virtual unsigned char getOnlineState() { return isOnline() ? 1 : 0; }
    virtual BSS::TSK::SubjectC* getOnlineSubject() { return nullptr; }
    [[nodiscard]] virtual long connect();
    [[nodiscard]] virtual long disconnect();

    bool isAlwaysOnline() { return getOnlineSubject() == nullptr; }
};

} // namespace CDV::COM
