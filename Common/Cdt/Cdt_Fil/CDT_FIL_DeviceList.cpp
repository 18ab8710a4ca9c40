/*
 * Keeps device records together with a set of headers marked as in use, so that a merge can spare
 * or announce the devices in use. Operations on single records pass straight to the base list,
 * while merging, marking and setting the properties take m_mutex here. The active set and
 * m_properties are the state these share: merge consults both for the stored records it meets.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"

namespace CDT::FIL {

DeviceListC::DeviceListC() : ActiveRecordListC(700, 2, 0, 2, PROTECT_REMOVE, RC_ACTIVE_DEVICE) {}

long DeviceListC::getDevice(const DeviceHeaderT& header, DeviceT& device)
{
    return getRecord(header, device);
}

void DeviceListC::getDeviceHeader(std::vector<DeviceHeaderT>& headers)
{
    getHeaders(headers);
}

long DeviceListC::insertDevice(const DeviceT& device, bool overwrite)
{
    return insertRecord(device, overwrite);
}

long DeviceListC::changeDevice(const DeviceT& oldDevice, const DeviceT& newDevice)
{
    return changeRecord(oldDevice, newDevice);
}

long DeviceListC::removeDevice(const DeviceT& device)
{
    return removeRecord(device);
}

long DeviceListC::removeDevice(const DeviceHeaderT& header)
{
    return removeRecord(header);
}

// Holds this list's mutex for the whole merge. The first callback lets a stored record be replaced
// only with overwrite set, and not while it is in use under PROTECT_CHANGE; the second announces a
// device in use if NOTIFY_ACTIVE is set.
short DeviceListC::merge(DeviceListC& other, bool overwrite)
{
    BSS::TSK::GuardC guard(m_mutex);
    const short taken = mergeWith(
        other,
        [&](const DeviceT& mine) {
            unsigned char index = 0;
            return overwrite && !(isActiveDevice(mine.header, index) && (m_properties & PROTECT_CHANGE));
        },
        [&](const DeviceT& mine) {
            unsigned char index = 0;
            if (isActiveDevice(mine.header, index) && (m_properties & NOTIFY_ACTIVE)) {
                m_activeChange.notify(mine.header.proxyClass, index);
            }
        });
    if (taken > 0) {
        m_listChange.notify(0, 0);
    }
    return taken;
}

void DeviceListC::setDeviceActive(const DeviceHeaderT& header)
{
    BSS::TSK::GuardC guard(m_mutex);
    unsigned char index = 0;
    // A header already in the set is not added twice, so one setDeviceInactive undoes repeated
    // calls.
    if (!isActive(header, index)) {
        m_active.push_back(header);
    }
}

void DeviceListC::setDeviceInactive(const DeviceHeaderT& header)
{
    BSS::TSK::GuardC guard(m_mutex);
    unsigned char index = 0;
    if (isActive(header, index)) {
        // The index is a position in m_active and holds only while the mutex is kept.
        m_active.erase(m_active.begin() + index);
    }
}

void DeviceListC::getActiveDevice(std::vector<DeviceHeaderT>& headers)
{
    getActive(headers);
}

bool DeviceListC::isActiveDevice(const DeviceHeaderT& header, unsigned char& index)
{
    return isActive(header, index);
}

void DeviceListC::setActiveDeviceProperties(unsigned char properties)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Replaces all flags at once; a protection that should stay must be passed again.
    m_properties = properties;
}

} // namespace CDT::FIL
