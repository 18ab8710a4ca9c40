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
    [[nodiscard]] virtual long get();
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
