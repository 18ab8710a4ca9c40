/*
 * Resets the record by assigning a default-constructed one, and copies the instrument id with
 * zeros filling the rest of its buffer.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"

namespace DAT::MDB {

void MdbConfigRecorderC::setDefaultParams() { *this = MdbConfigRecorderC(); }

void MdbConfigRecorderC::setInstrumentId(const char16_t* id)
{
    unsigned n = 0;
    for (; id != nullptr && n + 1 < INSTRUMENT_ID_SIZE && id[n] != 0; ++n) {
        m_instrumentId[n] = id[n];
    }
    for (; n < INSTRUMENT_ID_SIZE; ++n) {
        m_instrumentId[n] = 0;
    }
}

} // namespace DAT::MDB
