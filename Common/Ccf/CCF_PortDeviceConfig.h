#pragma once
// User set item 2012: how the serial ports are set up and which external
// device sits on which port. Activation moves devices on and off the ports
// through the interface controller.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/CCF_CommonConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <vector>

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}
namespace ITF {
class DeviceProxyC;
class CommonInterfControllerC;
} // namespace ITF

class PortDeviceConfigC : public CommonConfigC<USR::CommonUserConfigSetC, PortDeviceConfigC> {
public:
    using DeviceProxyPtrT = BSS::UTI::SmartPtrC<ITF::DeviceProxyC>;

    static constexpr unsigned short ID = 2012;
    static constexpr unsigned short ROOM = 556;
    // The record holds at most this many port settings and devices.
    static constexpr unsigned MAX_ENTRIES = 10;
    static constexpr unsigned short PORT_RECORD_SIZE = 6;
    static constexpr unsigned short DEVICE_RECORD_SIZE = 37;
    static constexpr short MAX_PORT = 254;

    PortDeviceConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    // An item with more port settings or devices than the record holds is
    // refused (RC_IVPARAM), nothing written.
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    // Appends what it reads to the lists.
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    // A port without settings of its own has the defaults.
    [[nodiscard]] long getPortSettings(short port, ITF::RS232PortSettingsT& settings) const;
    // Extends the list with defaults up to the port.
    [[nodiscard]] long setPortSettings(short port, const ITF::RS232PortSettingsT& settings);
    // A port holds at most one device in the item, a device at most one port.
    [[nodiscard]] long setDeviceActiveOnPort(const DeviceProxyPtrT& device, short port);
    // RC_NOTOK when the device is not in the item.
    [[nodiscard]] long setDeviceInactive(const DeviceProxyPtrT& device);
    DeviceProxyPtrT getDeviceOnPort(short port);
    // -1 when the device is not in the item.
    short getPortToDevice(const DeviceProxyPtrT& device) const;

    const std::vector<ITF::RS232PortSettingsT>& getPortSettingsList() const { return m_portSettings; }
    const std::vector<CDT::FIL::DeviceHeaderT>& getDeviceHeaders() const { return m_devices; }

protected:
    // Refuses an item that its record cannot hold.
    [[nodiscard]] long checkDataConsistency(USR::CommonUserConfigSetC* set) override;
    // Port settings first, then devices off their ports, then devices on
    // theirs. Every step is tried; the first failure a controller answered
    // is the result.
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    static ITF::CommonInterfControllerC* interfController();
    // The device's header as the device list keeps it.
    static CDT::FIL::DeviceHeaderT storedHeaderOf(const DeviceProxyPtrT& device);
    short portOfName(const char16_t* name) const;
    bool isActiveInSystem(const CDT::FIL::DeviceHeaderT& header);
    DeviceProxyPtrT proxyForHeader(const CDT::FIL::DeviceHeaderT& header);
    bool fitsRecord() const { return m_portSettings.size() <= MAX_ENTRIES && m_devices.size() <= MAX_ENTRIES; }

    std::vector<ITF::RS232PortSettingsT> m_portSettings;
    std::vector<CDT::FIL::DeviceHeaderT> m_devices;
};

extern template class CommonConfigC<USR::CommonUserConfigSetC, PortDeviceConfigC>;

} // namespace CCF
