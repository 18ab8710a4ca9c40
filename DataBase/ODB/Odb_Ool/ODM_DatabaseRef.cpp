/*
 * Answers for a registry entry that may be missing, treating a null holder like an entry whose
 * database is gone.
 */
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"

namespace ODM {

d_DatabaseC* DatabaseRefC::get_database() const
{
    if (m_entry == nullptr || m_entry->getState() == DatabaseRegistryEntryC::Gone) {
        return nullptr;
    }
    return m_entry->getDatabase();
}

int32_t DatabaseRefC::get_state() const
{
    return m_entry == nullptr ? int32_t{DatabaseRegistryEntryC::Gone} : m_entry->getState();
}

} // namespace ODM
