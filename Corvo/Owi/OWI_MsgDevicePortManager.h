#pragma once
// The device port list of one port and encoding: which device sits on
// which port, or which devices of the device list fit a use, in pages of
// at most 25 entries. It keeps its place in the device list and its last
// page between requests, so that a remote controller can page through the
// list and ask for a page again.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Owi/OWI_MessageRecords.h"

#include <memory>
#include <optional>

namespace OWI {

class SubControllerC;

class MsgDevicePortManagerC {
public:
    enum RequestTypeT : unsigned char { NEW_LISTING = 0, NEXT_PAGE = 1, REPEAT_PAGE = 2, STOP = 3 };
    // Usage code of every use.
    static constexpr unsigned char ALL_USES = 200;

    MsgDevicePortManagerC(SubControllerC& subController, bool binary);
    virtual ~MsgDevicePortManagerC() = default;
    MsgDevicePortManagerC(const MsgDevicePortManagerC&) = delete;
    MsgDevicePortManagerC& operator=(const MsgDevicePortManagerC&) = delete;

    // List kinds: 1..4 serial port 1..4, 5 serial ports 1..4, 6 all devices
    // of the device list, 7..9 network port 1..3. Result of OWI::ResultT.
    unsigned char handleRequest(unsigned char usageCode, unsigned char listKind, unsigned char requestType);

private:
    unsigned char listSerialPorts(unsigned char first, unsigned char last);
    unsigned char listAllDevices();
    unsigned char listNetworkPort(unsigned char port);
    // The use of a port as a usage code, from what the configuration puts on
    // it (only the uses the requested code selects).
    unsigned char portUsage(unsigned char port) const;
    // A port of this use is left out of a listing for the requested code.
    bool isFilteredOut(unsigned char usage) const;
    // Sends the page in the port's encoding; the result of the listing.
    unsigned char sendPage();

    SubControllerC& m_subController;
    bool m_binary;
    bool m_restart = true;
    unsigned char m_usageCode = 0;
    unsigned char m_listKind = 0;
    unsigned long m_usageMask = 0;
    std::optional<CCF::ITF::DeviceProxyIteratorC> m_devices;
    DevicePortListRecT m_page;
};

} // namespace OWI
