#pragma once
// A version packed into 32 bits: major in bits 24 to 31, minor in bits 16
// to 23, each 0 to 99.
#include <cstdint>

namespace LOD::APP {

class VersionC {
public:
    VersionC() = default;
    VersionC(unsigned long major, unsigned long minor);

    unsigned long getMajorCode() const { return m_packed >> 24; }
    unsigned long getMinorCode() const { return (m_packed >> 16) & 0xFF; }
    // Values of 100 or more are ignored.
    void setMajorCode(unsigned long major);
    void setMinorCode(unsigned long minor);
    // Keeps the previous value when the new one holds a number of 100 or more.
    void setPacked(unsigned long packed);
    unsigned long getPacked() const { return m_packed; }

    // Same major number, minor number not below the required one.
    bool isCompliantWith(const VersionC& required) const;
    bool operator==(const VersionC& other) const { return m_packed == other.m_packed; }
    bool operator!=(const VersionC& other) const { return m_packed != other.m_packed; }
    // "v%ld.%02ld" for a size of 7 or more, empty for 1 to 6.
    void toString(char* buf, unsigned long size) const;

private:
    uint32_t m_packed = 0;
};

} // namespace LOD::APP
