/*
 * Keeps epochs in a fixed vector whose read and write indices both step downwards and wrap. The
 * indices coincide in an empty ring and in a full one, so only the fill count tells the two apart.
 * The search stops at the first newer entry, so epochs must be pushed in rising time order.
 */
#include "Pos/Pos_Amb/POS_AMB_EpochRing.h"

#include "Cpi/CPI_ResultCodes.h"

namespace POS::AMB {

using namespace CPI;

EpochRingC::EpochRingC(uint8_t capacity)
    : m_capacity(capacity), m_entries(capacity), m_read(static_cast<uint8_t>(capacity - 1)),
      m_write(static_cast<uint8_t>(capacity - 1))
{
}

long EpochRingC::push(const POS::CTL::StationObsT& station, const POS::CTL::ObsFrameT& frame)
{
    const bool wasFull = m_fill == m_capacity;
    m_entries[m_write] = EntryT{station, frame};
    m_write = previous(m_write);
    if (wasFull) {
        // The entry just written replaced the oldest one, so the next slot to be written now holds
        // the oldest survivor.
        m_read = m_write;
        return RC_OVERFLOW;
    }
    ++m_fill;
    return RC_OK;
}

long EpochRingC::find(const POS_GPS_TIME& t, POS::CTL::StationObsT* station, POS::CTL::ObsFrameT* frame)
{
    while (m_fill > 0) {
        const EntryT& e = m_entries[m_read];
        const POS_GPS_TIME entryTime = POS::CTL::stationEpochTime(e.station);
        if (entryTime > t) {
            return RC_NA;
        }
        m_read = previous(m_read);
        --m_fill;
        if (entryTime == t) {
            *station = e.station;
            if (frame != nullptr) {
                *frame = e.frame;
            }
            return RC_OK;
        }
    }
    return RC_NA;
}

void EpochRingC::reset()
{
    m_read = static_cast<uint8_t>(m_capacity - 1);
    m_write = m_read;
    m_fill = 0;
}

} // namespace POS::AMB
