/*
 * Wraps one pthread key so that each thread sees its own pointer; without a key, set() does
 * nothing and get() returns null.
 */
#include "os/ThreadLocalSlot.h"

namespace OS {

ThreadLocalSlotC::ThreadLocalSlotC() : m_valid(pthread_key_create(&m_key, nullptr) == 0) {}

ThreadLocalSlotC::~ThreadLocalSlotC()
{
    if (m_valid) {
        pthread_key_delete(m_key);
    }
}

void ThreadLocalSlotC::set(void* value)
{
    if (m_valid) {
        pthread_setspecific(m_key, value);
    }
}

void* ThreadLocalSlotC::get() const
{
    return m_valid ? pthread_getspecific(m_key) : nullptr;
}

} // namespace OS
