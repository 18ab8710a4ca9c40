/*
 * Starts and ends the object layer by handing each step to the class concerned, keeping no state
 * of its own.
 */
#include "ODB/Odb_Ool/ODM_OOStrata.h"

#include "ODB/Odb_Dbs/ODM_ST4StorageFactory.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"
#include "ODB/Odb_Ool/ODM_DatabaseRegistry.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

namespace ODM {

bool OOStrataC::init()
{
    return ST4StorageFactoryC::ensureRegistered();
}

void OOStrataC::cleanUp()
{
    // The registries go first, while the mutexes are still there for any operation of theirs that
    // locks one.
    DatabaseRegistryC::deleteInstance();
    TaskContextRegistryC::deleteInstance();
    StorageFactoryRegistryC::deleteInstance();
    NamedMutexC::deleteTransactionMutex();
    NamedMutexC::deleteDbRegistryMutex();
    NamedMutexC::deleteTaskContextMutex();
    NamedMutexC::deleteST4StorageRegistryMutex();
    NamedMutexC::deleteStorageMutex();
    NamedMutexC::deleteStorageFactoryMutex();
}

unsigned long OOStrataC::getVersion()
{
    // Returned as 0 should the call leave it unset.
    unsigned long version = 0;
    d_DatabaseC::get_oo_layer_version(version);
    return version;
}

}  // namespace ODM
