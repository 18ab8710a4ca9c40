#pragma once
// Base of the radio modem controllers. A radio passes data through; only
// for a setting, a query or a user's command does its controller take the
// port, put the radio into its command state, exchange one command and its
// answer, and give the port back. The radios differ in their command
// language only.
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

namespace CDV::COM {

class InBetweenPortC;

class RadioBaseC : public RS232ControllerC, public AnswerWaitC {
public:
    // Room of the reply of one exchange (kept terminated).
    static constexpr unsigned short REPLY_SIZE = 500;

    // The port is not owned.
    explicit RadioBaseC(InBetweenPortC* port) : m_port(port) {}

    [[nodiscard]] virtual long setChannel(short channel) = 0;
    // RC_NA when the radio cannot say.
    [[nodiscard]] virtual long getChannel(short& channel) = 0;
    // The radio's frequencies in MHz: RC_NOT_IMPL unless it can tell.
    [[nodiscard]] virtual long getChanFreq(double& megahertz);
    [[nodiscard]] virtual long getCenterFreq(double& megahertz);

    // A user's command goes out as one command of the radio's language,
    // with the same command-state handling as a setting.
    [[nodiscard]] long sendCommand(unsigned char* data, unsigned short length) override;
    // RC_NA without a port.
    [[nodiscard]] virtual long command(unsigned char* data, unsigned short length) = 0;

protected:
    InBetweenPortC* m_port;
    unsigned char m_replyBuffer[REPLY_SIZE] = {};
    unsigned short m_replyFill = 0;
    // Frame radios: the length of the awaited frame; "SL" radios: the kind
    // of value awaited.
    unsigned short m_replyExpected = 0;
};

} // namespace CDV::COM
