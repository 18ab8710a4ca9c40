#pragma once
// When a consumer wants to be called: after a number of bytes (-1: no
// count, 0: now) or at once on a byte of its trigger set.
#include <cstdint>

namespace BSS::BIO {

class ReadLimitsC {
public:
    using TriggerSetT = unsigned char[32];

    ReadLimitsC() = default;
    // A negative trigger byte sets none.
    ReadLimitsC(short numBytes, short trigger);

    // 0 is stored as 1.
    void setNumBytes(short n) { m_numBytes = n == 0 ? 1 : n; }
    // Counts a positive number down, not below 0; returns the new number.
    short decNumBytes(short n);
    short getNumBytes() const { return m_numBytes; }

    void addTrigger(unsigned char byte) { m_triggers[byte >> 3] |= static_cast<unsigned char>(1u << (byte & 7)); }
    void delTrigger(unsigned char byte) { m_triggers[byte >> 3] &= static_cast<unsigned char>(~(1u << (byte & 7))); }
    bool isTrigger(unsigned char byte) const { return (m_triggers[byte >> 3] >> (byte & 7)) & 1u; }
    void clearTriggerSet();
    bool isTriggerSetEmpty() const;
    const TriggerSetT& getTriggerSet() const { return m_triggers; }

    // Joins the trigger sets; a positive byte count replaces this one when
    // this one is -1 or larger.
    void mergeLimits(const ReadLimitsC& other) { mergeLimits(other.m_numBytes, &other.m_triggers); }
    void mergeLimits(short numBytes, const unsigned char (*triggers)[32]);
    // True when these limits ask for earlier calls than `other`.
    bool operator<(const ReadLimitsC& other) const;

private:
    int16_t m_numBytes = -1;
    TriggerSetT m_triggers = {};
};

} // namespace BSS::BIO
