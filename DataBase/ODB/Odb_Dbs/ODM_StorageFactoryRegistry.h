#pragma once
// The storage factories of the process by name (compared exactly, case
// included); the factories are not owned. Made on first use; it deletes
// itself when its last factory is removed, and the object layer's clean-up
// deletes it (the factories stay and enter themselves again at the next
// start-up).
//
// Registration and removal take no lock: they run while the library is
// loaded and unloaded and during the single-threaded start-up and clean-up
// of the object layer. findFactory runs under "ODM_STORAGEFACTORY_MX", so
// that connections of several tasks select storages at the same time
// (30010 when the mutex cannot be had in time).
#include <map>
#include <string>

namespace ODM {

class AbstractStorageFactoryI;
template <typename T>
class LazyInstanceC;

class StorageFactoryRegistryC {
public:
    static StorageFactoryRegistryC* getInstance();
    // Whether the registry exists, without making it.
    [[nodiscard]] static bool exists();
    static void deleteInstance();

    // False for an empty name, a null factory or a name already present.
    [[nodiscard]] bool registerFactory(const std::string& name, AbstractStorageFactoryI* factory);
    // Removes the name; false when it was not present. An emptied registry
    // deletes itself (the caller must not use it afterwards).
    [[nodiscard]] bool removeFactory(const std::string& name);
    // The factory of the name, or null.
    [[nodiscard]] AbstractStorageFactoryI* findFactory(const std::string& name);

    StorageFactoryRegistryC(const StorageFactoryRegistryC&) = delete;
    StorageFactoryRegistryC& operator=(const StorageFactoryRegistryC&) = delete;

private:
    StorageFactoryRegistryC() = default;
    ~StorageFactoryRegistryC() = default;
    friend class LazyInstanceC<StorageFactoryRegistryC>;

    std::map<std::string, AbstractStorageFactoryI*> m_factories;
};

}  // namespace ODM
