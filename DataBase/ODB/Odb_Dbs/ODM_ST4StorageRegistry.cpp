/*
 * Keeps one map entry per storage and answers each question about a database by scanning the
 * entries for its key. An open runs checkOpen, then getHandle if the answer is shared, then
 * registerOpen; a close runs isOpenElsewhere before removeStorage. Each of these calls locks for
 * itself, so an answer stays true between calls only while the caller holds the registry mutex.
 */
#include "ODB/Odb_Dbs/ODM_ST4StorageRegistry.h"

#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <strings.h>

namespace ODM {

namespace {

LazyInstanceC<ST4StorageRegistryC> g_st4StorageRegistryInstance;

bool sameDatabase(const std::string& a, const std::string& b)
{
    // strcasecmp stops at a null byte; the length test keeps a key with more bytes behind one from
    // matching.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

ST4StorageRegistryC* ST4StorageRegistryC::getInstance()
{
    return g_st4StorageRegistryInstance.get([] { return ObjectLayerLockC(NamedMutexC::getST4StorageRegistryMutex()); },
                          [] { return new ST4StorageRegistryC(); });
}

void ST4StorageRegistryC::deleteInstance()
{
    g_st4StorageRegistryInstance.destroy();
}

ST4StorageRegistryC::OpenCheckT ST4StorageRegistryC::checkOpen(const ST4StorageC* /*storage*/,
                                                               const std::string& databaseKey,
                                                               AccessStatusEnumT requested)
{
    ObjectLayerLockC lock(NamedMutexC::getST4StorageRegistryMutex());
    if (databaseKey.empty() || requested == AS_Not_Open) {
        return OC_Refused;
    }
    // The asking storage's own entry counts as well: holding the key exclusively, it is refused a
    // second open.
    switch (getOpenState(databaseKey)) {
    case AS_Not_Open:
        return OC_Free;
    case AS_Read_Only:
    case AS_Read_Write:
        return requested == AS_Exclusive ? OC_Refused : OC_Shared;
    case AS_Exclusive:
        break;
    }
    return OC_Refused;
}

void ST4StorageRegistryC::registerOpen(const ST4StorageC* storage, const std::string& databaseKey,
                                       AccessStatusEnumT status, short projectHandle)
{
    ObjectLayerLockC lock(NamedMutexC::getST4StorageRegistryMutex());
    m_entries[storage] = EntryT{databaseKey, status, projectHandle};
}

AccessStatusEnumT ST4StorageRegistryC::getOpenState(const std::string& databaseKey) const
{
    AccessStatusEnumT state = AS_Not_Open;
    for (const auto& [storage, entry] : m_entries) {
        if (!sameDatabase(entry.databaseKey, databaseKey)) {
            continue;
        }
        if (entry.accessStatus == AS_Exclusive) {
            return AS_Exclusive;
        }
        // Read-write, once found, is not lowered by a later read-only holder: read-only,
        // read-write, read-only gives read-write.
        if ((entry.accessStatus == AS_Read_Only || entry.accessStatus == AS_Read_Write) && state != AS_Read_Write) {
            state = entry.accessStatus;
        }
    }
    return state;
}

short ST4StorageRegistryC::getHandle(const std::string& databaseKey)
{
    ObjectLayerLockC lock(NamedMutexC::getST4StorageRegistryMutex());
    // The map is ordered by storage pointer, not by time of opening; sharers registered the same
    // handle, so the first match serves.
    for (const auto& [storage, entry] : m_entries) {
        if (entry.accessStatus != AS_Not_Open && sameDatabase(entry.databaseKey, databaseKey)) {
            return entry.projectHandle;
        }
    }
    return -1;
}

bool ST4StorageRegistryC::isOpenElsewhere(const ST4StorageC* storage)
{
    ObjectLayerLockC lock(NamedMutexC::getST4StorageRegistryMutex());
    const auto own = m_entries.find(storage);
    // Once removeStorage has run, the key to compare is gone and the answer is false even if
    // others hold the database.
    if (own == m_entries.end()) {
        return false;
    }
    for (const auto& [other, entry] : m_entries) {
        if (other != storage && entry.accessStatus != AS_Not_Open &&
            sameDatabase(entry.databaseKey, own->second.databaseKey)) {
            return true;
        }
    }
    return false;
}

bool ST4StorageRegistryC::removeStorage(const ST4StorageC* storage)
{
    ObjectLayerLockC lock(NamedMutexC::getST4StorageRegistryMutex());
    // Only the entry goes; the project behind its handle is not closed here.
    return m_entries.erase(storage) > 0;
}

}  // namespace ODM
