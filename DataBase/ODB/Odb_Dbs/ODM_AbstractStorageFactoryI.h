#pragma once
// A maker of storages of one kind, entered under its name in the registry
// of storage factories, where connections select it (an unknown name makes
// a connection's selection fail).
namespace ODM {

class StorageI;

class AbstractStorageFactoryI {
public:
    virtual ~AbstractStorageFactoryI() = default;

    // A new storage, owned by the caller; null when the factory cannot make one.
    [[nodiscard]] virtual StorageI* createStorage() = 0;
    // Enters the factory into the registry under its name; false when it
    // cannot be entered (nothing changes then).
    [[nodiscard]] virtual bool registerFactory() = 0;
    // Removes it from the registry.
    [[nodiscard]] virtual bool unregisterFactory() = 0;

protected:
    AbstractStorageFactoryI() = default;
    AbstractStorageFactoryI(const AbstractStorageFactoryI&) = delete;
    AbstractStorageFactoryI& operator=(const AbstractStorageFactoryI&) = delete;
};

}  // namespace ODM
