/*
 * Makes a storage factory available by name in the registry for as long as the library is loaded.
 * A file-level object registers itself on construction and withdraws on destruction. In between,
 * ensureRegistered finds it through s_instance and repairs a lost registration, and createStorage
 * hands out storages while m_registered holds.
 */
#include "ODB/Odb_Dbs/ODM_ST4StorageFactory.h"

#include "Api/ODM_DbConnection.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"

#include <new>

namespace ODM {

namespace {

// Constant-initialized, so it is already null before the constructor of the global below runs and
// sets it.
ST4StorageFactoryC* s_instance = nullptr;

}  // namespace

ST4StorageFactoryC::ST4StorageFactoryC()
{
    (void)registerFactory();  // sets m_registered; a taken name leaves it false
    // Set even when registration failed, so that ensureRegistered can try again later.
    s_instance = this;
}

ST4StorageFactoryC::~ST4StorageFactoryC()
{
    (void)unregisterFactory();  // at unload nobody is left to hear of a failure
    s_instance = nullptr;
}

StorageI* ST4StorageFactoryC::createStorage()
{
    // Tests the flag as last stored, without asking the registry; null therefore means either
    // unregistered or out of memory.
    if (!m_registered) {
        return nullptr;
    }
    return new (std::nothrow) ST4StorageC;
}

bool ST4StorageFactoryC::registerFactory()
{
    StorageFactoryRegistryC* registry = StorageFactoryRegistryC::getInstance();
    if (registry == nullptr || !registry->registerFactory(DbConnectionC::c_szST4STORAGE_FACTORY_NAME, this)) {
        return false;
    }
    m_registered = true;
    return true;
}

bool ST4StorageFactoryC::unregisterFactory()
{
    if (StorageFactoryRegistryC::exists()) {
        StorageFactoryRegistryC* registry = StorageFactoryRegistryC::getInstance();
        if (registry == nullptr || !registry->removeFactory(DbConnectionC::c_szST4STORAGE_FACTORY_NAME)) {
            return false;
        }
    }
    m_registered = false;
    return true;
}

bool ST4StorageFactoryC::isRegistered()
{
    StorageFactoryRegistryC* registry = StorageFactoryRegistryC::getInstance();
    // Compares the pointer too: another factory under the same name yields false.
    m_registered = registry != nullptr && registry->findFactory(DbConnectionC::c_szST4STORAGE_FACTORY_NAME) == this;
    return m_registered;
}

ST4StorageFactoryC* ST4StorageFactoryC::getInstance()
{
    return s_instance;
}

bool ST4StorageFactoryC::ensureRegistered()
{
    ST4StorageFactoryC* factory = getInstance();
    if (factory == nullptr) {
        return false;
    }
    return factory->isRegistered() || factory->registerFactory();
}

namespace {

// The process's factory, made when the library is loaded.
ST4StorageFactoryC s_st4StorageFactory;

}  // namespace

}  // namespace ODM
