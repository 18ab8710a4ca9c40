#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"

#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <atomic>

namespace ODM {

namespace {

std::atomic<StorageFactoryRegistryC*> g_instance{nullptr};

}  // namespace

StorageFactoryRegistryC* StorageFactoryRegistryC::getInstance()
{
    StorageFactoryRegistryC* registry = g_instance.load();
    if (registry != nullptr) {
        return registry;
    }
    auto* made = new StorageFactoryRegistryC;
    if (g_instance.compare_exchange_strong(registry, made)) {
        return made;
    }
    delete made;  // another caller made it first
    return registry;
}

bool StorageFactoryRegistryC::exists()
{
    return g_instance.load() != nullptr;
}

void StorageFactoryRegistryC::deleteInstance()
{
    delete g_instance.exchange(nullptr);
}

bool StorageFactoryRegistryC::registerFactory(const std::string& name, AbstractStorageFactoryI* factory)
{
    if (name.empty() || factory == nullptr) {
        return false;
    }
    return m_factories.emplace(name, factory).second;
}

bool StorageFactoryRegistryC::removeFactory(const std::string& name)
{
    m_factories.erase(name);
    if (m_factories.empty()) {
        StorageFactoryRegistryC* self = this;
        g_instance.compare_exchange_strong(self, nullptr);
        delete this;
    }
    return true;
}

AbstractStorageFactoryI* StorageFactoryRegistryC::findFactory(const std::string& name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageFactoryMutex());
    const auto found = m_factories.find(name);
    return found == m_factories.end() ? nullptr : found->second;
}

}  // namespace ODM
