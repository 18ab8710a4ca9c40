#pragma once
// The receiver's reader of the debug configuration file: its own commands
// first, then the common ones; its own labels for debug function keys 3,
// 4, 5 and 7.
#include "Cmn/CMN_DBG_DbgConfigurator.h"

namespace QMN::DBG {

class CorvoDbgConfigC : public CMN::DBG::DbgConfiguratorC {
public:
    CorvoDbgConfigC() = default;
    ~CorvoDbgConfigC() override = default;

    void getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL]) override;
    void onDebugFuncKeyPressed(unsigned char key, const char16_t* label, char16_t* reply) override;
    bool interpretLine(char* line, CfgPhaseT phase) override;

private:
    static bool isReceiverKey(unsigned char key) { return key == 3 || key == 4 || key == 5 || key == 7; }
};

} // namespace QMN::DBG
