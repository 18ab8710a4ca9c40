#pragma once
// The instruments that answer each text: an exchange holds the port, sends
// the text and judges the instrument's answer, trying again a few times.
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ExportJobBaseController.h"

#include <vector>

namespace CDV::EJB {

class AnsweringInstrumentC : public ExportJobBaseControllerC, public CDV::COM::AnswerWaitC {
protected:
    // The answer of one exchange is judged on at most `replySize` bytes.
    AnsweringInstrumentC(CDV::COM::InBetweenPortC* port, unsigned short portNumber, unsigned short deviceType,
                         unsigned short replySize);

    // Takes the port (a failing first empty write ends it with that
    // failure), then up to `attempts` attempts, each after a short pause:
    // the first verdict of `judge` that is RC_OK, else the last one
    // (RC_TIME_OUT without an answer; `fullVerdict` for `replySize` bytes
    // without a verdict). `dropOutputOnFailure`: after the last failed
    // attempt the pending output is dropped. RC_NA without a port.
    [[nodiscard]] long exchange(const unsigned char* text, unsigned short length, int attempts, long timeout,
                                const CDV::COM::ReplyCollectorC::JudgeT& judge, long fullVerdict,
                                bool dropOutputOnFailure);
    // What the last exchange received (terminated).
    const char* reply() const { return reinterpret_cast<const char*>(m_reply.data()); }

private:
    std::vector<unsigned char> m_reply;
    unsigned short m_replyFill = 0;
};

// The Rec500 data recorder: it answers "B" to what it took and "Z" to what
// it refused.
class ZeissRec500ControllerC : public AnsweringInstrumentC {
public:
    static constexpr unsigned short REPLY_SIZE = 3;

    // Keeps the line open for the controller's life; what the recorder sends
    // outside an exchange is dropped.
    ZeissRec500ControllerC(CDV::COM::InBetweenPortC* port, unsigned short portNumber, unsigned short deviceType);
    ~ZeissRec500ControllerC() override;

    // "A", the text, "Z", each with CR LF but the text: RC_OK for "B",
    // RC_NOTOK for "Z", RC_IVRESULT for three bytes without either,
    // RC_TIME_OUT without an answer; each tried twice.
    [[nodiscard]] long open() override;
    [[nodiscard]] long write(const char* text) override;
    [[nodiscard]] long close() override;
    [[nodiscard]] long command(const unsigned char* text, unsigned short length);

private:
    class IdleConsumerC : public BSS::BIO::ReadConsumerC {
    public:
        void procReadData(const unsigned char*, unsigned short) override {}
    };
    IdleConsumerC m_listener;
};

} // namespace CDV::EJB
