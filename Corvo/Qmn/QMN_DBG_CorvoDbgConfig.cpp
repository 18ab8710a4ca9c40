#include "Qmn/QMN_DBG_CorvoDbgConfig.h"

#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Controller.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_DBG_ReplayDispatcher.h"

#include <climits>
#include <cstdlib>

#include <cstdio>
#include <cstring>

namespace QMN::DBG {

namespace {
constexpr unsigned char REPLAY_PORT_TASK = 39;
constexpr unsigned char REPLAY_READER_TASK = 2;
// USB port n of the engine is the interface controller's port n + 5.
constexpr long USB_PORT_OFFSET = 5;
} // namespace

void CorvoDbgConfigC::connectMeasEngine(long portNumber)
{
    auto* configurator = dynamic_cast<QCF::CorvoConfiguratorC*>(m_poConfigurator);
    QCF::ITF::CorvoInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCorvoInterfController() : nullptr;
    if (interfaces == nullptr || portNumber < 0 || portNumber > UCHAR_MAX ||
        interfaces->setMeasEngPort(static_cast<unsigned char>(portNumber)) != CPI::RC_OK) {
        echo("PORT MEC: the measurement engine cannot use port %ld\n", portNumber);
    }
}

bool CorvoDbgConfigC::interpretReplay(char* line, CfgPhaseT phase)
{
    char* cursor = argumentsOf(line, "QX2REP");
    const char* file = cursor != nullptr ? nextWord(cursor) : nullptr;
    if (file == nullptr) {
        return false;
    }
    // Mask, week and milliseconds; each only after the one before, 0 when
    // missing.
    unsigned long numbers[3] = {};
    for (unsigned long& number : numbers) {
        char* end = nullptr;
        number = std::strtoul(cursor, &end, 0);
        if (end == cursor) {
            number = 0;
            break;
        }
        cursor = end;
    }
    const auto [mask, week, ms] = numbers;
    if (phase != PHASE_POSTINIT) {
        return true;
    }
    echo("postinit) QX2REP %s 0x%lx %lu %lu\n", file, mask, week, ms);
    auto* configurator = dynamic_cast<QCF::CorvoConfiguratorC*>(m_poConfigurator);
    QCF::ITF::CorvoInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCorvoInterfController() : nullptr;
    if (interfaces == nullptr || !isInsideDebugDirectory(file)) {
        return true;
    }
    auto* port = new BSS::HAL::FilePortC((getDebugDirectory() + file).c_str(), REPLAY_PORT_TASK);
    auto* reader = new BSS::HAL::ReaderTaskC(REPLAY_READER_TASK, port);
    const BSS::TIM::GpsC start(static_cast<unsigned short>(week), ms);
    interfaces->setReplayDispatcher(new ReplayDispatcherC(port, reader, mask, start));
    return true;
}

bool CorvoDbgConfigC::interpretLine(char* line, CfgPhaseT phase)
{
    if (std::strncmp(line, "QX2REP", 6) == 0) {
        return interpretReplay(line, phase);
    }
    if (std::strncmp(line, "PIN RTME IN GGA POS", 19) == 0) {
        if (m_owi != nullptr) {
            m_owi->setGgaHold(1);
        }
        return true;
    }
    if (std::strncmp(line, "STANDALONE", 10) == 0) {
        echo(">>>>>>>>>>>>>> command 'STANDALONE' not supported anymore! <<<<<<<<<<<<<<\n");
        return true;
    }
    long value = 0;
    if (std::sscanf(line, "PORT MEC %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) PORT MEC %ld\n", value);
            connectMeasEngine(value);
        }
        return true;
    }
    if (std::sscanf(line, "PORT MEC USB %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) PORT MEC USB %ld\n", value);
            connectMeasEngine(value + USB_PORT_OFFSET);
        }
        return true;
    }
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
