#pragma once
// The receiver's reader of the debug configuration file: its own commands
// first, then the common ones; its own labels for debug function keys 3,
// 4, 5 and 7.
#include "Cmn/CMN_DBG_DbgConfigurator.h"

namespace OWI {
class ControllerC;
}
namespace QCF {
class CorvoDbgPortCfgC;
}

namespace QMN::DBG {

class CorvoDbgConfigC : public CMN::DBG::DbgConfiguratorC {
public:
    CorvoDbgConfigC() = default;
    ~CorvoDbgConfigC() override = default;

    void getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL]) override;
    void onDebugFuncKeyPressed(unsigned char key, const char16_t* label, char16_t* reply) override;
    bool interpretLine(char* line, CfgPhaseT phase) override;

    using CMN::DBG::DbgConfiguratorC::connect;
    using CMN::DBG::DbgConfiguratorC::disconnect;
    // The outside-world interface whose GGA hold flag "PIN RTME IN GGA POS" sets.
    void connect(OWI::ControllerC& owi) { m_owi = &owi; }
    void disconnect(OWI::ControllerC&) { m_owi = nullptr; }

private:
    // "QX2REP file mask week ms": replays the log file (in the debug
    // directory) into the firmware through the interface controller.
    bool interpretReplay(char* line, CfgPhaseT phase);
    // "QX2LOG file mask wrapped": records port traffic into the debug log
    // file; a log that cannot be opened is echoed.
    bool interpretRecording(char* line, CfgPhaseT phase);
    // "PORT DEV port name": the named device becomes the port's device; a
    // name no device has or a device the port refuses is echoed.
    bool interpretPortDevice(char* line, CfgPhaseT phase);
    // "PORT MEC n" ("PORT MEC USB n"): the measurement engine talks over
    // serial (USB) port n; a port it cannot use is echoed.
    void connectMeasEngine(long portNumber, bool usb);
    // The configurator's carrier of port commands, or null.
    QCF::CorvoDbgPortCfgC* portConfigurator();
    // A device name of "PORT DEV" longer than this cannot be one.
    static constexpr unsigned DEVICE_NAME_ROOM = 64;
    static bool isReceiverKey(unsigned char key) { return key == 3 || key == 4 || key == 5 || key == 7; }

    OWI::ControllerC* m_owi = nullptr;
};

} // namespace QMN::DBG
