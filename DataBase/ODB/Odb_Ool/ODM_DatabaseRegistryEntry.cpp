/*
 * Sets up registry entries and changes their state.
 */
#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"

#include <utility>

namespace ODM {

DatabaseRegistryEntryC::DatabaseRegistryEntryC(d_DatabaseC* database, uint16_t id)
    : m_database(database), m_id(id)
{
}

void DatabaseRegistryEntryC::setState(int32_t state)
{
    // Without a database pointer the request is overridden: asking for Open (1) still stores Gone
    // (2).
    if (m_database.load(std::memory_order_acquire) == nullptr) {
        m_state.store(Gone, std::memory_order_release);
        return;
    }
    m_state.store(state, std::memory_order_release);
    if (state == Gone) {
        m_database.store(nullptr, std::memory_order_release);
    }
}

} // namespace ODM
