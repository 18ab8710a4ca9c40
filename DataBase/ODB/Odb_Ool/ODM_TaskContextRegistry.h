#pragma once
// The task contexts of the process, by task id (getCurrentTaskId: never 0,
// never a reused thread id, so a thread never finds the context, and so
// the transaction, that an ended thread left). The registry owns its
// contexts; a thread's goes when the thread ends (a context it had in an
// earlier registry went with that registry), the rest with the registry.
//
// Lookups and changes run under "ODM_TASKCONTEXT_MX" (30010 when it cannot
// be had in time; the registry is then unchanged). A thread remembers the
// context it last found or set, so that it looks its own up once per
// registry, not on every call. The singleton is made on
// first use and deleted by the object layer's clean-up or at unload.
//
// A thread may end while the registry is deleted: deleteInstance waits
// until an ending thread has taken its context out, and a thread ending
// after finds no registry and leaves the next one alone. deleteInstance is
// never called with "ODM_TASKCONTEXT_MX" held (an ending thread waits for
// it while deleteInstance waits for that thread). At unload no thread of
// the library may be left running.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace ODM {

class TaskContextC;
class d_TransactionC;
template <typename T>
class LazyInstanceC;

class TaskContextRegistryC {
public:
    static TaskContextRegistryC* getInstance();
    // Deletes the registry with all its contexts; the next getInstance
    // makes an empty one. Waits for a thread ending at the same time.
    static void deleteInstance();

    // The calling thread's context, or null.
    TaskContextC* getContext();
    // Makes `context` (taken over) the calling thread's, deleting the one
    // it had. A null context changes nothing.
    void setContext(TaskContextC* context);
    // Every context that names `transaction` as current names none after:
    // a transaction destroyed on another task than its own is found by no
    // task any more.
    void forgetTransaction(const d_TransactionC* transaction);
    // How many threads have a context here.
    std::size_t contextCount();

    TaskContextRegistryC(const TaskContextRegistryC&) = delete;
    TaskContextRegistryC& operator=(const TaskContextRegistryC&) = delete;

private:
    TaskContextRegistryC();
    ~TaskContextRegistryC();
    friend class LazyInstanceC<TaskContextRegistryC>;
    // The calling thread remembers `context` as its own in this registry;
    // at the thread's end it is taken out of the registry it came from.
    void remember(TaskContextC* context);
    struct ThreadEndT;
    static thread_local ThreadEndT t_threadEnd;

    std::map<std::uint32_t, std::unique_ptr<TaskContextC>> m_contexts;
    const std::uint64_t m_serial;
};

}  // namespace ODM
