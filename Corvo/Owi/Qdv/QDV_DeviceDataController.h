#pragma once
// The store of the external sensors' readings: one record per attached
// sensor, keyed by the number of the port it is on. The sensor controllers
// merge each reading into its record; the status controller, the survey
// applications and the outside-world data message read copies. Every stored
// update is announced on the data device subject with the key as event.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Owi/Qdv/QDV_Data.h"

#include <vector>

namespace QDV {

class DeviceDataControllerC : public CDV::DeviceDataControllerC {
public:
    DeviceDataControllerC() = default;

    // Copies the record of `key`: RC_OK, or RC_NA when there is none.
    [[nodiscard]] long getDeviceData(unsigned short key, QDV_DATA& out);
    // Zeroes the record of `key` but its key (its kind becomes 0 too).
    [[nodiscard]] long resetDeviceData(unsigned short key);
    // Adds an empty record; RC_NA when `key` has one already.
    [[nodiscard]] long addDataInterface(unsigned short key, unsigned char kind);
    // Removes every record of `kind`: RC_OK when one was removed, else RC_NA.
    [[nodiscard]] long removeDataInterfaceByType(unsigned char kind);
    [[nodiscard]] long removeDataInterface(unsigned short key);
    // Merges the reading's valid values into the record of its key whose
    // kind matches (or was reset to 0); a reading without such a record is
    // dropped. Observers run on the caller's thread under the store's lock.
    void updateDeviceData(const QDV_DATA& reading);

    BSS::TSK::SubjectC* getDataDeviceSubject() { return &m_subject; }

private:
    QDV_DATA* find(unsigned short key);

    BSS::TSK::MutexC m_lock;
    std::vector<QDV_DATA> m_records;
    BSS::TSK::SubjectC m_subject;
};

} // namespace QDV
