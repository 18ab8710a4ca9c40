#pragma once
// Catches a sensor's answer to the serial-number query: a line decoder on
// the sensor's port hands each line to the catcher, which keeps the first
// line that holds the answer and wakes the waiting caller. What makes a line
// the answer is the sensor kind's rule, a plain function given at
// construction. The catcher is final and leaves the port first thing in its
// destructor: the port's reader thread may be inside procLine while it ends,
// and only a detach made before any of it is torn down waits for that call
// with the whole object still alive.
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"

#include <memory>

namespace BSS::BIO {
class ReaderC;
}

namespace QDV {

class SerialNoCatcherC final : public CIO::LINE::LineConsumerC, public BSS::BIO::XferProcBaseC {
public:
    static constexpr unsigned short ANSWER_SIZE = 49;
    static constexpr unsigned short MAX_LINE = 256;

    // Fills `answer` (terminated) when `line` (terminated) is the answer.
    using AnswerRuleT = bool (*)(const char* line, char (&answer)[ANSWER_SIZE]);

    // Lines end with LF; a start byte of -1 takes every line.
    SerialNoCatcherC(short startByte, AnswerRuleT takeAnswer);
    ~SerialNoCatcherC() override;
    SerialNoCatcherC(const SerialNoCatcherC&) = delete;
    SerialNoCatcherC& operator=(const SerialNoCatcherC&) = delete;

    void attachTo(BSS::BIO::ReaderC* port);
    void detach();
    // The answer, terminated; valid once the wait was signalled.
    const char* getAnswer() const { return m_answer; }

    void procLine(const unsigned char* bytes, unsigned short length) override;

private:
    AnswerRuleT m_takeAnswer;
    CIO::LINE::LineDecoderC m_lines;
    BSS::BIO::ReaderC* m_port = nullptr;
    bool m_answered = false;
    char m_answer[ANSWER_SIZE] = {};
};

namespace MET {
// The meteo sensor answers with a line that starts with '*'; the serial
// number is the text after its first '='.
std::unique_ptr<SerialNoCatcherC> makeSerialNoCatcher();
} // namespace MET

namespace TLT {
// The tilt sensor's answer holds "SN-"; the serial number runs from there to
// the first blank or line end.
std::unique_ptr<SerialNoCatcherC> makeSerialNoCatcher();
} // namespace TLT

} // namespace QDV
