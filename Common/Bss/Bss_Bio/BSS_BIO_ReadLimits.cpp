/*
 * Keeps a byte count and a set of 256 bits, one for each possible trigger byte. Merging lets one
 * set of limits serve several consumers, by joining triggers and taking the smaller positive
 * count.
 */
#include "Bss/Bss_Bio/BSS_BIO_ReadLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace BSS::BIO {

ReadLimitsC::ReadLimitsC(short numBytes, short trigger) : m_numBytes(numBytes)
{
    if (trigger >= 0) {
        addTrigger(static_cast<unsigned char>(trigger));
    }
}

short ReadLimitsC::decNumBytes(short n)
{
    // No count (-1) stays -1; 5 less 8 gives 0, not -3, which would no longer read as run out.
    if (m_numBytes > 0) {
        m_numBytes = static_cast<int16_t>(m_numBytes > n ? m_numBytes - n : 0);
    }
    return m_numBytes;
}

void ReadLimitsC::clearTriggerSet()
{
    std::memset(m_triggers, 0, sizeof m_triggers);
}

bool ReadLimitsC::isTriggerSetEmpty() const
{
    // Eight bytes at a time: a decoder asks this for every chunk it takes.
    uint64_t any = 0;
    // The set's size must stay a multiple of eight, or the last copy would read past it.
    for (size_t at = 0; at < sizeof m_triggers; at += sizeof any) {
        uint64_t bits = 0;
        std::memcpy(&bits, m_triggers + at, sizeof bits);
        any |= bits;
    }
    return any == 0;
}

void ReadLimitsC::mergeLimits(short numBytes, const unsigned char (*triggers)[32])
{
    if (triggers) {
        for (unsigned i = 0; i < sizeof m_triggers; ++i) {
            m_triggers[i] |= (*triggers)[i];
        }
    }
    // Starting from -1, merging 20, 50 and 5 gives 20, 20 and 5.
    if (numBytes > 0 && (m_numBytes == -1 || m_numBytes > numBytes)) {
        m_numBytes = numBytes;
    }
}

bool ReadLimitsC::operator<(const ReadLimitsC& other) const
{
    if (m_numBytes != -1 && m_numBytes < other.m_numBytes) {
        return true;
    }
    for (unsigned i = 0; i < sizeof m_triggers; ++i) {
        // One trigger that the other lacks is enough, so two limits can each be less than the
        // other; this is no order to sort by.
        if (m_triggers[i] & ~other.m_triggers[i]) {
            return true;
        }
    }
    return false;
}

} // namespace BSS::BIO
