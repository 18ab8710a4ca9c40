#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"

namespace ODM {

namespace {

LazyInstanceC<TaskContextRegistryC> g_taskContextRegistryInstance;

}  // namespace

TaskContextRegistryC::TaskContextRegistryC() = default;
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
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    const auto found = m_contexts.find(getCurrentTaskId());
    return found == m_contexts.end() ? nullptr : found->second.get();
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
