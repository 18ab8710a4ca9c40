#pragma once
// The port check's inputs and results as the framework's port controls
// hand them to a check and read them back: the port and the set it is
// checked in, the device on the port, the kind of device the new use
// needs, which interface is being configured, a query flag, and the
// device fit the check works out. The check itself (Execute) belongs to
// the system, registered as a command the framework makes by id.
//
// Decisions of this stand-in:
// - The device is held counted; SetDeviceProxy takes a raw proxy and
//   counts it as well. No device after construction: GetDeviceProxy hands
//   out the counted pointer, empty until a device is set.
// - The interface id is kept as its 16 bits, the width it is compared at.
// - The device fit is FIT_SUITS after construction; only the check
//   changes it.
// - The query flag is set by the caller and cleared by the first run of
//   the check that reads it.
// - PutBack undoes what the last run of the check switched off in the
//   set, for a use the set refuses after the check freed its port; the
//   framework's check switches nothing off and puts nothing back.
// - Ports are kept in one byte, as the configuration items keep them;
//   PortNumber is the one narrowing of a port number to it and refuses a
//   number that does not fit (and -1, no port chosen).
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "appframe/ABL_DevicesModel.h"
#include "utilkit/UTL_Command.h"

#include <cstdint>
#include <optional>

namespace ABL {

// `port` as the byte the items and the check keep; none outside 0 to 255.
std::optional<unsigned char> PortNumber(long port);

class CommonPortCheckC : public UTL::CommandI {
public:
    static constexpr long ID = 964;
    // The check's answers (Execute).
    static constexpr long RESULT_KEPT = 0;      // the port's old user stays: do not use the port
    static constexpr long RESULT_FREE = 1;      // the port may be used and its device suits
    static constexpr long RESULT_UNSUITED = 2;  // the port may be used, its device does not suit; query: free
    static constexpr long RESULT_USED = 4;      // query: another interface holds the port

    // The device fits a check works out.
    static constexpr long FIT_RADIO = 0;      // a radio that suits
    static constexpr long FIT_PHONE = 1;      // a phone that suits
    static constexpr long FIT_SUITS = 2;      // any other device that suits, or none
    static constexpr long FIT_NOT_SUITED = 3; // the device does not suit the new use

    // False, the port as it was, for a port PortNumber refuses.
    [[nodiscard]] bool SetPort(long port);
    unsigned char GetPort() const { return m_ucPort; }
    void SetCommonConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy) { m_proxy = proxy; }
    CCF::ConfigSetProxyPtrT GetCommonConfigSetProxy() const { return m_proxy; }

    virtual void SetVisitorDevice(const CCF::ITF::DeviceProxyPtrT& device) { m_device = device; }
    virtual void SetDeviceProxy(CCF::ITF::DeviceProxyC* device) { m_device = device; }
    [[nodiscard]] virtual CCF::ITF::DeviceProxyPtrT GetDeviceProxy() const { return m_device; }

    virtual void SetInterfaceConfig(DevicesModelC::DMC_DeviceMgntConfig kind) { m_kind = kind; }
    DevicesModelC::DMC_DeviceMgntConfig GetInterfaceConfig() const { return m_kind; }
    void SetInterfaceConfigID(unsigned long id) { m_usInterfaceId = static_cast<uint16_t>(id); }
    uint16_t GetInterfaceConfigID() const { return m_usInterfaceId; }

    void SetQueryOnly(bool query) { m_bQueryOnly = query; }
    bool IsQueryOnly() const { return m_bQueryOnly; }

    // The port's old users as they were before the last run switched them
    // off; once.
    virtual void PutBack() {}

    long GetDeviceFit() const { return m_lDeviceFit; }
    // The network port of the last network-port device visited; -1 before.
    long GetNetPortNumber() const { return m_lNetPort; }

protected:
    void SetDeviceFit(long fit) { m_lDeviceFit = fit; }
    void SetNetPortNumber(long port) { m_lNetPort = port; }

private:
    unsigned char m_ucPort = 0;
    CCF::ConfigSetProxyPtrT m_proxy;
    CCF::ITF::DeviceProxyPtrT m_device;
    DevicesModelC::DMC_DeviceMgntConfig m_kind = DevicesModelC::DMC_GENERAL_2;
    uint16_t m_usInterfaceId = 0;
    bool m_bQueryOnly = false;
    long m_lDeviceFit = FIT_SUITS;
    long m_lNetPort = -1;
};

} // namespace ABL
