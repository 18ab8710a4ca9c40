#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"

#include <atomic>

namespace ODM {

namespace {

std::atomic<TaskContextRegistryC*> g_instance{nullptr};

}  // namespace

// Frees at unload a registry that the object layer's clean-up left.
struct TaskContextRegistryDeleterT {
    ~TaskContextRegistryDeleterT() { delete g_instance.exchange(nullptr); }
};
static const TaskContextRegistryDeleterT kRegistryDeleter;

TaskContextRegistryC::TaskContextRegistryC() = default;
TaskContextRegistryC::~TaskContextRegistryC() = default;

TaskContextRegistryC* TaskContextRegistryC::getInstance()
{
    if (TaskContextRegistryC* existing = g_instance.load()) {
        return existing;
    }
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    TaskContextRegistryC* registry = g_instance.load();
    if (registry == nullptr) {
        registry = new TaskContextRegistryC;
        g_instance = registry;
    }
    return registry;
}

void TaskContextRegistryC::deleteInstance()
{
    delete g_instance.exchange(nullptr);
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
