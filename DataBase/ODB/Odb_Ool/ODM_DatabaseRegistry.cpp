/*
 * Keeps one heap-allocated entry per registered database and hands out counted references to it.
 * Registration, lookup, state changes and purging run under the named registry mutex, and they
 * call one another while holding it, so the lock must allow re-entry by the same thread. The
 * registry owns its entries and deletes them in purge or in its destructor.
 */
#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"

#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <algorithm>

namespace ODM {

namespace {

LazyInstanceC<DatabaseRegistryC> g_databaseRegistryInstance;

} // namespace

DatabaseRegistryC* DatabaseRegistryC::getInstance()
{
    return g_databaseRegistryInstance.get([] { return ObjectLayerLockC(NamedMutexC::getDbRegistryMutex()); },
                          [] { return new DatabaseRegistryC(); });
}

void DatabaseRegistryC::deleteInstance()
{
    g_databaseRegistryInstance.destroy();
}

DatabaseRegistryC::~DatabaseRegistryC()
{
    for (DatabaseRegistryEntryC* entry : m_entries) {
        delete entry;
    }
}

DatabaseRefC DatabaseRegistryC::registerDatabase(d_DatabaseC* database)
{
    if (database == nullptr) {
        return DatabaseRefC();
    }
    ObjectLayerLockC lock(NamedMutexC::getDbRegistryMutex());
    DatabaseRegistryEntryC* entry = find(database);
    if (entry == nullptr) {
        // Raised before use, so the first entry gets id 1, not 0.
        ++m_counter;
        entry = new DatabaseRegistryEntryC(database, m_counter);
        m_entries.push_back(entry);
    }
    return DatabaseRefC(entry);
}

DatabaseRegistryEntryC* DatabaseRegistryC::find(d_DatabaseC* database)
{
    ObjectLayerLockC lock(NamedMutexC::getDbRegistryMutex());
    // An entry marked Gone has dropped its pointer, so a new database at the same address finds no
    // match and gets a fresh entry.
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [database](const DatabaseRegistryEntryC* entry) { return entry->getDatabase() == database; });
    return found == m_entries.end() ? nullptr : *found;
}

void DatabaseRegistryC::setState(d_DatabaseC* database, int32_t state)
{
    if (database == nullptr) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getDbRegistryMutex());
    if (DatabaseRegistryEntryC* entry = find(database)) {
        entry->setState(state);
    }
}

void DatabaseRegistryC::markGone(d_DatabaseC* database)
{
    setState(database, DatabaseRegistryEntryC::Gone);
}

void DatabaseRegistryC::purge(bool unusedOnly)
{
    ObjectLayerLockC lock(NamedMutexC::getDbRegistryMutex());
    // The predicate deletes while it decides, which works because erase_if tests each element
    // once. With unusedOnly false, held entries go too, so no holder may use its entry afterwards.
    std::erase_if(m_entries, [unusedOnly](DatabaseRegistryEntryC* entry) {
        if (unusedOnly && entry->getUseCount() != 0) {
            return false;
        }
        delete entry;
        return true;
    });
}

} // namespace ODM
