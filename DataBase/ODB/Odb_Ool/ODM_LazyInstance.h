#pragma once
// One process-wide object of the object layer made on first use: the
// registries and the named mutexes. The holder is a static of the owning
// class's source; at process exit (or when the library is unloaded) it
// deletes what the object layer's clean-up left.
//
// The first callers take a lock, look again under it and only then make the
// object, so no two are made. Whatever the lock function returns is held
// while the object is made; when that converts to bool, false means the lock
// could not be had: nothing is made and get answers null. A lock that
// cannot be had otherwise raises from the lock function.
#include <atomic>
#include <type_traits>

namespace ODM {

template <typename T>
class LazyInstanceC {
public:
    constexpr LazyInstanceC() noexcept = default;
    ~LazyInstanceC() { destroy(); }
    LazyInstanceC(const LazyInstanceC&) = delete;
    LazyInstanceC& operator=(const LazyInstanceC&) = delete;

    // The object, or null while none is made.
    T* find() const { return m_instance.load(std::memory_order_acquire); }

    // The object; the first call makes it with make() under lock().
    template <typename LockT, typename MakeT>
    T* get(LockT lock, MakeT make)
    {
        if (T* existing = find()) {
            return existing;
        }
        const auto held = lock();
        if constexpr (std::is_constructible_v<bool, decltype(held)>) {
            if (!held) {
                return nullptr;
            }
        }
        T* instance = find();
        if (instance == nullptr) {  // another caller may have made it meanwhile
            instance = make();
            m_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Deletes the object; the next get makes a new one.
    void destroy() { delete m_instance.exchange(nullptr, std::memory_order_acq_rel); }

    // Forgets `instance`, when it is the object held, without deleting it
    // (for an object that deletes itself).
    void forget(T* instance) { m_instance.compare_exchange_strong(instance, nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<T*> m_instance{nullptr};
};

}  // namespace ODM
