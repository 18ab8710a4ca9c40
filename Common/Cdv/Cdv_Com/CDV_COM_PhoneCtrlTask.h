#pragma once
// The control task of a phone and the decoder of the codes a phone sends
// unasked ("RING", "NO CARRIER", a lost network registration). The decoder
// sees every byte of the serial port while the phone is READY or above and
// posts what it recognises to the task, which hands it to the phone.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"

#include <array>
#include <atomic>
#include <chrono>

namespace CDV::COM {

class PhoneBaseC;

class PhoneCtrlTaskC : public DevCtrlTaskC {
public:
    // Unsolicited codes kept while the task's queue is full.
    static constexpr unsigned short KEPT_EVENTS = 16;

    PhoneCtrlTaskC(PhoneBaseC* phone, unsigned char taskId);

    // The phone's connect with `attemptsLeft` further attempts after a
    // failure. One that arrives while an initialisation is due (right after
    // a restart) is held, with the phone free for its steps, and posted
    // again when the initialisation ended or did not begin within its
    // bound (`waited`: posted so, not held again); it then dials or answers
    // why it cannot, as a connect from another task does after its wait.
    [[nodiscard]] long postConnect(unsigned short attemptsLeft, bool waited = false);
    [[nodiscard]] long postDisconnect();
    // Hands an unsolicited code to the phone on this task. A code that the
    // full queue refuses is kept (and the keeping traced) and handed over
    // before the next step of the phone; only when the kept codes are full
    // too is it lost, and that is traced and counted.
    void postURC(long event);
    unsigned long getLostEvents() const { return m_lost; }

protected:
    void commandQueueTimeout() override;

private:
    void doConnect(unsigned short attemptsLeft, unsigned long waited);
    void doDisconnect(unsigned short, unsigned long);
    void doProcessURC(unsigned short, unsigned long event);
    // The codes kept while the queue was full, in the order they came.
    void handKeptEvents();
    // Posts the held connect again once it waits no more.
    void releaseHeldConnect();

    struct HeldConnectT {
        bool held = false;
        unsigned short attemptsLeft = 0;
        unsigned long endedOnArrival = 0;
        std::chrono::steady_clock::time_point arrival;
    };

    PhoneBaseC* m_phone;
    BSS::TSK::MutexC m_keptMutex;
    std::array<long, KEPT_EVENTS> m_kept{};
    unsigned short m_keptCount = 0;
    std::atomic<unsigned long> m_lost{0};
    HeldConnectT m_heldConnect; // on the task's own thread only
};

class URCProcC : public BSS::BIO::DecoderC {
public:
    static constexpr unsigned short BUFFER_SIZE = 256;

    explicit URCProcC(PhoneBaseC* phone);
    // Judges one line (on the serial port's reader task); takes it whole.
    unsigned short decode(const unsigned char* text, unsigned short length) override;

private:
    PhoneBaseC* m_phone;
};

} // namespace CDV::COM
