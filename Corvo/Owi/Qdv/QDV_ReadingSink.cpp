/*
 * Every reading, failures included, goes through deliver, which stamps it, keeps a copy under the
 * lock for getLast and hands it to the store.
 */
#include "Owi/Qdv/QDV_ReadingSink.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"

namespace QDV {

void ReadingSinkC::deliver(QDV_DATA reading)
{
    reading.kind = m_kind;
    reading.key = m_key;
    reading.time = BSS::TIM::GpsC::getCurrentTime();
    {
        BSS::TSK::GuardC guard(m_lock);
        m_last = reading;
        m_hasLast = true;
    }
    // The guard's scope has ended here, so a caller of getLast does not wait while the store takes
    // the reading.
    if (m_store != nullptr) {
        m_store->updateDeviceData(reading);
    }
}

void ReadingSinkC::deliverFailure()
{
    QDV_DATA reading;
    reading.processingFailure = 1;
    deliver(reading);
}

bool ReadingSinkC::getLast(QDV_DATA& out) const
{
    BSS::TSK::GuardC guard(m_lock);
    if (!m_hasLast) {
        return false;
    }
    out = m_last;
    return true;
}

} // namespace QDV
