#pragma once
// GPS time stamp (week, milliseconds of week) and packed version numbers.
// Week arithmetic is unsigned 16-bit and wraps; millisecond arithmetic is
// unsigned 32-bit. A difference of two stamps is again a GPSTimeC, read as
// a duration.

#include <cstdint>

namespace SDI {

class GPSTimeC {
public:
    static constexpr uint32_t MSECS_PER_WEEK = 604800000u;
    static constexpr uint32_t SECS_PER_WEEK = 604800u;

    GPSTimeC() = default;
    // Carries whole weeks out of ms.
    GPSTimeC(uint16_t week, uint32_t ms);

    uint16_t getWeek() const { return m_week; }
    uint32_t getMilliseconds() const { return m_ms; }
    // week * W + ms, saturated at 0xFFFFFFFF.
    uint32_t getAsMilliseconds() const;

    bool operator<(const GPSTimeC& o) const;
    bool operator>(const GPSTimeC& o) const { return o < *this; }
    bool operator<=(const GPSTimeC& o) const { return !(o < *this); }
    bool operator>=(const GPSTimeC& o) const { return !(*this < o); }
    bool operator==(const GPSTimeC& o) const { return m_week == o.m_week && m_ms == o.m_ms; }
    bool operator!=(const GPSTimeC& o) const { return !(*this == o); }

    GPSTimeC& operator+=(const GPSTimeC& o);
    GPSTimeC& operator-=(const GPSTimeC& o);
    GPSTimeC& operator+=(uint32_t ms);
    GPSTimeC& operator-=(uint32_t ms);
    GPSTimeC operator+(const GPSTimeC& o) const;
    GPSTimeC operator-(const GPSTimeC& o) const;
    GPSTimeC operator+(uint32_t ms) const;
    GPSTimeC operator-(uint32_t ms) const;

    // The non-negative difference of two stamps.
    static GPSTimeC absDiff(const GPSTimeC& a, const GPSTimeC& b);

private:
    uint16_t m_week = 0;
    uint32_t m_ms = 0;
};

// Five-part version in 32 bits: version 26-31, release 19-25, special info
// 16-18, iteration 12-15, build 0-11.
class VersionInfoC {
public:
    VersionInfoC() = default;
    explicit VersionInfoC(uint32_t raw) : m_raw(raw) {}

    uint32_t getRaw() const { return m_raw; }
    unsigned short getVersion() const { return static_cast<unsigned short>((m_raw >> 26) & 0x3F); }
    unsigned short getRelease() const { return static_cast<unsigned short>((m_raw >> 19) & 0x7F); }
    unsigned short getSpecialInfo() const { return static_cast<unsigned short>((m_raw >> 16) & 0x7); }
    unsigned short getIterationNumber() const { return static_cast<unsigned short>((m_raw >> 12) & 0xF); }
    unsigned short getBuildNumber() const { return static_cast<unsigned short>(m_raw & 0xFFF); }

    // Note the order: build comes before special info and iteration.
    void buildVersionInfo(unsigned short version, unsigned short release, unsigned short build, unsigned short specialInfo,
                          unsigned short iteration);

private:
    uint32_t m_raw = 0;
};

} // namespace SDI
