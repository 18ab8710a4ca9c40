#include "ODB/Odb_Ool/ODM_DatabaseRef.h"

#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"

namespace ODM {

DatabaseRefC::DatabaseRefC(DatabaseRegistryEntryC* entry) : m_entry(entry)
{
    if (m_entry != nullptr) {
        m_entry->addUse();
    }
}

DatabaseRefC::DatabaseRefC(const DatabaseRefC& other) : DatabaseRefC(other.m_entry)
{
}

DatabaseRefC& DatabaseRefC::operator=(const DatabaseRefC& other)
{
    if (other.m_entry != m_entry) {
        release();
        m_entry = other.m_entry;
        if (m_entry != nullptr) {
            m_entry->addUse();
        }
    }
    return *this;
}

DatabaseRefC::~DatabaseRefC()
{
    release();
}

void DatabaseRefC::release()
{
    if (m_entry != nullptr) {
        m_entry->releaseUse();
        m_entry = nullptr;
    }
}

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
