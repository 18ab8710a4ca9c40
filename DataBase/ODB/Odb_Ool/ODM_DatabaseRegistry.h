#pragma once
// The process-wide registry of open databases. Every database object
// registers itself here and gets a counted hold on its entry (DatabaseRefC),
// which every object id of the database copies. The registry is made on
// first use and guarded by the named mutex "ODM_DBREGISTRY_MX"; what is
// left is freed at process exit.
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"

#include <cstdint>
#include <vector>

namespace ODM {

class DatabaseRegistryEntryC;
class d_DatabaseC;
template <typename T>
class LazyInstanceC;

class DatabaseRegistryC {
public:
    // The registry, made on first call (checked again under the mutex).
    [[nodiscard]] static DatabaseRegistryC* getInstance();
    static void deleteInstance();

    // The entry of `database`, made on its first registration; a null
    // database gets a null reference.
    [[nodiscard]] DatabaseRefC registerDatabase(d_DatabaseC* database);
    [[nodiscard]] DatabaseRegistryEntryC* find(d_DatabaseC* database);
    // Unknown and null databases are ignored.
    void setState(d_DatabaseC* database, int32_t state);
    void markGone(d_DatabaseC* database);
    // Deletes the entries no holder uses any more (`unusedOnly`), or all.
    void purge(bool unusedOnly);

    DatabaseRegistryC(const DatabaseRegistryC&) = delete;
    DatabaseRegistryC& operator=(const DatabaseRegistryC&) = delete;

private:
    DatabaseRegistryC() = default;
    ~DatabaseRegistryC();
    friend class LazyInstanceC<DatabaseRegistryC>;

    uint16_t m_counter = 0;
    std::vector<DatabaseRegistryEntryC*> m_entries;
};

} // namespace ODM
