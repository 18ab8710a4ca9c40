#pragma once
// The port commands of the debug configuration file, carried out on the
// receiver configurator's interface controller and active user set: the
// measurement engine's port, a device made active on a port by its name,
// the recording of port traffic into a log file and a log replay.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace QCF {

class CorvoConfiguratorC;
namespace ITF {
class CorvoInterfControllerC;
class ReplayDispatcherC;
}

class CorvoDbgPortCfgC : public BSS::TSK::SysComponentContainerC {
public:
    // Device names are compared by their first bytes in UTF-8, blanks
    // written as "_".
    static constexpr unsigned DEVICE_NAME_BYTES = 17;
    // USB port n of the engine is the interface controller's port n + 5.
    static constexpr long USB_PORT_OFFSET = 5;

    // Without a configurator every command is refused (after the panic).
    explicit CorvoDbgPortCfgC(CorvoConfiguratorC* configurator);

    // The measurement engine talks over serial port n (USB port n): the
    // interface controller's answer, RC_NOTOK for a number it cannot take.
    long setMecPort(long portNumber);
    [[nodiscard]] long setMecUsbPort(long usbPort);
    // Lists every device ("DEVICE(n): name") and makes the one whose name
    // is `name` the active device of `port` in the active set, activated
    // with notification. RC_NA when no device has the name, else the
    // activation's result.
    [[nodiscard]] long setPortDevice(long port, const char* name);
    // Records into the debug log `file`: with mask bit 0 the real-time
    // inputs' corrections and the engine's frames, with bit 1 the raw bytes
    // the engine reads; a non-zero `wrapped` also logs what is written to
    // the logger's wrappers. RC_NOTOK when the log cannot be opened.
    [[nodiscard]] long startLog(const char* file, unsigned long mask, unsigned long wrapped);
    // Hands a log replay to the interface controller (which owns it from
    // then on); a null dispatcher is ignored.
    void setReplayDispatcher(ITF::ReplayDispatcherC* dispatcher);

private:
    // The configurator's interface controller, or null.
    ITF::CorvoInterfControllerC* interfaceController();
    [[nodiscard]] long setMeasEngPort(long portNumber);

    CorvoConfiguratorC* m_configurator;
};

} // namespace QCF
