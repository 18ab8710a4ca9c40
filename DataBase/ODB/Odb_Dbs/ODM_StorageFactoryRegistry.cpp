/*
 * Keeps one process-wide map from names to storage factories, reached through a lazily made
 * instance. The instance goes either through deleteInstance or from within removeFactory once the
 * map is empty, so a pointer from getInstance must not be kept across removals.
 */
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"

#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <mutex>

namespace ODM {

namespace {

LazyInstanceC<StorageFactoryRegistryC> g_storageFactoryRegistryInstance;
// Guards the making only. Not a named mutex: factories enter themselves
// while the library loads, before a program may have set up what scopes
// the machine-wide names.
std::mutex g_making;

}  // namespace

StorageFactoryRegistryC* StorageFactoryRegistryC::getInstance()
{
    // The first callable supplies the lock for the making, the second the new object.
    return g_storageFactoryRegistryInstance.get([] { return std::lock_guard<std::mutex>(g_making); },
                          [] { return new StorageFactoryRegistryC; });
}

bool StorageFactoryRegistryC::exists()
{
    return g_storageFactoryRegistryInstance.find() != nullptr;
}

void StorageFactoryRegistryC::deleteInstance()
{
    g_storageFactoryRegistryInstance.destroy();
}

bool StorageFactoryRegistryC::registerFactory(const std::string& name, AbstractStorageFactoryI* factory)
{
    if (name.empty() || factory == nullptr) {
        return false;
    }
    // emplace leaves an existing entry untouched, so the first factory of a name stays.
    return m_factories.emplace(name, factory).second;
}

bool StorageFactoryRegistryC::removeFactory(const std::string& name)
{
    const bool removed = m_factories.erase(name) != 0;
    if (m_factories.empty()) {
        // Forgotten before the delete, so that the holder keeps no dangling pointer; only the
        // local result is used afterwards.
        g_storageFactoryRegistryInstance.forget(this);
        delete this;
    }
    return removed;
}

AbstractStorageFactoryI* StorageFactoryRegistryC::findFactory(const std::string& name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageFactoryMutex());
    const auto found = m_factories.find(name);
    return found == m_factories.end() ? nullptr : found->second;
}

}  // namespace ODM
