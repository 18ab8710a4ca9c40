/*
 * Keeps one flag per id and leaves the session count to the caller, so taking or releasing an id
 * does not change it.
 */
#include "Wup/WUP_IDManager.h"

namespace WUP {

void IDManagerC::reset()
{
    *this = IDManagerC();
}

unsigned short IDManagerC::takeFreeId()
{
    for (unsigned short id = 1; id <= MAX_SESSIONS; ++id) {
        if (!m_flags[id]) {
            m_flags[id] = 1;
            return id;
        }
    }
    return 0;
}

void IDManagerC::take(unsigned short id)
{
    // Keeps the index inside the array and ignores 0, takeFreeId's answer when none is free.
    if (id >= 1 && id <= MAX_SESSIONS) {
        m_flags[id] = 1;
    }
}

void IDManagerC::release(unsigned short id)
{
    if (id >= 1 && id <= MAX_SESSIONS) {
        m_flags[id] = 0;
    }
}

bool IDManagerC::isTaken(unsigned short id) const
{
    return id >= 1 && id <= MAX_SESSIONS && m_flags[id] != 0;
}

} // namespace WUP
