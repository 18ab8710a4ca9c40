#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"

#include <atomic>

namespace ODM {

namespace {

LazyInstanceC<TaskContextRegistryC> g_taskContextRegistryInstance;

// Each registry made gets the next serial, so that a thread's remembered
// context is never taken from an earlier registry at the same address.
std::atomic<std::uint64_t> g_lastRegistrySerial{0};

// The calling thread's context as it last found or set it, with the serial
// of the registry that owns it: a context is replaced only by its own
// thread and deleted only with its registry, so it holds as long as the
// registry it came from.
struct RememberedContextT {
    std::uint64_t registrySerial = 0;
    TaskContextC* context = nullptr;
};
thread_local RememberedContextT t_remembered;

}  // namespace

TaskContextRegistryC::TaskContextRegistryC() : m_serial(++g_lastRegistrySerial) {}
TaskContextRegistryC::~TaskContextRegistryC() = default;

TaskContextRegistryC* TaskContextRegistryC::getInstance()
{
    return g_taskContextRegistryInstance.get([] { return ObjectLayerLockC(NamedMutexC::getTaskContextMutex()); },
                          [] { return new TaskContextRegistryC; });
}

void TaskContextRegistryC::deleteInstance()
{
    g_taskContextRegistryInstance.destroy();
}

TaskContextC* TaskContextRegistryC::getContext()
{
    if (t_remembered.registrySerial == m_serial) {
        return t_remembered.context;
    }
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    const auto found = m_contexts.find(getCurrentTaskId());
    TaskContextC* context = found == m_contexts.end() ? nullptr : found->second.get();
    t_remembered = {m_serial, context};
    return context;
}

void TaskContextRegistryC::setContext(TaskContextC* context)
{
    if (context == nullptr) {
        return;
    }
    std::unique_ptr<TaskContextC> taken(context);
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    std::unique_ptr<TaskContextC>& slot = m_contexts[getCurrentTaskId()];
    if (slot.get() == context) {
        (void)taken.release();  // already the thread's: nothing to replace
        return;
    }
    slot = std::move(taken);
    t_remembered = {m_serial, context};
}

void TaskContextRegistryC::forgetTransaction(const d_TransactionC* transaction)
{
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    for (auto& [task, context] : m_contexts) {
        if (context->getTransaction() == transaction) {
            context->setTransaction(nullptr);
        }
    }
}

}  // namespace ODM
