/*
 * Decides when a sample is due and finds one interval that fits several rates. Sampling state
 * belongs to each object, while the lower limit for intervals is shared by the process.
 */
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"

namespace BSS::TIM {

// Must stay in ascending order, because getAllowedCommonRate searches from the end for the largest
// match.
const uint32_t RateC::c_aulCommonRates[COMMON_RATE_COUNT] = {
    50,     100,    200,    500,                                                             // ms
    1000,   2000,   3000,   4000,   5000,   6000,   10000,  12000, 15000, 20000, 30000,      // s
    60000,  120000, 180000, 240000, 300000, 360000, 600000, 720000, 900000, 1200000, 1800000, // min
    3600000};

uint32_t RateC::c_ulMaxSystemRate = 50;

bool RateC::isNextSample(unsigned long time)
{
    const auto t = static_cast<uint32_t>(time);
    // The first call only seeds the slot, so a start at 500 with interval 1000 gives no sample.
    if (!m_started) {
        m_lastSample = t;
        m_started = true;
    }
    if (m_interval == 0) {
        return false;
    }
    // The slot comparison catches a skipped multiple: after 1000, a call at 2100 is in slot 2 and
    // samples.
    if (t % m_interval == 0 || t / m_interval != m_lastSample / m_interval) {
        m_lastSample = t;
        return true;
    }
    return false;
}

RateC* RateC::getAllowedCommonRate(unsigned long* rates, unsigned char count, RateC* result)
{
    if (rates == nullptr || count == 0) {
        return nullptr;
    }
    unsigned long smallest = rates[0];
    for (unsigned i = 1; i < count; ++i) {
        smallest = rates[i] < smallest ? rates[i] : smallest;
    }
    if (smallest < c_ulMaxSystemRate) {
        return nullptr;
    }
    // Running greatest common divisor by Euclid: 1000 and 1500 give 500. It cannot grow again, so
    // falling below the limit ends the search.
    unsigned long divisor = rates[0];
    for (unsigned i = 1; i < count; ++i) {
        unsigned long a = divisor;
        unsigned long b = rates[i];
        while (b != 0) {
            const unsigned long r = a % b;
            a = b;
            b = r;
        }
        divisor = a;
        if (divisor < c_ulMaxSystemRate) {
            return nullptr;
        }
    }
    for (unsigned i = COMMON_RATE_COUNT; i-- > 0;) {
        if (divisor % c_aulCommonRates[i] == 0) {
            if (result == nullptr) {
                return nullptr;
            }
            *result = RateC(c_aulCommonRates[i]);
            return result;
        }
    }
    return nullptr;
}

} // namespace BSS::TIM
