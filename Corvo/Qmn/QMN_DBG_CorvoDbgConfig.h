#pragma once
// The receiver's reader of the debug configuration file: its own commands
// first, then the common ones; its own labels for debug function keys 3,
// 4, 5 and 7.
#include "Cmn/CMN_DBG_DbgConfigurator.h"

namespace OWI {
class ControllerC;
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
    // "PORT MEC n": the measurement engine talks over the interface
    // controller's port n; a port it cannot use is echoed.
    void connectMeasEngine(long portNumber);
    static bool isReceiverKey(unsigned char key) { return key == 3 || key == 4 || key == 5 || key == 7; }

    OWI::ControllerC* m_owi = nullptr;
};

} // namespace QMN::DBG
