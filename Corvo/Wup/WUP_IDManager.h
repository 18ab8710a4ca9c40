#pragma once
// The session ids 1 to 20: which are taken, and how many sessions exist.
#include "Wup/WUP_Info.h"

namespace WUP {

class IDManagerC {
public:
    void reset();
    // The lowest free id (marked taken), 0 when none is free.
    unsigned short takeFreeId();
    void take(unsigned short id);
    void release(unsigned short id);
    bool isTaken(unsigned short id) const;

    unsigned short getCount() const { return m_count; }
    void setCount(unsigned short count) { m_count = count; }

private:
    unsigned short m_count = 0;
    unsigned short m_flags[MAX_SESSIONS + 1] = {}; // index 0 is never taken
};

} // namespace WUP
