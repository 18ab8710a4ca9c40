#pragma once
// The serial driver of a port, replaced in this system by a task that reads
// a host serial device or a file and stores the bytes into the regions its
// port's reader task hands out. The port reaches the driver through a table
// of entry points.
#include "Bss/Bss_Bio/BSS_BIO_ReadLimits.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <atomic>
#include <mutex>
#include <string>

namespace BSS::HAL {

// A driver callback: get receive buffer (`*buffer`, `*length` in and out) or
// receive data ready (`*length` the count, `buffer` null). 0 or -1.
using SioCallbackT = long (*)(void* argument, unsigned char** buffer, unsigned long* length);
long dummyCallback(void* argument, unsigned char** buffer, unsigned long* length);

struct sys_sio_ext_drv_funcs {
    long (*callbackInstall)(void* driver, long which, SioCallbackT callback, void* argument,
                            SioCallbackT* oldCallback, void** oldArgument) = nullptr;
    void (*openClose)(void* driver, int open) = nullptr;
    void (*txStartup)(void* driver, int) = nullptr;
    void (*rxEnable)(void* driver, int enable) = nullptr;
    void (*rxTrigger)(void* driver, unsigned long numBytes, const unsigned char (*triggers)[32], int flush) = nullptr;
    void* driver = nullptr;
};

class SioSimDriverC : public BSS::TSK::TaskC {
public:
    enum CallbackKindT : long { CB_TRANSMIT = 16, CB_GET_RX_BUFFER = 17, CB_RX_DATA_READY = 18 };

    SioSimDriverC(const std::string& name, unsigned char taskId);

    void getExtSioFuncs(sys_sio_ext_drv_funcs* table);
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    // Stops the reading loop and returns once its thread has ended. The loop
    // sees the request within one of its bounded waits, but a busy machine
    // can hold the thread up for longer than any fixed wait, and the port
    // must not tear the driver down while the thread still runs in it.
    void stopReading();
    static constexpr long WAIT_UNTIL_ENDED = -1;
    const std::string& getName() const { return m_name; }

protected:
    [[nodiscard]] long callbackInstall(long which, SioCallbackT callback, void* argument, SioCallbackT* oldCallback,
                         void** oldArgument);
    virtual void openClose(int open) = 0;
    // Reception off drops the receive region: the reader's ring has been
    // discarded or is going away.
    void rxEnable(int enable);
    void rxTrigger(unsigned long numBytes, const unsigned char (*triggers)[32], int flush);

    // Stores one byte, asking for a receive region when the current one is
    // full (every `retryMs`; with `waitEveryRequest` also after a region was
    // given); announces at the limits. False when the byte was not stored:
    // a stop found no room for it, or the region was dropped (a discard or
    // a close) while it waited for room. The caller decides what becomes of it.
    [[nodiscard]] bool storeByte(unsigned char byte, long retryMs, bool waitEveryRequest);
    // Stores the bytes of one read as one piece under the driver mutex, so
    // that a discard or a close comes before or after them; the bytes still
    // to store when the region is dropped meanwhile (while waiting for room)
    // are dropped with it, and so are those a stop finds no room for. False
    // when not every byte was stored.
    [[nodiscard]] bool storeBytes(const unsigned char* bytes, unsigned long count, long retryMs);
    void announceHeld();
    // Forgets the current receive region and the bytes held in it.
    void dropRegion();
    bool stopping() const { return m_stop; }

    std::string m_name;
    std::mutex m_driverMutex;

private:
    void announceHeldLocked();
    // storeByte under `lock`; false also when the region was dropped since
    // it was dropped `drops` times.
    [[nodiscard]] bool storeLocked(std::unique_lock<std::mutex>& lock, unsigned char byte, long retryMs, bool waitEveryRequest,
                     unsigned long drops);

    struct CallbackT {
        SioCallbackT callback = dummyCallback;
        void* argument = nullptr;
    };
    CallbackT m_callbacks[3];
    unsigned char* m_region = nullptr;
    unsigned long m_regionFree = 0;
    unsigned long m_held = 0;
    unsigned long m_regionDrops = 0; // how often the region was dropped
    BSS::BIO::ReadLimitsC m_limits;
    std::atomic<bool> m_stop{false};
};

} // namespace BSS::HAL
