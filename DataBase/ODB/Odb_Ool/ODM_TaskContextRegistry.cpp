#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_LazyInstance.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"

#include <atomic>
#include <mutex>

namespace ODM {

namespace {

LazyInstanceC<TaskContextRegistryC> g_taskContextRegistryInstance;

// Each registry made gets the next serial, so that a thread's remembered
// context is never taken from an earlier registry at the same address.
std::atomic<std::uint64_t> g_lastRegistrySerial{0};

// Held by deleteInstance while it deletes the registry and by an ending
// thread from its look at the registry to the removal of its context, so
// that neither sees the other half done. A plain process mutex: the named
// one goes with the object layer's clean-up, and this is needed up to it.
std::mutex g_registryLifetimeMx;

// The calling thread's context as it last found or set it, with the serial
// of the registry that owns it: a context is replaced or removed only by
// its own thread and otherwise deleted only with its registry, so it holds
// as long as the registry it came from. Trivial, so that reading it (every
// call of getContext) is a plain thread-local read with no guard, off the
// thread pointer (initial-exec, as the task id of the locks).
struct RememberedContextT {
    std::uint64_t registrySerial = 0;
    TaskContextC* context = nullptr;
};
[[gnu::tls_model("initial-exec")]] constinit thread_local RememberedContextT t_remembered;

}  // namespace

// At the thread's end takes the context the thread remembers out of the
// registry it came from. Touched only where the thread remembers a context,
// so the thread's exit handler is set up there, not on every look-up.
struct TaskContextRegistryC::ThreadEndT {
    bool armed = false;

    ~ThreadEndT()
    {
        if (!armed || t_remembered.context == nullptr) {
            return;
        }
        const std::lock_guard<std::mutex> alive(g_registryLifetimeMx);
        TaskContextRegistryC* registry = g_taskContextRegistryInstance.find();
        if (registry == nullptr || registry->m_serial != t_remembered.registrySerial) {
            return;
        }
        try {
            ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
            registry->m_contexts.erase(getCurrentTaskId());
        } catch (const DbErrorC&) {
            // The mutex not had in time: the context stays until the registry goes.
        }
    }
};

thread_local TaskContextRegistryC::ThreadEndT TaskContextRegistryC::t_threadEnd;

void TaskContextRegistryC::remember(TaskContextC* context)
{
    t_remembered = {m_serial, context};
    t_threadEnd.armed = true;
}

TaskContextRegistryC::TaskContextRegistryC() : m_serial(++g_lastRegistrySerial) {}
TaskContextRegistryC::~TaskContextRegistryC() = default;

[[gnu::hot]] TaskContextRegistryC* TaskContextRegistryC::getInstance()
{
    return g_taskContextRegistryInstance.get([] { return ObjectLayerLockC(NamedMutexC::getTaskContextMutex()); },
                          [] { return new TaskContextRegistryC; });
}

void TaskContextRegistryC::deleteInstance()
{
    const std::lock_guard<std::mutex> alive(g_registryLifetimeMx);
    g_taskContextRegistryInstance.destroy();
}

[[gnu::hot]] TaskContextC* TaskContextRegistryC::getContext()
{
    if (t_remembered.registrySerial == m_serial) {
        return t_remembered.context;
    }
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    const auto found = m_contexts.find(getCurrentTaskId());
    TaskContextC* context = found == m_contexts.end() ? nullptr : found->second.get();
    remember(context);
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
    remember(context);
}

void TaskContextRegistryC::forgetTransaction(const d_TransactionC* transaction)
{
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    for (auto& [task, context] : m_contexts) {
        context->forget(transaction);
    }
}

std::size_t TaskContextRegistryC::contextCount()
{
    ObjectLayerLockC lock(NamedMutexC::getTaskContextMutex());
    return m_contexts.size();
}

}  // namespace ODM
