/*
 * Binds the generic active record list to device records and gives its operations device names.
 * Records and the active set are both addressed by header, and observers attach through two
 * subjects, one for devices in use and one for the list as a whole.
 */
#pragma once
// The device list "list.dev" (list kind 700, version 2): stored settings of
// external devices, with the set of devices in use.
#include "Cdt/Cdt_Fil/CDT_FIL_ActiveRecordList.h"

namespace CDT::FIL {

class DeviceListC : public ActiveRecordListC<RecordReaderDeviceC, RecordWriterDeviceC, RecordCompareDeviceC, DeviceT,
                                             DeviceHeaderT, RECORD_NAME_LENGTH> {
public:
    static constexpr long RC_ACTIVE_DEVICE = 0x200001e;

    DeviceListC();

    [[nodiscard]] long getDevice(const DeviceHeaderT& header, DeviceT& device);
    void getDeviceHeader(std::vector<DeviceHeaderT>& headers);
    [[nodiscard]] long insertDevice(const DeviceT& device, bool overwrite);
    [[nodiscard]] long changeDevice(const DeviceT& oldDevice, const DeviceT& newDevice);
    [[nodiscard]] long removeDevice(const DeviceT& device);
    [[nodiscard]] long removeDevice(const DeviceHeaderT& header);
    using ListMultiRecordC::merge;
    // Declaring this overload would hide those of the base, hence the using-declaration above it.
    [[nodiscard]] short merge(DeviceListC& other, bool overwrite);

    void setDeviceActive(const DeviceHeaderT& header);
    void setDeviceInactive(const DeviceHeaderT& header);
    void getActiveDevice(std::vector<DeviceHeaderT>& headers);
    // On true, index is the position of the header in the active set; a later change to the set
    // can make it stale.
    bool isActiveDevice(const DeviceHeaderT& header, unsigned char& index);
    void setActiveDeviceProperties(unsigned char properties);

    BSS::TSK::SubjectC* getActiveDeviceChangeSubject() { return getActiveChangeSubject(); }
    BSS::TSK::SubjectC* getDeviceListChangeSubject() { return getListChangeSubject(); }

protected:
    // The same value merge passes first when it announces a device in use.
    unsigned short notifyKey(const DeviceHeaderT& header) const override { return header.proxyClass; }
};

} // namespace CDT::FIL
