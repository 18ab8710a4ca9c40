#pragma once
// The task that reads for a port: the port's driver stores bytes into the
// task's 16 KiB ring and announces them; the task copies them out on its
// own thread and hands them to the consumers in chunks that respect their
// read limits.
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace BSS::TSK {
template <class T>
class BoundedQueueC;
}

namespace BSS::HAL {

class ActiveReadPortC;

class ReaderTaskC : public BSS::TSK::TaskC, public ReaderBaseC {
public:
    static constexpr unsigned RING_SIZE = 16384;
    static constexpr unsigned LINEAR_SIZE = 16384;
    static constexpr unsigned short QUEUE_LENGTH = 16;
    static constexpr long QUEUE_TIMEOUT_MS = 550;
    static constexpr long RC_NO_BUFFER = 0x3104003;
    static constexpr long RC_NO_PORT = 0x3104007;

    // Registers with the port; throws TaskingExceptionC(RC_NO_PORT) without one.
    ReaderTaskC(unsigned char taskId, ActiveReadPortC* port);
    // A task still running is reported, stopped and, failing that, killed.
    ~ReaderTaskC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    bool isActive() override { return isRunning(); }
    // Through the port, whose driver also drops the bytes it holds; a
    // consumer's discard must not leave the driver writing into a region
    // that the reading position has already passed.
    void discardRd() override;
    // The port's side: drops what was received and not yet delivered.
    void discardReceived();

    // Driver side: the next free contiguous region of the ring, at most
    // `*length` bytes; RC_NOTOK (length 0) when the ring is full.
    [[nodiscard]] long getNextRxBuffer(unsigned char** buffer, unsigned long* length);
    // Driver side: `count` bytes were stored. -1 when the queue was full (the
    // bytes stay pending and go out with the next announcement).
    [[nodiscard]] long announceData(unsigned short count);

    void getStatistics(unsigned long* rxBufferFull, unsigned long* rxQueueFull, unsigned long* sizeOverflow,
                       unsigned long* bytesRead, unsigned long* bytesDiscarded);
    void clearStatistics();
    ActiveReadPortC* getReadPort() const { return m_port; }

protected:
    void main() override;
    void openR() override;
    void closeR() override;
    void updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool earlier) override;

private:
    enum KindT : uint16_t { DATA = 1, DATA_AFTER_OVERFLOW = 2, STOP = 3 };
    // `generation` is the number of discards before the bytes were announced:
    // messages of an earlier generation carry dropped bytes.
    struct RxMsgT {
        uint16_t count = 0;
        uint16_t kind = 0;
        uint32_t generation = 0;
    };
    void passChangedLimits(bool onlyWhenNotEarlier);
    void deliver(const RxMsgT& msg);
    [[nodiscard]] bool post(const RxMsgT& msg);

    std::mutex m_mutex; // ring positions, pending count, flags, statistics
    std::vector<unsigned char> m_ring;
    uint32_t m_readPos = 0;
    uint32_t m_writePos = 0;
    uint32_t m_pending = 0;
    std::unique_ptr<BSS::TSK::BoundedQueueC<RxMsgT>> m_queue;
    uint32_t m_generation = 0;
    bool m_stop = false;
    bool m_overflow = false;
    std::vector<unsigned char> m_linear;
    uint32_t m_rxBufferFull = 0;
    uint32_t m_rxQueueFull = 0;
    uint32_t m_sizeOverflow = 0;
    uint32_t m_bytesRead = 0;
    uint32_t m_bytesDiscarded = 0;
    uint32_t m_bytesHandedOut = 0;
    ActiveReadPortC* m_port;
};

} // namespace BSS::HAL
