#pragma once
// The receiver's table of remote procedure calls: attaches its server stub
// set to the common remote-command server when the system connects it, and
// serves every RPC number of the table by decoding the request, calling one
// service and encoding the reply. Numbers outside the table are left to the
// server (answered "unknown").
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <atomic>

namespace BSS::HAL {
class ExtRS232PortC;
}
namespace CDV::MEC {
class MeasEngControllerC;
}
namespace COM {
class OrdexControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QSS::HAL {
class HardwareControllerC;
}

namespace REM::COX {

class CorvoOrdexC : public BSS::TSK::SysComponentContainerC {
public:
    CorvoOrdexC();
    ~CorvoOrdexC() override;

    void init(BSS::TSK::StartModeT mode) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    void connect(QSC::CorvoSystemControllerC& systemController);
    void connect(QCF::CorvoConfiguratorC& configurator);
    void connect(CDV::MEC::MeasEngControllerC& measEngController);
    // Attaches the receiver's stub set.
    void connect(COM::OrdexControllerC& ordexController);
    void connect(QSS::HAL::HardwareControllerC& hardware);

    // The serial-port reservation of the remote-command server, through the
    // receiver's configurator; `check` keeps the remote-command port shared.
    static bool isOrdexPort(unsigned char port);
    static BSS::HAL::ExtRS232PortC* getRS232Port(unsigned char port, bool exclusive, bool check);
    static long releaseRS232Port(unsigned char port);

    // The server's handlers read them on the server's task while the
    // firmware connects them and the stop clears them.
    static CorvoOrdexC* getInstance() { return c_poCorvoOrdexController; }
    static QSS::HAL::HardwareControllerC* getHwController() { return c_poHwController; }
    static QSC::CorvoSystemControllerC* getCorvoSystemController() { return c_poCorvoSystemController; }
    static QCF::CorvoConfiguratorC* getCorvoConfigurator() { return c_poCorvoConfigurator; }
    static CDV::MEC::MeasEngControllerC* getMEController() { return c_poMEController; }

private:
    static std::atomic<CorvoOrdexC*> c_poCorvoOrdexController;
    static std::atomic<QSS::HAL::HardwareControllerC*> c_poHwController;
    static std::atomic<QSC::CorvoSystemControllerC*> c_poCorvoSystemController;
    static std::atomic<QCF::CorvoConfiguratorC*> c_poCorvoConfigurator;
    static std::atomic<CDV::MEC::MeasEngControllerC*> c_poMEController;

    COM::OrdexControllerC* m_poOrdexController = nullptr;
    unsigned short m_stubHandle = 0;
};

} // namespace REM::COX
