#include "ODB/Odb_Ool/ODM_NamedMutex.h"

#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstring>

namespace ODM {

namespace {

constexpr const char* kSingletonNames[] = {
    "ODM_TRANSACTION_MX", "ODM_STORAGE_MX",           "ODM_DBREGISTRY_MX",
    "ODM_TASKCONTEXT_MX", "ODM_ST4STORAGEREGISTRY_MX", "ODM_STORAGEFACTORY_MX",
};

std::atomic<unsigned long> g_standardWait{NamedMutexC::c_standardWait};
// Each deletes at unload what the object layer's clean-up left.
LazyInstanceC<NamedMutexC> g_singletons[std::size(kSingletonNames)];

// Made on first use rather than at load: the machine-wide name is scoped
// by the environment (Platform/os), which a program may still set up in
// main before the object layer is used.
NamedMutexC& systemMutex()
{
    static NamedMutexC mutex("ODM_SYSTEM_MX");
    return mutex;
}

// Holds "ODM_SYSTEM_MX" while a singleton is made; false when it could not
// be had in time.
class SystemMutexHoldT {
public:
    SystemMutexHoldT() : m_held(systemMutex().lock(NamedMutexC::standardWait()) == NamedMutexC::LR_Locked) {}
    ~SystemMutexHoldT()
    {
        if (m_held) {
            systemMutex().unlock();
        }
    }
    SystemMutexHoldT(const SystemMutexHoldT&) = delete;
    SystemMutexHoldT& operator=(const SystemMutexHoldT&) = delete;
    explicit operator bool() const { return m_held; }

private:
    bool m_held;
};

}  // namespace

NamedMutexC::NamedMutexC(const char* name)
{
    if (name == nullptr || std::strlen(name) > c_maxNameLength) {
        return;
    }
    m_name = name;
    m_system = std::make_unique<SystemMutexC>(name);
    if (!m_system->isOpen()) {
        m_system.reset();
    }
}

NamedMutexC::~NamedMutexC()
{
    unsigned short levels = 0;
    unsigned long ms = 0;
    release_all(levels, ms);
}

bool NamedMutexC::heldByCaller() const
{
    return m_holder.load() == getCurrentTaskId();
}

NamedMutexC::LockResultT NamedMutexC::lock(unsigned long ms)
{
    if (!m_system) {
        return LR_Failed;
    }
    const std::uint32_t me = getCurrentTaskId();
    if (m_holder.load() == me) {
        // Another level for the holder: counted, the system mutex is held
        // once, however many levels its holder takes (refused when full).
        return addLevel(ms) ? LR_Locked : LR_Failed;
    }
    switch (m_system->wait(ms)) {
    case SystemMutexC::ST_Taken:
        break;
    case SystemMutexC::ST_TimedOut:
        return LR_TimedOut;
    default:
        return LR_Failed;
    }
    // Taken from nobody, or from a holder that died: no level is ours yet.
    m_levels = 1;
    m_holder = me;
    m_lastWait = ms;
    return LR_Locked;
}

void NamedMutexC::unlock()
{
    if (!m_system || !heldByCaller() || dropLevel()) {
        return;
    }
    m_levels = 0;
    m_holder = 0;
    m_system->release();
}

void NamedMutexC::release_all(unsigned short& levels, unsigned long& ms)
{
    if (!m_system || !heldByCaller() || m_levels == 0) {
        return;
    }
    levels = m_levels;
    ms = m_lastWait;
    for (unsigned short i = 0; i < levels; ++i) {
        unlock();
    }
}

NamedMutexC::LockResultT NamedMutexC::relock(unsigned short levels, unsigned long ms)
{
    if (!m_system || levels == 0) {
        return LR_Failed;
    }
    for (unsigned short i = 0; i < levels; ++i) {
        const LockResultT result = lock(ms);
        if (result != LR_Locked) {
            return result;
        }
    }
    return LR_Locked;
}

unsigned long NamedMutexC::standardWait()
{
    return g_standardWait.load();
}

void NamedMutexC::setStandardWaitForTests(unsigned long ms)
{
    g_standardWait = ms;
}

NamedMutexC* NamedMutexC::singleton(SingletonT which)
{
    // Made once, asked for by every lock: the made one is a plain read here,
    // the making out of line.
    if (NamedMutexC* made = g_singletons[which].find()) {
        return made;
    }
    return makeSingleton(which);
}

NamedMutexC* NamedMutexC::makeSingleton(SingletonT which)
{
    return g_singletons[which].get([] { return SystemMutexHoldT(); },
                                   [which] { return new NamedMutexC(kSingletonNames[which]); });
}

void NamedMutexC::deleteSingleton(SingletonT which)
{
    g_singletons[which].destroy();
}

NamedMutexC* NamedMutexC::getTransactionMutex() { return singleton(SG_Transaction); }
NamedMutexC* NamedMutexC::getStorageMutex() { return singleton(SG_Storage); }
NamedMutexC* NamedMutexC::getDbRegistryMutex() { return singleton(SG_DbRegistry); }
NamedMutexC* NamedMutexC::getTaskContextMutex() { return singleton(SG_TaskContext); }
NamedMutexC* NamedMutexC::getST4StorageRegistryMutex() { return singleton(SG_ST4StorageRegistry); }
NamedMutexC* NamedMutexC::getStorageFactoryMutex() { return singleton(SG_StorageFactory); }

void NamedMutexC::deleteTransactionMutex() { deleteSingleton(SG_Transaction); }
void NamedMutexC::deleteStorageMutex() { deleteSingleton(SG_Storage); }
void NamedMutexC::deleteDbRegistryMutex() { deleteSingleton(SG_DbRegistry); }
void NamedMutexC::deleteTaskContextMutex() { deleteSingleton(SG_TaskContext); }
void NamedMutexC::deleteST4StorageRegistryMutex() { deleteSingleton(SG_ST4StorageRegistry); }
void NamedMutexC::deleteStorageFactoryMutex() { deleteSingleton(SG_StorageFactory); }

}  // namespace ODM
