#pragma once
// Start and end of the object layer as a whole. The layer's process-wide
// objects (registries, named mutexes) are made on first use and freed at
// unload; init brings back what an earlier cleanUp took away, and cleanUp
// frees them early, for a host that wants the layer gone before it exits.
//
// cleanUp must not run while a database object of the layer still lives:
// the ids of its objects hold entries of the database registry it deletes.
namespace ODM {

class OOStrataC {
public:
    // Enters the record-layer storage factory into the registry of storage
    // factories unless it is there; false when that cannot be done (the
    // registry cannot be had, or another factory holds the name).
    [[nodiscard]] static bool init();
    // Deletes the registries of databases, task contexts and storage
    // factories, then the named mutexes of transactions, the database
    // registry, task contexts, the storage registry, storages and storage
    // factories. What was never made is skipped. The registry of storages
    // stays: storages of other tasks may still share their job databases.
    static void cleanUp();
    // The version of the object layer: 0x500000 with the revision in the
    // low 12 bits.
    [[nodiscard]] static unsigned long getVersion();

    OOStrataC() = delete;
};

}  // namespace ODM
