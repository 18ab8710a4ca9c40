#pragma once
// Where a sensor's processor puts what it read: each reading gets the
// device's kind, key and the current GPS time, is kept as the latest and
// goes to the device data store (when there is one).
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Owi/Qdv/QDV_Data.h"

namespace QDV {

class DeviceDataControllerC;

class ReadingSinkC {
public:
    ReadingSinkC(unsigned short key, uint8_t kind, DeviceDataControllerC* store)
        : m_key(key), m_kind(kind), m_store(store)
    {
    }

    void deliver(QDV_DATA reading);
    // A reading that says only that the device's output could not be used.
    void deliverFailure();
    // The latest reading; false before the first.
    bool getLast(QDV_DATA& out) const;

private:
    unsigned short m_key;
    uint8_t m_kind;
    DeviceDataControllerC* m_store;
    mutable BSS::TSK::MutexC m_lock;
    bool m_hasLast = false;
    QDV_DATA m_last;
};

} // namespace QDV
