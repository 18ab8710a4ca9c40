/*
 * Carries out the receiver's own lines of the debug configuration and leaves the others to the
 * common reader. interpretLine compares a line with the known commands in turn, and the longer
 * commands have their own interpret methods. Commands on ports, replay, recording and position
 * manipulation act only in the post-init phase, though they are recognised in the other phases
 * too. Port work goes through portConfigurator(), which may answer null, so each user tests it.
 */
#include "Qmn/QMN_DBG_CorvoDbgConfig.h"

#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Controller.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_DBG_ReplayDispatcher.h"

#include <cstdlib>

#include <cstdio>
#include <cstring>

namespace QMN::DBG {

namespace {
constexpr unsigned char REPLAY_PORT_TASK = 39;
constexpr unsigned char REPLAY_READER_TASK = 2;

// Up to `count` unsigned numbers after the file name, each only when the one
// before was read; the missing ones stay 0.
void readNumbers(char* cursor, unsigned long* numbers, unsigned count)
{
    // Base 0 lets the file write a number as decimal, as 0x hexadecimal or with a leading 0 as
    // octal. "0x11 2200 5000" gives 17, 2200 and 5000, while "10 x 5" gives 10 and stops at the x.
    // Entries after the stop are not written, so the caller must pass a zeroed array.
    for (unsigned i = 0; i < count; ++i) {
        char* end = nullptr;
        numbers[i] = std::strtoul(cursor, &end, 0);
        if (end == cursor) {
            numbers[i] = 0;
            return;
        }
        cursor = end;
    }
}
} // namespace

QCF::CorvoDbgPortCfgC* CorvoDbgConfigC::portConfigurator()
{
    // A configurator that is not linked yet and one of another class both end as null here.
    auto* configurator = dynamic_cast<QCF::CorvoConfiguratorC*>(m_poConfigurator);
    return configurator != nullptr ? configurator->getDbgPortConfigurator() : nullptr;
}

void CorvoDbgConfigC::connectMeasEngine(long portNumber, bool usb)
{
    QCF::CorvoDbgPortCfgC* ports = portConfigurator();
    // The ports get the number as written in the file; only the message below adds the USB offset.
    // A missing port configurator counts as a failure and is echoed the same way.
    const long rc = ports == nullptr ? CPI::RC_NOTOK : usb ? ports->setMecUsbPort(portNumber) : ports->setMecPort(portNumber);
    if (rc != CPI::RC_OK) {
        echo("PORT MEC: the measurement engine cannot use port %ld\n",
             usb ? portNumber + QCF::CorvoDbgPortCfgC::USB_PORT_OFFSET : portNumber);
    }
}

bool CorvoDbgConfigC::interpretReplay(char* line, CfgPhaseT phase)
{
    char* cursor = argumentsOf(line, "QX2REP");
    const char* file = cursor != nullptr ? nextWord(cursor) : nullptr;
    // Without a file name the line is answered with false; with one it counts as handled in every
    // phase, even when nothing is done.
    if (file == nullptr) {
        return false;
    }
    unsigned long numbers[3] = {};
    readNumbers(cursor, numbers, 3);
    const auto [mask, week, ms] = numbers;
    if (phase != PHASE_POSTINIT) {
        return true;
    }
    echo("postinit) QX2REP %s 0x%lx %lu %lu\n", file, mask, week, ms);
    QCF::CorvoDbgPortCfgC* ports = portConfigurator();
    // A file outside the debug directory is not replayed; the echo above is then the only trace of
    // the command.
    if (ports == nullptr || !isInsideDebugDirectory(file)) {
        return true;
    }
    // The dispatcher takes ownership of both the port and the reader task, and the task keeps
    // using the port. The start time matters only if the mask has the WAIT_FOR_START bit, 0x10.
    auto* port = new BSS::HAL::FilePortC((getDebugDirectory() + file).c_str(), REPLAY_PORT_TASK);
    auto* reader = new BSS::HAL::ReaderTaskC(REPLAY_READER_TASK, port);
    const BSS::TIM::GpsC start(static_cast<unsigned short>(week), ms);
    ports->setReplayDispatcher(new ReplayDispatcherC(port, reader, mask, start));
    return true;
}

bool CorvoDbgConfigC::interpretRecording(char* line, CfgPhaseT phase)
{
    char* cursor = argumentsOf(line, "QX2LOG");
    const char* file = cursor != nullptr ? nextWord(cursor) : nullptr;
    if (file == nullptr) {
        return false;
    }
    unsigned long numbers[2] = {};
    readNumbers(cursor, numbers, 2);
    const auto [mask, wrapped] = numbers;
    if (phase != PHASE_POSTINIT) {
        return true;
    }
    echo("postinit) QX2LOG %s 0x%lx 0x%lx\n", file, mask, wrapped);
    QCF::CorvoDbgPortCfgC* ports = portConfigurator();
    // The file name goes on as written, without the debug directory in front. No port configurator
    // and a failed start give the same message.
    if (ports == nullptr || ports->startLog(file, mask, wrapped) != CPI::RC_OK) {
        echo("QX2LOG: cannot record into the log %s\n", file);
    }
    return true;
}

bool CorvoDbgConfigC::interpretPortDevice(char* line, CfgPhaseT phase)
{
    long port = 0;
    char name[DEVICE_NAME_ROOM] = {};
    // The 63 in the format plus the terminator fill DEVICE_NAME_ROOM, so the two must change
    // together. The name ends at the first blank, and a line without both values is accepted
    // without any effect.
    const bool complete = std::sscanf(line, "PORT DEV %ld %63s", &port, name) == 2;
    if (complete && phase == PHASE_POSTINIT) {
        echo("postinit) PORT DEV %ld, %s\n", port, name);
        QCF::CorvoDbgPortCfgC* ports = portConfigurator();
        if (ports == nullptr || ports->setPortDevice(port, name) != CPI::RC_OK) {
            echo("PORT DEV: no device %s made active on port %ld\n", name, port);
        }
    }
    return true;
}

bool CorvoDbgConfigC::interpretLine(char* line, CfgPhaseT phase)
{
    if (std::strncmp(line, "QX2REP", 6) == 0) {
        return interpretReplay(line, phase);
    }
    if (std::strncmp(line, "QX2LOG", 6) == 0) {
        return interpretRecording(line, phase);
    }
    // No phase is checked here, so the hold is set in each phase that passes this line; setting it
    // again repeats the same value.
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
    // "PORT MEC USB 2" does not match here, since %ld fails at the U and sscanf answers 0; it goes
    // on to the USB test below. A PORT MEC line without a number matches neither and reaches the
    // common reader.
    if (std::sscanf(line, "PORT MEC %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) PORT MEC %ld\n", value);
            connectMeasEngine(value, false);
        }
        return true;
    }
    if (std::sscanf(line, "PORT MEC USB %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) PORT MEC USB %ld\n", value);
            connectMeasEngine(value, true);
        }
        return true;
    }
    if (std::strncmp(line, "PORT DEV", 8) == 0) {
        return interpretPortDevice(line, phase);
    }
    if (std::sscanf(line, "MANIPULATE POS %ld", &value) == 1) {
        if (phase == PHASE_POSTINIT) {
            echo("postinit) MANIPULATE POS %ld (Corvo)\n", value);
            // Only the low eight bits are passed on: 257 arrives as 1.
            POS_CTL_DbgSetPosManipulation(static_cast<uint8_t>(value));
        }
        return true;
    }
    return CMN::DBG::DbgConfiguratorC::interpretLine(line, phase);
}

void CorvoDbgConfigC::getDebugFuncKeys(char16_t (*labels)[FUNC_KEY_LABEL])
{
    // The common labels must be filled in first, or they would replace the receiver's. The row
    // index is the key number and has to agree with isReceiverKey. Each literal has five
    // characters and a terminator, so FUNC_KEY_LABEL must not exceed six.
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
    // Key 3 with the label " P3  " gives "3:P", carriage return, line feed, a blank and P. The
    // reply needs room for these seven characters, and the single digit is enough because the
    // receiver's keys are all below 10.
    reply[0] = static_cast<char16_t>(u'0' + key);
    reply[1] = u':';
    reply[2] = u'P';
    reply[3] = u'\r';
    reply[4] = u'\n';
    reply[5] = label[0];
    reply[6] = label[1];
}

} // namespace QMN::DBG
