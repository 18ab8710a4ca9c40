// The Bluetooth module behind the measurement engine: one of the engine's
// ports goes into transparent mode, AT commands travel to the module in
// message CB and its reply text comes back in CB messages, judged line by
// line by the message processor.
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MecAckXferProc.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;

namespace CDV::MEC {

namespace {

constexpr uint8_t ID_TRANSPARENT = 0xCB;
constexpr uint8_t MODULE_PORT_KIND = 1;
constexpr uint8_t MODULE_PORT_VALUE = 30;
constexpr long TRANSPARENT_REPLY_MS = 1500;
constexpr long CONVERSATION_PAUSE_MS = 1000;
constexpr long ESCAPE_DELAY_MS = 50;

// The pattern must take exactly one long. The result is cut at 63 characters.
std::string format(const char* pattern, long a)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

} // namespace

long MeasEngControllerC::setTransparentModeActive(uint8_t portKind, uint8_t value, bool on)
{
    // Kinds 0, 1 and 4 become ports 1, 2 and 16, other values pass unchanged. MODULE_PORT_KIND 1
    // thus addresses port 2.
    const uint8_t port = portKind == 0 ? 1 : portKind == 1 ? 2 : portKind == 4 ? 16 : portKind;
    return m_stateMachine->request(ID_TRANSPARENT, on ? 201 : 251, ExpectT{0x82, false, 0}, m_timeoutFF, 0, 0, port,
                                   value);
}

// Sends one block of bytes and waits for the answering message. RC_NA means the write failed,
// RC_NOTOK that no good answer came within 1500 ms.
long MeasEngControllerC::sendTransparentMsg(const uint8_t* data, uint16_t length, uint16_t* replyLength)
{
    std::printf("bt_dbg> Enter sendTransparentMsg\n");
    MeQX2StateMachineC& sm = *m_stateMachine;
    {
        // The old reply is wiped before sending, so whatever is found afterwards belongs to this
        // message. The lock covers only the wipe and is not held during the wait.
        GuardC guard(sm.m_cbLock);
        std::memset(sm.m_cbCopy, 0, sizeof sm.m_cbCopy);
        sm.m_unCBReceivedLength = 0;
    }
    // Seven bytes lie before the data and two behind it. For "///" the buffer has 12 bytes, the
    // data sits at 7 to 9, and writeRaw is told a length of 5: the two bytes at 5 and 6 plus the
    // data.
    std::vector<uint8_t> buffer(length + 9u);
    buffer[5] = 2;
    buffer[6] = 0;
    std::memcpy(buffer.data() + 7, data, length);
    long rc;
    {
        GuardC guard(sm.getLock());
        // Set up before the write, so that an answer arriving at once finds someone waiting.
        MecAckXferProc ack(ExpectT{ID_TRANSPARENT, true, 0}, *this, sm.getMessageReader());
        if (sm.writeRaw(ID_TRANSPARENT, buffer.data(), static_cast<uint16_t>(length + 2),
                        static_cast<uint16_t>(buffer.size())) != RC_OK) {
            rc = RC_NA;
        } else if (ack.await(TRANSPARENT_REPLY_MS) != RC_OK) {
            rc = RC_NOTOK;
        } else {
            rc = RC_OK;
            if (replyLength != nullptr) {
                GuardC cb(sm.m_cbLock);
                *replyLength = sm.m_unCBReceivedLength;
            }
        }
    }
    std::printf("bt_dbg> return %d from sendTransparentMsg\n", static_cast<int>(rc));
    return rc;
}

// Waits twice: sendTransparentMsg waits for its own answer, then this method for the
// acknowledgement it registered before sending. The final result combines that acknowledgement
// with the judged reply text.
long MeasEngControllerC::sendBluetoothATCmd(const char* command)
{
    MeQX2StateMachineC& sm = *m_stateMachine;
    // sendTransparentMsg takes this lock again on the same thread, so the lock has to be
    // re-entrant.
    GuardC guard(sm.getLock());
    {
        // Each command's reply is judged on its own: the buffer starts empty,
        // and the module's echo of the command is its first line.
        GuardC cb(sm.m_cbLock);
        sm.m_lineFill = 0;
        sm.m_lineStart = 0;
        sm.m_lineEnds = 0;
        sm.m_lineBuffer[0] = 0;
        // RC_TIME_OUT stands for "no line judged yet" and is read that way at the end.
        m_btReplyStatus = RC_TIME_OUT;
    }
    MecAckXferProc ack(ExpectT{ID_TRANSPARENT, false, 0}, *this, sm.getMessageReader());
    m_btEscapeDelay = ESCAPE_DELAY_MS;
    // A text that did not go out is never acknowledged: the wait below
    // reports it as RC_TIME_OUT.
    (void)sendTransparentMsg(reinterpret_cast<const uint8_t*>(command), static_cast<uint16_t>(std::strlen(command)),
                             nullptr);
    const long rc = ack.await(m_timeoutCfg);
    if (rc == RC_TIME_OUT) {
        std::printf(" BT_dbg>  set time for ESC sequence   failed ! \n");
        return RC_TIME_OUT;
    }
    if (rc != RC_OK) {
        return rc;
    }
    // The module's own answer decides once a line of it was judged.
    const long reply = m_btReplyStatus;
    // If no line was judged, the acknowledgement alone counts as success.
    return reply == RC_TIME_OUT ? RC_OK : reply;
}

// One whole conversation: transparent mode on, escape sequence, commands, closing command,
// transparent mode off. The gate decides whether the commands are sent; the switch-off is
// requested in every case.
MeasEngControllerC::ConversationT MeasEngControllerC::converse(const std::vector<std::string>& commands, long pauseMs,
                                                               GateT gate)
{
    const long on = setTransparentModeActive(MODULE_PORT_KIND, MODULE_PORT_VALUE, true);
    const long escape = sendBluetoothATCmd("///");
    // Read only after the escape command, which sets m_btEscapeDelay: a pauseMs of 0 therefore
    // means 50 ms.
    const long pause = pauseMs != 0 ? pauseMs : m_btEscapeDelay;
    BSS::TSK::TaskC::delay(pause);
    // If the gate keeps the commands back, the escape result is what the conversation reports as
    // lastCommand. With GateT::ALWAYS the first command overwrites it, even after a failed escape.
    long last = escape;
    const bool run = gate == GateT::ALWAYS || (gate == GateT::TRANSPARENT_ON && on == RC_OK) ||
                     (gate == GateT::ESCAPED && escape == RC_OK);
    if (run) {
        for (const std::string& command : commands) {
            last = sendBluetoothATCmd(command.c_str());
            if (last != RC_OK) {
                // The remaining commands are not sent after a failure, and the closing command is
                // left out too.
                break;
            }
        }
    }
    BSS::TSK::TaskC::delay(pause);
    if (last == RC_OK) {
        // Transparent mode goes off next whatever the module answers, and
        // the conversation reports the commands' result and that switch-off.
        (void)sendBluetoothATCmd("AT*ADDM\r");
    }
    const long off = setTransparentModeActive(MODULE_PORT_KIND, MODULE_PORT_VALUE, false);
    return ConversationT{last, off};
}

// Only digits are accepted because the PIN goes unquoted into the command text. A refused PIN
// leaves the stored one as it was.
bool MeasEngControllerC::setBluetoothPin(const char* pin)
{
    const size_t length = pin != nullptr ? std::strlen(pin) : 0;
    if (length == 0 || length >= sizeof m_btPin) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(pin[i]))) {
            return false;
        }
    }
    // The length check left room for the terminator copied here.
    std::memcpy(m_btPin, pin, length + 1);
    return true;
}

long MeasEngControllerC::setBluetoothDefaultParameter()
{
    // A PIN of 1234 gives "AT*AGFP=1234,1\r".
    std::string pinCommand = "AT*AGFP=";
    pinCommand += m_btPin;
    pinCommand += ",1\r";
    const std::vector<std::string> commands = {
        "AT*AMRS=9,1,1,1,1,1,1\r",  "AT*AMET=50,50,0\r", format("AT*AGCM=%ld,1\r", 2), format("AT*AGDM=%ld,1\r", 3),
        format("AT*AGPM=%ld,1\r", 2), format("AT*AGSM=%ld,1\r", 1), pinCommand,            format("AT*AGLC=%ld,1\r", 0),
        format("AT*AGLC=%ld,1\r", 1), format("AT*ADDCP=%ld,1\r", 0), format("AT*ADDSP=%ld,1\r", 0),
        format("AT*ADNRP=%ld,1\r", 0), format("AT*ADWM=%ld,0,1\r", 0), format("AT*ADWM=%ld,0,1\r", 0),
        format("AT*AMPM=%ld,1\r", 2)};
    // The caller gets the result of the switch-off, not that of the commands. They are sent only
    // if transparent mode went on.
    return converse(commands, CONVERSATION_PAUSE_MS, GateT::TRANSPARENT_ON).switchOff;
}

long MeasEngControllerC::setBluetoothSerialParameter()
{
    // A failed escape sequence keeps the command from being sent, and its error is returned.
    return converse({format("AT*AMRS=%ld,1,1,1,1,1,1\r", 9)}, CONVERSATION_PAUSE_MS, GateT::ESCAPED).lastCommand;
}

long MeasEngControllerC::setBluetoothLocalName(const char* name)
{
    // The name travels inside double quotes: characters that would end the
    // quotes or the command are refused.
    if (name == nullptr || std::strpbrk(name, "\"\r\n") != nullptr || std::strlen(name) > 242) {
        return RC_IVPARAM;
    }
    const std::string command = std::string("AT*AGLN=\"") + name + "\",1\r";
    std::printf("Send Cmd:  %s \n", command.c_str());
    return converse({command}, 0, GateT::ALWAYS).switchOff;
}

long MeasEngControllerC::getBluetoothLocalName(char* name)
{
    // Emptied first, so a conversation that succeeds without delivering a name cannot return an
    // older one.
    m_btLocalName[0] = 0;
    const long rc = converse({"AT*AGLN?\r"}, 0, GateT::ALWAYS).lastCommand;
    // The caller's buffer must hold the longest stored name and its terminator. On failure it gets
    // an empty string.
    std::strcpy(name, rc == RC_OK ? m_btLocalName : "");
    return rc;
}

long MeasEngControllerC::getBluetoothBDAdress(char* address)
{
    m_btAddress[0] = 0;
    const long rc = converse({"AT*AILBA?\r"}, 0, GateT::ALWAYS).lastCommand;
    std::strcpy(address, rc == RC_OK ? m_btAddress : "");
    return rc;
}

long MeasEngControllerC::getBluetoothFWVersion(char* version)
{
    m_btFirmwareVersion[0] = 0;
    const long rc = converse({"AT*AILVI?\r"}, 0, GateT::ALWAYS).lastCommand;
    std::strcpy(version, rc == RC_OK ? m_btFirmwareVersion : "");
    return rc;
}

long MeasEngControllerC::getBluetoothMode(bool& mode)
{
    // Reset so that values of an earlier query cannot make the mode true.
    m_btMode1 = m_btMode2 = 0;
    const long rc = converse({"AT*AGDM?\r", "AT*AGCM?\r"}, 0, GateT::ALWAYS).lastCommand;
    // 3 and 2 are the values setBluetoothDefaultParameter sends with AT*AGDM and AT*AGCM. The mode
    // is written even when the conversation fails, and a value that did not arrive stays 0 and
    // makes it false.
    mode = m_btMode1 == 3 && m_btMode2 == 2;
    return rc;
}

} // namespace CDV::MEC
