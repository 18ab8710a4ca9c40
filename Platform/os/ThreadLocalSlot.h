#pragma once
// One pointer per thread, allocated at run time.
#include <pthread.h>

namespace OS {

class ThreadLocalSlotC {
public:
    ThreadLocalSlotC();
    ~ThreadLocalSlotC();
    ThreadLocalSlotC(const ThreadLocalSlotC&) = delete;
    ThreadLocalSlotC& operator=(const ThreadLocalSlotC&) = delete;

    bool isValid() const { return m_valid; }
    void set(void* value);
    void* get() const;

private:
    pthread_key_t m_key{};
    bool m_valid = false;
};

} // namespace OS
