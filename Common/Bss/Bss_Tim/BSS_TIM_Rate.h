#pragma once
// A sampling interval in milliseconds (0: never) with its last sample, and
// the admissible intervals of the system.
#include <cstdint>

namespace BSS::TIM {

class RateC {
public:
    static constexpr unsigned COMMON_RATE_COUNT = 27;
    static const uint32_t c_aulCommonRates[COMMON_RATE_COUNT];

    RateC() = default;
    explicit RateC(unsigned long interval) : m_interval(static_cast<uint32_t>(interval)) {}

    unsigned long getRate() const { return m_interval; }
    void setRate(unsigned long interval) { m_interval = static_cast<uint32_t>(interval); }
    // True when `time` starts a new interval slot (or is a multiple of it).
    bool isNextSample(unsigned long time);
    void resetSample() { m_started = false; }

    static unsigned long getMaxSystemRate() { return c_ulMaxSystemRate; }
    static void setMaxSystemRate(unsigned long rate) { c_ulMaxSystemRate = static_cast<uint32_t>(rate); }
    // The largest common interval that divides every rate, or null.
    static RateC* getAllowedCommonRate(unsigned long* rates, unsigned char count, RateC* result);

private:
    uint32_t m_interval = 0;
    uint32_t m_lastSample = 0;
    bool m_started = false;
    static uint32_t c_ulMaxSystemRate;
};

} // namespace BSS::TIM
