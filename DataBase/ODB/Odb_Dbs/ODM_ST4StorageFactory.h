#pragma once
// The maker of record-layer storages. One object exists per process, made
// when the library is loaded: it enters itself into the registry of storage
// factories under "Arvena_Strata4" (DbConnectionC::c_szST4STORAGE_FACTORY_NAME,
// the name a connection given none selects) and leaves it when the library
// is unloaded. After the object layer's clean-up deleted the registry, the
// factory still makes storages; ensureRegistered (run by the object layer's
// start-up) enters it again.
#include "ODB/Odb_Dbs/ODM_AbstractStorageFactoryI.h"

namespace ODM {

class ST4StorageFactoryC : public AbstractStorageFactoryI {
public:
    // Enters itself into the registry; becomes the one getInstance returns.
    ST4StorageFactoryC();
    // Leaves the registry; getInstance answers null from then on.
    ~ST4StorageFactoryC() override;

    // A new ST4StorageC; null while the factory failed to register.
    [[nodiscard]] StorageI* createStorage() override;
    // False when the registry cannot be had or holds another factory under
    // the name (the flag then unchanged).
    [[nodiscard]] bool registerFactory() override;
    // True also when there is no registry to leave.
    [[nodiscard]] bool unregisterFactory() override;
    // Whether the registry finds this factory under its name (the flag
    // follows the answer).
    [[nodiscard]] bool isRegistered();

    // The process's factory; null before it is made and after it is gone.
    [[nodiscard]] static ST4StorageFactoryC* getInstance();
    // Enters the process's factory again when the registry lost it.
    [[nodiscard]] static bool ensureRegistered();

private:
    bool m_registered = false;
};

}  // namespace ODM
