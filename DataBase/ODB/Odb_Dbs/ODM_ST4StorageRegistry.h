#pragma once
// Which job database each record-layer storage of the process holds open,
// with which access and under which project handle. Storages of several
// tasks share one open database (and its project handle) through it; an
// open asks it first whether the database is free, may be shared or must be
// refused, a close whether other storages still hold it.
//
// Database keys (name@ADDRESS(factory), made by the storage) are compared
// without regard to case: the record layer takes names that differ only in
// case for one project (file names on the drives match case-insensitively),
// so "Job" and "JOB" must be one database here too, or an exclusive open of
// one would not keep out the other.
//
// Made on first use, freed at process exit. Every operation but
// getOpenState takes "ODM_ST4STORAGEREGISTRY_MX" (30010 when not had in
// time, the registry then unchanged).
#include "ODB/Odb_Dbs/ODM_StorageI.h"

#include <map>
#include <string>

namespace ODM {

class ST4StorageC;
template <typename T>
class LazyInstanceC;

class ST4StorageRegistryC {
public:
    // The answers of checkOpen.
    enum OpenCheckT { OC_Free = 0, OC_Refused = 1, OC_Shared = 2 };

    [[nodiscard]] static ST4StorageRegistryC* getInstance();
    static void deleteInstance();

    // Free: open the database; Shared: take the handle of the storage that
    // holds it (getHandle); Refused: an empty key, a request for
    // AS_Not_Open, exclusive against any holder, anything against an
    // exclusive holder. The storage is not looked at.
    [[nodiscard]] OpenCheckT checkOpen(const ST4StorageC* storage, const std::string& databaseKey,
                                       AccessStatusEnumT requested);
    // Records the storage's open database, replacing what it had.
    void registerOpen(const ST4StorageC* storage, const std::string& databaseKey, AccessStatusEnumT status,
                      short projectHandle);
    // The strongest access under which any storage holds the key. The
    // caller holds the registry mutex.
    AccessStatusEnumT getOpenState(const std::string& databaseKey) const;
    // The handle of the first holder of the key; -1 when none holds it.
    [[nodiscard]] short getHandle(const std::string& databaseKey);
    // Whether another storage holds the database this storage has
    // registered; false for a storage without an entry.
    [[nodiscard]] bool isOpenElsewhere(const ST4StorageC* storage);
    // False when the storage had no entry.
    [[nodiscard]] bool removeStorage(const ST4StorageC* storage);

    ST4StorageRegistryC(const ST4StorageRegistryC&) = delete;
    ST4StorageRegistryC& operator=(const ST4StorageRegistryC&) = delete;

private:
    struct EntryT {
        std::string databaseKey;
        AccessStatusEnumT accessStatus = AS_Not_Open;
        short projectHandle = -1;
    };

    ST4StorageRegistryC() = default;
    ~ST4StorageRegistryC() = default;
    friend class LazyInstanceC<ST4StorageRegistryC>;

    std::map<const ST4StorageC*, EntryT> m_entries;
};

}  // namespace ODM
