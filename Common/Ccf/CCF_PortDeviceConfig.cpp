/*
 * Keeps two lists, serial port settings indexed by port number and device headers matched by name,
 * and brings the running system in line with them. The editing calls work on the lists;
 * activateInSystem carries them to the interface controller and the device proxy collection. A
 * device is looked up by the name the collection has stored, so a pending rename does not lead to
 * a second entry. The lists can outgrow the record, which is tested when the item is checked or
 * written.
 */
#include "Ccf/CCF_PortDeviceConfig.h"

#include "Ccf/CCF_CommonConfigImpl.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/CCF_RecordArchive.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"

#include <cstring>
#include <ctime>

namespace CCF {

// With ten entries of each kind this is 3 + 60 + 370 = 433 bytes, within the 556 of ROOM.
static_assert(3 + PortDeviceConfigC::MAX_ENTRIES * PortDeviceConfigC::PORT_RECORD_SIZE +
                      PortDeviceConfigC::MAX_ENTRIES * PortDeviceConfigC::DEVICE_RECORD_SIZE <=
                  PortDeviceConfigC::ROOM,
              "the room holds a full record");
// A name unit takes two bytes, so 17 units make 34; the port and the proxy class add the other
// three.
static_assert(PortDeviceConfigC::DEVICE_RECORD_SIZE == 2 * CDT::FIL::RECORD_NAME_LENGTH + 3, "device record");

template class CommonConfigC<USR::CommonUserConfigSetC, PortDeviceConfigC>;

namespace {
bool isPortInRange(short port)
{
    return port >= 0 && port <= PortDeviceConfigC::MAX_PORT;
}

bool sameName(const char16_t* a, const char16_t* b)
{
    return BSS_UTI_wcscmp(a, b) == 0;
}

// The device's name for the log: UTF-8, at most 17 bytes.
struct LogNameT {
    explicit LogNameT(const char16_t* name)
    {
        BSS_UTI_WCharToUtf8(name, BSS_UTI_wcslen(name), sizeof text, text);
        text[sizeof text - 1] = '\0';
    }
    char text[CDT::FIL::RECORD_NAME_LENGTH + 1] = {};
};
} // namespace

PortDeviceConfigC::PortDeviceConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oPortDeviceConfig) {}

void PortDeviceConfigC::setDefault()
{
    m_portSettings.clear();
    m_devices.clear();
}

// The port settings, then the devices: their names, ports and proxy classes.
void PortDeviceConfigC::fields(RecordArchiveC& archive)
{
    boundedList<MAX_ENTRIES>(archive, m_portSettings);
    // The header's generator is not stored, so a header that was read back carries none from the
    // record.
    boundedList<MAX_ENTRIES>(archive, m_devices, [](RecordArchiveC& a, CDT::FIL::DeviceHeaderT& header) {
        a.text(header.name);
        a.field(header.port);
        a.field(header.proxyClass);
    });
}

long PortDeviceConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (!fitsRecord()) {
        return CPI::RC_IVPARAM;
    }
    return writeRecord(*this, 0, 2, ROOM, length, buffer);
}

// Appends what it reads; the room required holds the longest record the
// counts allow.
long PortDeviceConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // The length is tested first because the next check reads the buffer directly.
    if (length < ROOM) {
        return CPI::RC_IVPARAM;
    }
    // The same pair that serialize2Buffer hands to writeRecord.
    if (buffer[0] != 0 || buffer[1] != 2) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

long PortDeviceConfigC::getPortSettings(short port, ITF::RS232PortSettingsT& settings) const
{
    if (!isPortInRange(port)) {
        return CPI::RC_IVPARAM;
    }
    // The port number is the index: with entries for ports 0 to 2, port 5 answers default settings
    // and the list stays as it is.
    settings = static_cast<size_t>(port) < m_portSettings.size() ? m_portSettings[port] : ITF::RS232PortSettingsT();
    return CPI::RC_OK;
}

long PortDeviceConfigC::setPortSettings(short port, const ITF::RS232PortSettingsT& settings)
{
    if (!isPortInRange(port)) {
        return CPI::RC_IVPARAM;
    }
    // Setting port 4 in an empty list makes five entries, 0 to 3 with defaults. Port 10 is
    // accepted too, but its eleven entries no longer fit the record.
    if (m_portSettings.size() < static_cast<size_t>(port) + 1) {
        m_portSettings.resize(static_cast<size_t>(port) + 1);
    }
    m_portSettings[port] = settings;
    return CPI::RC_OK;
}

long PortDeviceConfigC::checkDataConsistency(USR::CommonUserConfigSetC*)
{
    return fitsRecord() ? CPI::RC_OK : CPI::RC_NOTOK;
}

// Looks the controller up anew on each call; the result can be null, and the callers here test for
// it.
ITF::CommonInterfControllerC* PortDeviceConfigC::interfController()
{
    return getInterfaceController("poConfigurator", "poInterfController");
}

// Without a controller or a device list the device counts as inactive.
bool PortDeviceConfigC::isActiveInSystem(const CDT::FIL::DeviceHeaderT& header)
{
    ITF::CommonInterfControllerC* interfaces = interfController();
    CDT::FIL::DeviceListC* list =
        interfaces != nullptr ? interfaces->getDeviceProxyCollection()->getDeviceList() : nullptr;
    // Required by the call; the position it may return is not used.
    unsigned char index = 0;
    return list != nullptr && list->isActiveDevice(header, index);
}

PortDeviceConfigC::DeviceProxyPtrT PortDeviceConfigC::proxyForHeader(const CDT::FIL::DeviceHeaderT& header)
{
    DeviceProxyPtrT proxy;
    ITF::CommonInterfControllerC* interfaces = interfController();
    ITF::DeviceProxyFactoryC* factory =
        interfaces != nullptr ? interfaces->getDeviceProxyCollection()->getProxyFactory() : nullptr;
    // A failure yields a fresh empty pointer, whatever generateProxy left in proxy.
    if (factory == nullptr || factory->generateProxy(header, proxy) != CPI::RC_OK) {
        return DeviceProxyPtrT();
    }
    return proxy;
}

// Clears the port of other devices first, then moves the device's own entry or adds one. With A on
// port 1 and B on port 2, putting A on port 2 erases B and changes A's port to 2.
long PortDeviceConfigC::setDeviceActiveOnPort(const DeviceProxyPtrT& device, short port)
{
    if (!isPortInRange(port) || !device) {
        return CPI::RC_IVPARAM;
    }
    const CDT::FIL::DeviceHeaderT stored = storedHeaderOf(device);
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        if (it->port != port) {
            ++it;
        } else if (sameName(it->name, stored.name)) {
            return CPI::RC_OK;
        } else {
            // Erasing invalidates the iterator, so the walk goes on from the one that erase
            // returns.
            it = m_devices.erase(it);
        }
    }
    for (CDT::FIL::DeviceHeaderT& header : m_devices) {
        if (sameName(header.name, stored.name)) {
            header.port = port;
            return CPI::RC_OK;
        }
    }
    // No limit is applied here; an eleventh device is refused later by checkDataConsistency or
    // serialize2Buffer.
    CDT::FIL::DeviceHeaderT header = stored;
    header.port = port;
    m_devices.push_back(header);
    return CPI::RC_OK;
}

long PortDeviceConfigC::setDeviceInactive(const DeviceProxyPtrT& device)
{
    if (!device) {
        return CPI::RC_NOTOK;
    }
    const CDT::FIL::DeviceHeaderT stored = storedHeaderOf(device);
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if (sameName(it->name, stored.name)) {
            m_devices.erase(it);
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NOTOK;
}

PortDeviceConfigC::DeviceProxyPtrT PortDeviceConfigC::getDeviceOnPort(short port)
{
    // -1 means no port, so an entry that carries it must not be found as a device on a port.
    if (port == -1) {
        return DeviceProxyPtrT();
    }
    for (const CDT::FIL::DeviceHeaderT& header : m_devices) {
        if (header.port == port) {
            return proxyForHeader(header);
        }
    }
    return DeviceProxyPtrT();
}

short PortDeviceConfigC::getPortToDevice(const DeviceProxyPtrT& device) const
{
    return device ? portOfName(storedHeaderOf(device).name) : short{-1};
}

short PortDeviceConfigC::portOfName(const char16_t* name) const
{
    for (const CDT::FIL::DeviceHeaderT& header : m_devices) {
        if (sameName(header.name, name)) {
            return header.port;
        }
    }
    return -1;
}

// The name starts as the proxy's open one and is replaced when the collection holds the same
// device. It stays when there is no controller or no match.
CDT::FIL::DeviceHeaderT PortDeviceConfigC::storedHeaderOf(const DeviceProxyPtrT& device)
{
    CDT::FIL::DeviceHeaderT header;
    device->getName(header.name);
    // While a rename is pending the open name is not the stored one: the
    // stored device gives its own (a fresh proxy's names are equal).
    if (!device->isNewDevice()) {
        if (ITF::CommonInterfControllerC* interfaces = interfController()) {
            ITF::DeviceProxyIteratorC devices(interfaces->getDeviceProxyCollection());
            for (DeviceProxyPtrT stored = devices.first(); stored; stored = devices.next()) {
                if (stored->isSameDevice(*device)) {
                    stored->getName(header.name);
                    break;
                }
            }
        }
    }
    // Port, class and generator come from the given proxy, not from the stored one;
    // setDeviceActiveOnPort then overwrites the port.
    header.port = device->getPortNum();
    header.proxyClass = static_cast<uint8_t>(device->getDeviceProxyClass());
    header.generator = device->getGenerator();
    return header;
}

// Detaching runs to its end before attaching begins, so that two devices can trade ports: with A
// on 1 and B on 2, both are taken off before A goes to 2 and B to 1.
long PortDeviceConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    ITF::CommonInterfControllerC* interfaces = interfController();
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    ITF::DeviceProxyCollectionC* collection = interfaces->getDeviceProxyCollection();
    BSS::DBG::DbgLogFileC log("portcfg");
    // Taken once, so the log lines of one activation share a time stamp.
    const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
    long result = CPI::RC_OK;
    // Remembers the first failure without ending the loops.
    const auto keep = [&result](long rc) {
        if (result == CPI::RC_OK && rc != CPI::RC_OK) {
            result = rc;
        }
    };

    // A port that takes no settings (the restricted and the reserved port)
    // keeps its own; the list holds entries for it as soon as a later port
    // has settings, so that does not refuse the item.
    for (size_t port = 0; port < m_portSettings.size(); ++port) {
        const long rc = interfaces->setRS232PortSettings(static_cast<unsigned char>(port), m_portSettings[port]);
        if (rc != CPI::RC_OK) {
            log.logPrintf("(%lx) port %d keeps its settings (rc 0x%lx)\n", now, static_cast<int>(port), rc);
        }
    }

    ITF::DeviceProxyIteratorC devices(collection);
    for (DeviceProxyPtrT proxy = devices.first(); proxy; proxy = devices.next()) {
        if (!proxy->isActive()) {
            continue;
        }
        // A proxy fresh from the walk has equal open and stored names.
        char16_t name[CDT::FIL::RECORD_NAME_LENGTH];
        proxy->getName(name);
        const short current = proxy->getPortNum();
        const short wanted = portOfName(name);
        // The test for -1 keeps a device that is missing from the item from counting as in place
        // when its own port is -1 as well.
        if (wanted != -1 && wanted == current) {
            continue;
        }
        // An empty proxy pointer frees the port. The proxy and the collection are told only if
        // that succeeds, so a refused detach leaves the device active.
        const long rc = interfaces->setRS232PortDevice(static_cast<unsigned char>(current), DeviceProxyPtrT());
        if (rc == CPI::RC_OK) {
            proxy->detached();
            (void)collection->setInactive(proxy); // a proxy of the collection, which has its list
        }
        keep(rc);
        log.logPrintf("(%lx) detach device %s from port %d (rc 0x%lx)\n", now,
                      LogNameT(name).text, current, rc);
    }

    for (const CDT::FIL::DeviceHeaderT& header : m_devices) {
        // A device moved to another port was set inactive by the loop above and therefore gets
        // past this test; one that stayed in place is skipped.
        if (isActiveInSystem(header)) {
            continue;
        }
        // A header for which no proxy can be made is passed over without affecting the result.
        DeviceProxyPtrT proxy = proxyForHeader(header);
        if (!proxy) {
            continue;
        }
        // The port is set before change, so the collection receives the proxy with its new port.
        proxy->setPortNum(header.port);
        long rc = collection->change(proxy);
        if (rc == CPI::RC_OK) {
            // Tried only after the collection took the change; the device becomes active only when
            // both steps succeed.
            rc = interfaces->setRS232PortDevice(static_cast<unsigned char>(header.port), proxy);
            if (rc == CPI::RC_OK) {
                (void)collection->setActive(proxy); // changed in the collection just now
                proxy->attached(static_cast<unsigned char>(header.port));
            }
        }
        keep(rc);
        log.logPrintf("(%lx) attach device %s to port %d (rc 0x%lx)\n", now, LogNameT(header.name).text,
                      header.port, rc);
    }
    return result;
}

} // namespace CCF
