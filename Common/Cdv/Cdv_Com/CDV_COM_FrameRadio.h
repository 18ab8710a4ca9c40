#pragma once
// The radios that speak in checksum frames: start byte 01, a command code,
// its data and a checksum byte. A command is acknowledged with the code's
// bit 0x80 set, then stored in the radio; a query answers with the code's
// bit 0x80 set and its value.
#include "Cdv/Cdv_Com/CDV_COM_RadioBase.h"

namespace CDV::COM {

class PortHoldC;

class FrameRadioC : public RadioBaseC {
public:
    static constexpr short MAX_CHANNEL = 15;

    // The complement of the 8-bit sum of bytes 2 to n: a frame of n bytes
    // carries the checksum of its first n - 1 bytes last.
    static unsigned char computeChkSum(const unsigned char* frame, unsigned short n);

    // Enters the command state, sends the frame, has the radio store the
    // setting once acknowledged and leaves the command state. RC_IVRESULT
    // for a wrong acknowledgement, RC_NOTOK for a bad checksum, RC_TIME_OUT
    // without an answer; RC_IVPARAM for less than a start byte and a code.
    [[nodiscard]] long command(unsigned char* frame, unsigned short length) override;
    // As a command without the storing: the answer (a frame of
    // `replyLength` bytes) gives queryValue and queryWord.
    [[nodiscard]] long query(unsigned char* frame, unsigned short length, unsigned short replyLength);
    // RC_IVPARAM outside 0 to 15.
    [[nodiscard]] long setChannel(short channel) override;
    [[nodiscard]] long getChannel(short& channel) override;

protected:
    using RadioBaseC::RadioBaseC;

    // Puts the radio into its command state on the held port.
    [[nodiscard]] virtual long enterCommandState(PortHoldC& hold) = 0;
    // Sends one frame and waits up to `timeout` ms for a good answer frame
    // of `replyLength` bytes.
    [[nodiscard]] long exchangeFrame(PortHoldC& hold, const unsigned char* frame, unsigned short length,
                                     unsigned short replyLength, long timeout);
    // The enter-command-state frame.
    static const unsigned char ENTER_FRAME[3];

    unsigned char m_replyCode = 0;
    unsigned char m_replyValue = 0;
    short m_replyWord = 0;
    unsigned char m_queryValue = 0;
    short m_queryWord = 0;

    // A frame of m_replyExpected bytes with a good checksum gives its code,
    // value and word.
    [[nodiscard]] long judgeFrame(const unsigned char* reply, unsigned short fill);

private:
    // One command or query from entering the command state to leaving it.
    [[nodiscard]] long dialogue(unsigned char* frame, unsigned short length, unsigned short replyLength, bool store);
};

class PacCrestControllerC : public FrameRadioC {
public:
    explicit PacCrestControllerC(InBetweenPortC* port) : FrameRadioC(port) {}

    [[nodiscard]] virtual long getSignalStrength(short& strength);

protected:
    // The escape "+++" between two guard pauses, then the enter frame.
    [[nodiscard]] long enterCommandState(PortHoldC& hold) override;
};

class PacCrRFMControllerC : public FrameRadioC {
public:
    explicit PacCrRFMControllerC(InBetweenPortC* port) : FrameRadioC(port) {}

protected:
    // Up to four tries of escape and enter frame, until the radio answers
    // the enter frame; RC_NOTOK when it never answered, the port's failure
    // when a write failed.
    [[nodiscard]] long enterCommandState(PortHoldC& hold) override;
};

} // namespace CDV::COM
