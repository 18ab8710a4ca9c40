/*
 * Codes the filter as mode times 65536 plus station id, so ACCEPT_ONE with station 5 is 0x20005,
 * and lets accept() judge each message from one loaded word.
 */
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"

namespace CIO {

namespace {
uint64_t pack(int32_t mode, uint16_t id)
{
    // Going through uint32_t first keeps a negative mode from being sign-extended over the upper
    // bits.
    return (static_cast<uint64_t>(static_cast<uint32_t>(mode)) << 16) | id;
}
} // namespace

void RefStnFilterC::set(const RefStnAcceptanceT& acceptance)
{
    m_word.store(pack(acceptance.eMode, acceptance.unStationId));
}

RefStnAcceptanceT RefStnFilterC::get() const
{
    const uint64_t word = m_word.load();
    return {static_cast<int32_t>(static_cast<uint32_t>(word >> 16)), static_cast<uint16_t>(word & 0xFFFF)};
}

bool RefStnFilterC::accept(uint16_t stationId)
{
    uint64_t word = m_word.load();
    for (;;) {
        const RefStnAcceptanceT now{static_cast<int32_t>(static_cast<uint32_t>(word >> 16)),
                                    static_cast<uint16_t>(word & 0xFFFF)};
        if (now.eMode == ACCEPT_ALL) {
            return true;
        }
        if (now.eMode == ACCEPT_ONE) {
            return now.unStationId == stationId;
        }
        if (now.eMode != ACCEPT_FIRST) {
            return false;
        }
        // Learn the first station; a concurrent change wins and is looked at again.
        if (m_word.compare_exchange_weak(word, pack(ACCEPT_ONE, stationId))) {
            return true;
        }
    }
}

} // namespace CIO
