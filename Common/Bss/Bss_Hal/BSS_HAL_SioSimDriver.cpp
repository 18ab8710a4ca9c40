/*
 * Puts incoming bytes into receive regions obtained through a callback and announces through
 * another callback how many were stored. The port calls in through a table of plain functions that
 * forward to the driver object. storeByte and storeBytes both work through storeLocked, which asks
 * for a new region when the current one is full and announces at a byte count or trigger byte.
 * Region, held count, limits and callbacks share the driver mutex, which is released only while
 * waiting for a retry.
 */
#include "Bss/Bss_Hal/BSS_HAL_SioSimDriver.h"

namespace BSS::HAL {

// As the default in each slot it makes a request for a region fail, so storing waits and retries
// until a real callback is installed.
long dummyCallback(void*, unsigned char**, unsigned long*)
{
    return -1;
}

SioSimDriverC::SioSimDriverC(const std::string& name, unsigned char taskId) : TaskC(taskId), m_name(name) {}

void SioSimDriverC::getExtSioFuncs(sys_sio_ext_drv_funcs* table)
{
    // Lambdas without captures convert to plain function pointers, so the object has to come back
    // through the first argument, which is the driver pointer set below.
    table->callbackInstall = [](void* d, long which, SioCallbackT cb, void* arg, SioCallbackT* oldCb,
                                void** oldArg) {
        return static_cast<SioSimDriverC*>(d)->callbackInstall(which, cb, arg, oldCb, oldArg);
    };
    table->openClose = [](void* d, int open) { static_cast<SioSimDriverC*>(d)->openClose(open); };
    table->txStartup = [](void*, int) {};
    table->rxEnable = [](void* d, int enable) { static_cast<SioSimDriverC*>(d)->rxEnable(enable); };
    table->rxTrigger = [](void* d, unsigned long n, const unsigned char (*t)[32], int flush) {
        static_cast<SioSimDriverC*>(d)->rxTrigger(n, t, flush);
    };
    table->driver = this;
}

void SioSimDriverC::start(BSS::TSK::StartModeT mode)
{
    // Cleared before the thread starts; a stop left over from the last run would otherwise end the
    // new loop.
    m_stop = false;
    TaskC::start(mode);
}

void SioSimDriverC::stop(BSS::TSK::StopModeT)
{
    if (isRunning()) {
        m_stop = true; // the main loop ends by itself
    }
}

void SioSimDriverC::stopReading()
{
    stopWithin(WAIT_UNTIL_ENDED);
    cleanup(BSS::TSK::StopModeT{});
}

long SioSimDriverC::callbackInstall(long which, SioCallbackT callback, void* argument, SioCallbackT* oldCallback,
                                    void** oldArgument)
{
    // Kinds 16 to 18 map to slots 0 to 2, so CB_GET_RX_BUFFER (17) uses slot 1.
    if (which < CB_TRANSMIT || which > CB_RX_DATA_READY) {
        return -1;
    }
    std::lock_guard lock(m_driverMutex);
    CallbackT& slot = m_callbacks[which - CB_TRANSMIT];
    if (oldCallback) {
        *oldCallback = slot.callback;
    }
    if (oldArgument) {
        *oldArgument = slot.argument;
    }
    // A null callback is replaced by the dummy, so callers need no null check.
    slot.callback = callback ? callback : dummyCallback;
    slot.argument = argument;
    return 0;
}

void SioSimDriverC::rxEnable(int enable)
{
    if (!enable) {
        dropRegion();
    }
}

void SioSimDriverC::rxTrigger(unsigned long numBytes, const unsigned char (*triggers)[32], int flush)
{
    std::lock_guard lock(m_driverMutex);
    m_limits.setNumBytes(static_cast<short>(numBytes));
    if (triggers) {
        m_limits.mergeLimits(-1, triggers);
    }
    if (flush) {
        announceHeldLocked();
    }
}

void SioSimDriverC::dropRegion()
{
    std::lock_guard lock(m_driverMutex);
    m_region = nullptr;
    m_regionFree = 0;
    m_held = 0;
    // A store waiting for room compares this count to notice that its bytes belong to a dropped
    // region.
    ++m_regionDrops;
}

void SioSimDriverC::announceHeldLocked()
{
    if (m_held == 0) {
        return;
    }
    unsigned long count = m_held;
    const CallbackT& ready = m_callbacks[CB_RX_DATA_READY - CB_TRANSMIT];
    ready.callback(ready.argument, nullptr, &count);
    // Cleared whatever the callback returned, so a refused announcement is not repeated from here.
    m_held = 0;
}

void SioSimDriverC::announceHeld()
{
    std::lock_guard lock(m_driverMutex);
    announceHeldLocked();
}

bool SioSimDriverC::storeByte(unsigned char byte, long retryMs, bool waitEveryRequest)
{
    std::unique_lock lock(m_driverMutex);
    return storeLocked(lock, byte, retryMs, waitEveryRequest, m_regionDrops);
}

bool SioSimDriverC::storeBytes(const unsigned char* bytes, unsigned long count, long retryMs)
{
    std::unique_lock lock(m_driverMutex);
    // Taken once for the whole block: if the region is dropped while byte 4 of 10 waits for room,
    // bytes 4 to 10 are not put into a new region.
    const unsigned long drops = m_regionDrops;
    for (unsigned long i = 0; i < count; ++i) {
        if (!storeLocked(lock, bytes[i], retryMs, false, drops)) {
            announceHeldLocked();
            return false;
        }
    }
    return true;
}

bool SioSimDriverC::storeLocked(std::unique_lock<std::mutex>& lock, unsigned char byte, long retryMs,
                                bool waitEveryRequest, unsigned long drops)
{
    while (m_regionFree == 0) {
        if (m_regionDrops != drops) {
            return false; // read before a discard or a close: gone with the region
        }
        // Bytes held in the full region go out before a new one is asked for.
        announceHeldLocked();
        const CallbackT& get = m_callbacks[CB_GET_RX_BUFFER - CB_TRANSMIT];
        unsigned char* region = nullptr;
        unsigned long length = ~0ul;
        const bool given = get.callback(get.argument, &region, &length) == 0 && length > 0;
        if (given) {
            m_region = region;
            m_regionFree = length;
        }
        if (!given || waitEveryRequest) {
            // The wait runs without the mutex so that a discard, a close or a callback change can
            // get in. The region may be gone afterwards, hence the loop tests it again.
            lock.unlock();
            delay(retryMs);
            lock.lock();
        }
        if (m_regionFree == 0 && m_stop) {
            return false;
        }
    }
    *m_region++ = byte;
    --m_regionFree;
    ++m_held;
    const short count = m_limits.getNumBytes();
    // With a count of 4 the fourth held byte triggers the announcement; a count of 0 or less
    // leaves only the trigger bytes.
    if ((count > 0 && m_held >= static_cast<unsigned long>(count)) || m_limits.isTrigger(byte)) {
        announceHeldLocked();
    }
    return true;
}

} // namespace BSS::HAL
