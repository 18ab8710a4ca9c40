/*
 * Builds the pages of the device port list and sends them in the encoding fixed at construction.
 * handleRequest stores the parameters of a new listing and hands over to one of three list
 * functions, which fill m_page and finish in sendPage. Serial and network listings fit on one
 * page, whereas the listing of all devices keeps its place in m_devices between requests.
 * m_restart stays set until a listing with a valid list kind has run; until then, requests for a
 * next or repeated page are refused.
 */
#include "Owi/OWI_MsgDevicePortManager.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <cstring>

namespace OWI {

namespace {

constexpr unsigned char FIRST_SERIAL_PORT = 1;
constexpr unsigned char LAST_SERIAL_PORT = 4;
constexpr unsigned char ALL_SERIAL_PORTS = 5;
constexpr unsigned char ALL_DEVICES = 6;
constexpr unsigned char FIRST_NETWORK_LISTING = 7;
constexpr unsigned char LAST_NETWORK_LISTING = 9;
// Network ports 1..3 are port numbers 6..8.
constexpr unsigned char FIRST_NETWORK_PORT = 6;
constexpr unsigned char NETWORK_DEVICE_KIND = 14;

enum : unsigned char {
    USE_HIDDEN_POINT = 100,
    USE_REAL_TIME_SINGLE = 101,
    USE_REAL_TIME_SHARED = 102,
    USE_NMEA = 103,
    USE_NONE = 106,
    USE_ASCII_INPUT = 107,
    USE_METEO = 108,
    USE_TILT = 109,
    USE_INSTRUMENT = 110,
};

// Used in both directions: from a requested usage code to the bits it selects, and from the bits
// found on a port back to a usage code.
struct UsageMaskT {
    unsigned char code;
    unsigned long mask;
};
// The configuration's port-use bits that each usage code selects.
constexpr UsageMaskT USAGE_MASKS[] = {
    {USE_HIDDEN_POINT, 0x1},      {USE_REAL_TIME_SINGLE, 0x30}, {USE_REAL_TIME_SHARED, 0x30}, {USE_NMEA, 0x8},
    {USE_NONE, 0x0},              {USE_ASCII_INPUT, 0x40},      {USE_METEO, 0x2},             {USE_TILT, 0x4},
    {USE_INSTRUMENT, 0x100},      {111, 0x0},                   {112, 0x800},
    {MsgDevicePortManagerC::ALL_USES, 0x97F},
};

// The uses a port's bits stand for, in the order they are tried after the
// real-time links.
constexpr UsageMaskT PORT_USES[] = {
    {USE_NMEA, 0x8}, {USE_HIDDEN_POINT, 0x1}, {USE_ASCII_INPUT, 0x40},
    {USE_METEO, 0x2}, {USE_TILT, 0x4},        {USE_INSTRUMENT, 0x100},
};
// Together these are the 0x30 that codes 101 and 102 both select. They are kept apart here because
// input and output links are read from different configuration items.
constexpr unsigned long REAL_TIME_INPUT = 0x10;
constexpr unsigned long REAL_TIME_OUTPUT = 0x20;

unsigned long usageMask(unsigned char code)
{
    for (const UsageMaskT& usage : USAGE_MASKS) {
        if (usage.code == code) {
            return usage.mask;
        }
    }
    // An unknown code selects no bits, so portUsage finds USE_NONE on each port and isFilteredOut
    // then drops the port.
    return 0;
}

// 101 when the real-time item has one link only or its first link is on
// the port, else 102.
template <class Item>
unsigned char realTimeUsage(unsigned char port)
{
    Item item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return USE_REAL_TIME_SHARED;
    }
    // With links on ports 2 and 3, in that order, port 2 gives 101 and port 3 gives 102. A lone
    // link gives 101 whatever its port, and an empty list gives 102.
    const bool single = item.m_vecItems.size() == 1 ||
                        (!item.m_vecItems.empty() && item.m_vecItems.front().getPort() == port);
    return single ? USE_REAL_TIME_SINGLE : USE_REAL_TIME_SHARED;
}

CCF::PortDeviceConfigC readPortDevices()
{
    CCF::PortDeviceConfigC item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
    }
    return item;
}

} // namespace

MsgDevicePortManagerC::MsgDevicePortManagerC(SubControllerC& subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    // Without a configurator or interface controller m_devices stays empty, which listAllDevices
    // reports as not available. The iterator is taken once and lives as long as this object,
    // because paging depends on its position.
    if (QCF::CorvoConfiguratorC* configurator = subController.getContainer().getConfigurator()) {
        if (CCF::ITF::CommonInterfControllerC* interfaces = configurator->getCommonInterfaceController()) {
            m_devices.emplace(interfaces->getDeviceProxyCollection());
        }
    }
}

unsigned char MsgDevicePortManagerC::handleRequest(unsigned char usageCode, unsigned char listKind,
                                                   unsigned char requestType)
{
    switch (requestType) {
    // Stopping sends nothing and leaves the stored listing as it is.
    case STOP: return RESULT_DONE;
    case NEW_LISTING:
        m_listKind = listKind;
        m_usageCode = usageCode;
        // Set before the list kind is checked, so after a new listing with an invalid kind a
        // request for the next page is refused instead of continuing the earlier listing.
        m_restart = true;
        m_usageMask = usageMask(usageCode);
        break;
    default:
        if (m_restart) {
            return RESULT_OUT_OF_RANGE;
        }
        if (requestType == NEXT_PAGE && m_page.lastPage == 1) {
            return RESULT_OUT_OF_RANGE;
        }
        if (requestType == REPEAT_PAGE) {
            // Sends m_page again as it was, without reading the configuration or moving the
            // iterator.
            return sendPage();
        }
        break;
    }
    unsigned char result = RESULT_OUT_OF_RANGE;
    if (m_listKind >= FIRST_SERIAL_PORT && m_listKind <= LAST_SERIAL_PORT) {
        // A single port is a range whose two ends are equal.
        result = listSerialPorts(m_listKind, m_listKind);
    } else if (m_listKind == ALL_SERIAL_PORTS) {
        result = listSerialPorts(FIRST_SERIAL_PORT, LAST_SERIAL_PORT);
    } else if (m_listKind == ALL_DEVICES) {
        result = listAllDevices();
    } else if (m_listKind >= FIRST_NETWORK_LISTING && m_listKind <= LAST_NETWORK_LISTING) {
        // List kinds 7, 8 and 9 become ports 6, 7 and 8.
        result = listNetworkPort(static_cast<unsigned char>(FIRST_NETWORK_PORT + m_listKind - FIRST_NETWORK_LISTING));
    } else {
        return result; // not a list kind: the next request must start a listing again
    }
    // Cleared only after the list function has run, because listAllDevices reads it to choose
    // between the first and the next device.
    m_restart = false;
    return result;
}

// The requested code narrows the bits before they are ranked. A port with bits 0x9 counts as NMEA
// (103) when all uses are asked for, but as hidden point (100) when code 100 is, since only 0x1 is
// left. The configurator is used unchecked here, so callers must have tested it first.
unsigned char MsgDevicePortManagerC::portUsage(unsigned char port) const
{
    QCF::CorvoConfiguratorC* configurator = m_subController.getContainer().getConfigurator();
    const unsigned long bits = configurator->IsPortUsed(port) & m_usageMask;
    // Input comes first: a port with both real-time bits is judged by the input links alone.
    if (bits & REAL_TIME_INPUT) {
        return realTimeUsage<QCF::RtmeInConfigC>(port);
    }
    if (bits & REAL_TIME_OUTPUT) {
        return realTimeUsage<QCF::RtmeOutConfigC>(port);
    }
    for (const UsageMaskT& use : PORT_USES) {
        if (bits & use.mask) {
            return use.code;
        }
    }
    return USE_NONE;
}

// Codes 101 and 102 select the same bits, so the mask cannot tell them apart and the two last
// conditions do. An unused port is kept only when unused ports or all uses were requested.
bool MsgDevicePortManagerC::isFilteredOut(unsigned char usage) const
{
    return (usage == USE_NONE && m_usageCode != USE_NONE && m_usageCode != ALL_USES) ||
           (usage == USE_REAL_TIME_SINGLE && m_usageCode == USE_REAL_TIME_SHARED) ||
           (usage == USE_REAL_TIME_SHARED && m_usageCode == USE_REAL_TIME_SINGLE);
}

unsigned char MsgDevicePortManagerC::listSerialPorts(unsigned char first, unsigned char last)
{
    if (m_subController.getContainer().getConfigurator() == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CCF::PortDeviceConfigC ports = readPortDevices();
    m_page = DevicePortListRecT{};
    m_page.usage = m_usageCode;
    m_page.lastPage = 1;
    for (unsigned char port = first; port <= last; ++port) {
        const unsigned char usage = portUsage(port);
        if (isFilteredOut(usage)) {
            continue;
        }
        // Overwritten by each listed port, so a one-port listing reports the use actually found.
        // If no port is listed, the requested code set above remains.
        m_page.usage = usage;
        DevicePortListRecT::EntryT& entry = m_page.entry[m_page.count++];
        entry.port = port;
        // Stays in place when nothing is attached: the port is still listed, with kind 16.
        entry.deviceKind = NO_DEVICE_KIND;
        if (CCF::PortDeviceConfigC::DeviceProxyPtrT device = ports.getDeviceOnPort(port)) {
            (void)device->refresh(); // the list shows its name and kind, which it holds either way
            entry.deviceKind = deviceKind(device->getDeviceType(), DeviceReplyT::PORT_LIST);
            deviceReplyName(*device, m_binary, entry.deviceName);
        }
    }
    // Several ports may differ in use, so the last port's use must not stand for the whole page.
    if (m_usageCode == ALL_USES && m_page.count > 1) {
        m_page.usage = ALL_USES;
    }
    return sendPage();
}

unsigned char MsgDevicePortManagerC::listAllDevices()
{
    if (m_subController.getContainer().getConfigurator() == nullptr || !m_devices) {
        return RESULT_NOT_AVAILABLE;
    }
    readPortDevices();
    m_page = DevicePortListRecT{};
    m_page.usage = m_usageCode;
    // A new listing rewinds the iterator; a further page moves on from the device that filled the
    // previous one.
    CCF::ITF::DeviceProxyPtrT device = m_restart ? m_devices->first() : m_devices->next();
    while (device) {
        if (isDeviceTypeInClass(device->getDeviceType(), m_usageCode)) {
            (void)device->refresh(); // the list shows its name, kind and port, which it holds either way
            DevicePortListRecT::EntryT& entry = m_page.entry[m_page.count++];
            const short port = device->getPortNum();
            // An inactive device, or one with a negative port number, is reported on port 0.
            entry.port = device->isActive() && port >= 0 ? static_cast<unsigned char>(port) : 0;
            entry.deviceKind = deviceKind(device->getDeviceType(), DeviceReplyT::PORT_LIST);
            deviceReplyName(*device, m_binary, entry.deviceName);
            if (m_page.count == DevicePortListRecT::MAX_ENTRIES) {
                break; // the next page goes on after this device
            }
        }
        device = m_devices->next();
    }
    // A device is still held only when the page filled up. If exactly 25 devices match, the first
    // page is therefore not marked as last, and the next request gets an empty page that is.
    m_page.lastPage = device ? 0 : 1;
    return sendPage();
}

unsigned char MsgDevicePortManagerC::listNetworkPort(unsigned char port)
{
    QCF::CorvoConfiguratorC* configurator = m_subController.getContainer().getConfigurator();
    if (configurator == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    QCF::ITF::CorvoInterfControllerC* interfaces = configurator->getCorvoInterfController();
    // Without the extra ports the request is refused, unlike a filtered port below, which is
    // answered with an empty page.
    if (interfaces == nullptr || !interfaces->hasExtraPorts()) {
        return RESULT_OUT_OF_RANGE;
    }
    const unsigned char usage = portUsage(port);
    m_page = DevicePortListRecT{};
    m_page.lastPage = 1;
    if (isFilteredOut(usage)) {
        m_page.usage = m_usageCode;
    } else {
        m_page.usage = usage;
        m_page.count = 1;
        DevicePortListRecT::EntryT& entry = m_page.entry[0];
        entry.port = port;
        // The port's own name stands in for a device name, with the same marks that
        // deviceReplyName puts before built-in devices.
        std::strcpy(entry.deviceName, m_binary ? "*Ethernet" : "|Ethernet");
        entry.deviceKind = NETWORK_DEVICE_KIND;
    }
    return sendPage();
}

unsigned char MsgDevicePortManagerC::sendPage()
{
    return answerResult(m_binary, m_binary ? m_subController.getQX2Encoder().writeDevicePortList(m_page)
                                           : m_subController.getTextEncoder().encodeDPM(m_page));
}

} // namespace OWI
