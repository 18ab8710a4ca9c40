#pragma once
// What the correction-link tests share: a port reader the test feeds by
// hand, a writer that keeps what was written, and the firmware clock set to
// a chosen GPS time for the length of a test.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "os/Clock.h"
#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace RelTest {

using BytesT = std::vector<unsigned char>;

class FeedReaderC : public BSS::HAL::ReaderBaseC {
public:
    FeedReaderC() : ReaderBaseC(-1) {}
    void feed(const BytesT& bytes)
    {
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min<size_t>(bytes.size() - at, 4096);
            handleToConsumers(bytes.data() + at, static_cast<unsigned short>(n));
            at += n;
        }
    }
    bool isActive() override { return true; }
    void discardRd() override {}

protected:
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
    void openR() override {}
    void closeR() override {}
};

class BufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    void discardWr() override {}
    BytesT take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        BytesT out;
        out.swap(bytes);
        return out;
    }

private:
    std::mutex m_mutex;
    BytesT bytes;
};

// Sets the firmware clock and holds the host clock meanwhile
// (OS::UtcClockHoldC): the firmware clock stands where the test set it,
// however long the code takes what the test hands it. The destructor puts
// the firmware clock back on the host clock.
class ClockC {
public:
    ClockC() = default;
    ~ClockC() { BSS::TIM::GpsC::c_llSysTimeOffset = 0; }
    ClockC(const ClockC&) = delete;
    ClockC& operator=(const ClockC&) = delete;
    void set(const BSS::TIM::GpsC& time) { time.makeToCurrentTime(); }
    void set(uint16_t week, uint32_t ms) { set(BSS::TIM::GpsC(week, ms)); }

private:
    const OS::UtcClockHoldC m_hold;
};

// What an output running on its own task writes for one epoch of the
// reference store: the epoch is handed out again until the output, activated
// on its task, has written something (nothing within the hang bound:
// empty, which the caller's check of what came fails on).
inline BytesT outputOfEpoch(BufferWriterC& wire, const POS_OBSERVATION& epoch)
{
    BytesT written;
    (void)TestSupport::eventually([&] {
        POS::REF::handOutObservations(0, &epoch, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        written = wire.take();
        return !written.empty();
    });
    return written;
}

} // namespace RelTest
