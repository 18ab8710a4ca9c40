#pragma once
// The pieces of a dialogue that a controller holds with its device over the
// device's port: the hold that keeps the port's other users off the line for
// the dialogue, and the collector of one exchange's reply.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"

#include <atomic>
#include <functional>

namespace CDV::COM {

class ExclusiveLockC;
class InBetweenPortC;

// The consumer of one exchange: it recognises the answer, signals the
// waiting controller and keeps its verdict. It listens only as the port's
// exclusive consumer, which the hold takes back before the exchange returns
// (the swap waits for a delivery in progress); it never attaches to a reader.
class ExchangeConsumerC : public BSS::BIO::ReadConsumerC, public BSS::BIO::XferProcBaseC {
public:
    // RC_TIME_OUT while there is none.
    [[nodiscard]] virtual long getStatus() const = 0;
};

// One hold on the port for the life of the object: everything read goes
// only to the exclusive consumer, and the holder writes past the switch.
// The line stays open for the whole dialogue; what arrives outside an
// exchange is dropped.
class PortHoldC {
public:
    explicit PortHoldC(InBetweenPortC* port);
    ~PortHoldC();
    PortHoldC(const PortHoldC&) = delete;
    PortHoldC& operator=(const PortHoldC&) = delete;

    [[nodiscard]] long write(const unsigned char* data, unsigned short length);
    [[nodiscard]] long write(const char* text);
    // Writes nothing: the device's pause marker; its result tells whether
    // the port can be written at all.
    [[nodiscard]] long writeEmpty();
    // Drops what the device sent and nobody asked for.
    void discardRd();
    // Drops what is still waiting to go out.
    void discardWr();

    // Drops pending input, installs `collector` as the port's exclusive
    // consumer, writes the request and waits up to `timeout` ms: the
    // collector's verdict, RC_TIME_OUT, or the write's failure.
    [[nodiscard]] long exchange(const unsigned char* request, unsigned short length, long timeout,
                                ExchangeConsumerC& collector);
    [[nodiscard]] long exchange(const char* request, long timeout, ExchangeConsumerC& collector);

    // Installs `collector` for the time of `during`, which writes and
    // pauses; what the collector holds afterwards is looked at without a
    // wait: its verdict, or RC_TIME_OUT while it has none.
    [[nodiscard]] long collectWhile(ExchangeConsumerC& collector, const std::function<void()>& during);

private:
    // Takes what arrives between two exchanges, and drops it.
    class IdleConsumerC : public BSS::BIO::ReadConsumerC {
    public:
        void procReadData(const unsigned char*, unsigned short) override {}
    };
    // A collector installed for its scope: the idle consumer is back when
    // it ends, also when the dialogue in it throws, so the port never feeds
    // a collector that is gone.
    class CollectingC {
    public:
        CollectingC(PortHoldC& hold, ExchangeConsumerC& collector);
        ~CollectingC();
        CollectingC(const CollectingC&) = delete;
        CollectingC& operator=(const CollectingC&) = delete;

    private:
        PortHoldC& m_hold;
    };

    InBetweenPortC* m_port;
    ExclusiveLockC* m_lock;
    IdleConsumerC m_idle;
};

// The collector of one reply: the port's exclusive consumer during an
// exchange. It appends what arrives to its controller's reply buffer (kept
// terminated, so at most size - 1 bytes) and has the judge look at the
// reply so far after each arrival; the first verdict other than
// RC_TIME_OUT ends the exchange. A full buffer without a verdict gives
// `fullVerdict`.
class ReplyCollectorC : public ExchangeConsumerC {
public:
    // RC_TIME_OUT while the reply is not complete.
    using JudgeT = std::function<long(const unsigned char* reply, unsigned short fill)>;

    // `frameLength` 0: the reader is asked for the buffer's free room;
    // otherwise for the bytes still missing from a frame of that length.
    // The buffer is emptied.
    ReplyCollectorC(unsigned char* buffer, unsigned short size, unsigned short& fill, JudgeT judge,
                    long fullVerdict, unsigned short frameLength = 0);
    ReplyCollectorC(const ReplyCollectorC&) = delete;
    ReplyCollectorC& operator=(const ReplyCollectorC&) = delete;

    // On the port's reader task.
    void procReadData(const unsigned char* data, unsigned short length) override;
    [[nodiscard]] long getStatus() const override { return m_status; }

private:
    void updateLimits();

    unsigned char* m_buffer;
    unsigned short m_size;
    unsigned short& m_fill;
    JudgeT m_judge;
    long m_fullVerdict;
    unsigned short m_frameLength;
    std::atomic<long> m_status;
};

// The wait of a controller for its device's answer to one exchange: the
// device's own, unless a slower line needs more.
class AnswerWaitC {
public:
    // How long each exchange waits for the answer; 0 keeps the device's own.
    void setAnswerTimeout(long milliseconds) { m_answerTimeout = milliseconds; }

protected:
    long answerTimeout(long own) const { return m_answerTimeout > 0 ? m_answerTimeout : own; }

private:
    long m_answerTimeout = 0;
};

} // namespace CDV::COM
