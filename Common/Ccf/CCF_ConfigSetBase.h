#pragma once
// Base of both configuration set kinds. The item lock guards every read or
// write of a master copy; the set lock serialises whole-set and file
// operations. Both are re-entrant for their holder.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace CCF {

class ConfigSetBaseC {
public:
    ConfigSetBaseC() = default;
    virtual ~ConfigSetBaseC() = default;
    ConfigSetBaseC(const ConfigSetBaseC&) = delete;
    ConfigSetBaseC& operator=(const ConfigSetBaseC&) = delete;

    [[nodiscard]] virtual long load(const char* name) = 0;
    // Copies every item out of the set; the first item that cannot be read
    // is the answer, the others are read all the same.
    [[nodiscard]] virtual long get();
    // Puts every item of the set in force, each through its own activation:
    // an item the system refuses is put back to the values in force (a
    // restore that fails too is reported as a broken invariant), an item
    // whose direct store into the set's file fails is in force and is
    // written with the whole set at its next save. The common sets answer
    // RC_OK once every item has had its turn: a set made in memory has no
    // file yet, so every direct store of its items fails, and counting
    // that would fail the activation of every fresh set. The receiver's
    // user set answers RC_NOTOK when any of its own items failed. This base,
    // which holds no item, answers RC_NOTOK to get and activate.
    [[nodiscard]] virtual long activate();
    [[nodiscard]] virtual long save() = 0;
    [[nodiscard]] virtual long getPath(char* path) = 0;
    virtual void getFileName(char* name) = 0;
    virtual unsigned short getBaseId() = 0;

    BSS::TSK::MutexC& getItemLock() { return m_itemLock; }

protected:
    BSS::TSK::MutexC& getSetLock() { return m_setLock; }

private:
    BSS::TSK::MutexC m_itemLock;
    BSS::TSK::MutexC m_setLock;
};

} // namespace CCF
