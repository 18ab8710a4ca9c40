/*
 * Does the carry and borrow arithmetic on week and millisecond pairs, and packs version numbers
 * into one word. The constructor and the compound operators leave m_ms below W, and the comparison
 * and later sums rely on that. The binary operators apply the compound ones to a copy, so they
 * hold no carry logic of their own.
 */
#include "SDI_GPSTime.h"

namespace SDI {

namespace {
constexpr uint32_t W = GPSTimeC::MSECS_PER_WEEK;
} // namespace

GPSTimeC::GPSTimeC(uint16_t week, uint32_t ms) : m_week(week), m_ms(ms)
{
    if (m_ms >= W) {
        m_week = static_cast<uint16_t>(m_week + m_ms / W);
        m_ms %= W;
    }
}

uint32_t GPSTimeC::getAsMilliseconds() const
{
    // The sum needs 64 bits: week 7 still fits 32 bits up to 61367295 ms, and from week 8 on every
    // stamp saturates.
    const uint64_t total = static_cast<uint64_t>(m_week) * W + m_ms;
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

bool GPSTimeC::operator<(const GPSTimeC& o) const
{
    return m_week != o.m_week ? m_week < o.m_week : m_ms < o.m_ms;
}

GPSTimeC& GPSTimeC::operator+=(const GPSTimeC& o)
{
    // Both operands are below W when normalised, so the sum cannot overflow.
    m_ms += o.m_ms;
    m_week = static_cast<uint16_t>(m_week + o.m_week);
    if (m_ms >= W) {
        m_week = static_cast<uint16_t>(m_week + m_ms / W);
        m_ms %= W;
    }
    return *this;
}

GPSTimeC& GPSTimeC::operator-=(const GPSTimeC& o)
{
    if (m_ms < o.m_ms) {
        m_week = static_cast<uint16_t>(m_week - 1);
        // The difference wraps below zero and adding W wraps it back: week 10, 100 ms less week 9,
        // 300 ms gives week 0, 604799800 ms.
        m_ms = m_ms - o.m_ms + W;
    } else {
        m_ms -= o.m_ms;
    }
    m_week = static_cast<uint16_t>(m_week - o.m_week);
    return *this;
}

GPSTimeC& GPSTimeC::operator+=(uint32_t d)
{
    // Whole weeks go first, so that m_ms + d stays below 2 * W and a single carry is enough.
    if (d >= W) {
        m_week = static_cast<uint16_t>(m_week + d / W);
        d %= W;
    }
    m_ms += d;
    if (m_ms >= W) {
        m_week = static_cast<uint16_t>(m_week + 1);
        m_ms -= W;
    }
    return *this;
}

GPSTimeC& GPSTimeC::operator-=(uint32_t d)
{
    if (d >= W) {
        m_week = static_cast<uint16_t>(m_week - d / W);
        d %= W;
    }
    if (m_ms < d) {
        m_week = static_cast<uint16_t>(m_week - 1);
        m_ms = m_ms - d + W;
    } else {
        m_ms -= d;
    }
    return *this;
}

GPSTimeC GPSTimeC::operator+(const GPSTimeC& o) const
{
    GPSTimeC r = *this;
    return r += o;
}

GPSTimeC GPSTimeC::operator-(const GPSTimeC& o) const
{
    GPSTimeC r = *this;
    return r -= o;
}

GPSTimeC GPSTimeC::operator+(uint32_t ms) const
{
    GPSTimeC r = *this;
    return r += ms;
}

GPSTimeC GPSTimeC::operator-(uint32_t ms) const
{
    GPSTimeC r = *this;
    return r -= ms;
}

GPSTimeC GPSTimeC::absDiff(const GPSTimeC& a, const GPSTimeC& b)
{
    // Taking the smaller stamp from the larger keeps the week from wrapping below 0.
    return a < b ? b - a : a - b;
}

void VersionInfoC::buildVersionInfo(unsigned short version, unsigned short release, unsigned short build,
                                    unsigned short specialInfo, unsigned short iteration)
{
    // The masks drop excess high bits, so version 64 is stored as 0. Version 5, release 20, build
    // 300, special info 0, iteration 2 gives 0x14A0212C.
    m_raw = (static_cast<uint32_t>(version & 0x3F) << 26) | (static_cast<uint32_t>(release & 0x7F) << 19) |
            (static_cast<uint32_t>(specialInfo & 0x7) << 16) | (static_cast<uint32_t>(iteration & 0xF) << 12) |
            static_cast<uint32_t>(build & 0xFFF);
}

} // namespace SDI
