#include "Qmn/QMN_DBG_CorvoDbgConfig.h"

#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include <cstdio>
#include <cstring>

namespace QMN::DBG {

bool CorvoDbgConfigC::interpretLine(char* line, CfgPhaseT phase)
{
    if (std::strncmp(line, "STANDALONE", 10) == 0) {
        echo(">>>>>>>>>>>>>> command 'STANDALONE' not supported anymore! <<<<<<<<<<<<<<\n");
        return true;
    }
    long value = 0;
    if (std::sscanf(line, "MANIPULATE POS %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) MANIPULATE POS %ld (Corvo)\n", value);
            POS_CTL_DbgSetPosManipulation(static_cast<uint8_t>(value));
        }
        return true;
    }
    return CMN::DBG::DbgConfiguratorC::interpretLine(line, phase);
}

void CorvoDbgConfigC::getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL])
{
    CMN::DBG::DbgConfiguratorC::getDebugFuncKeys(labels);
    std::char_traits<char16_t>::copy(labels[3], u" P3  ", FUNC_KEY_LABEL);
    std::char_traits<char16_t>::copy(labels[4], u" P4  ", FUNC_KEY_LABEL);
    std::char_traits<char16_t>::copy(labels[5], u" P5  ", FUNC_KEY_LABEL);
    std::char_traits<char16_t>::copy(labels[7], u" P7  ", FUNC_KEY_LABEL);
}

void CorvoDbgConfigC::onDebugFuncKeyPressed(unsigned char key, const char16_t* label, char16_t* reply)
{
    if (!isReceiverKey(key)) {
        CMN::DBG::DbgConfiguratorC::onDebugFuncKeyPressed(key, label, reply);
        return;
    }
    reply[0] = static_cast<char16_t>(u'0' + key);
    reply[1] = u':';
    reply[2] = u'P';
    reply[3] = u'\r';
    reply[4] = u'\n';
    reply[5] = label[0];
    reply[6] = label[1];
}

} // namespace QMN::DBG
