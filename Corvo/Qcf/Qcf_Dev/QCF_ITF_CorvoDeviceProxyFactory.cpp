/*
 * Extends the common device proxy factory with this receiver's own proxy classes, its network port
 * proxies and a table of built-in devices. Creation and default filling both try the base class
 * first and add only what it doesn't cover. To restore defaults, a table row becomes a header,
 * generateProxy makes the proxy from it, applySettings fills in its serial data and the result is
 * inserted into the collection.
 */
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyFactory.h"

#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"

namespace QCF::ITF {

namespace {

constexpr unsigned char ARVENA_SPRUCE_CLASS = 5;
// Zero can't mean "no kind", since the Lasko rows use kind 0.
constexpr unsigned short NO_KIND = 0xFFFF;

// One built-in device of the receiver with the settings that differ from a
// serial device's defaults.
struct BuiltInDeviceT {
    const char16_t* name;
    unsigned char proxyClass;
    unsigned short kind; // hidden-point kind, NO_KIND for other devices
    unsigned long baudRate;
    bool parityEnabled;
    unsigned char dataBits;
    unsigned char deviceBridge;
};

// Only rows of the hidden-point class may have a kind other than NO_KIND, because applySettings
// casts the device data by that field.
const BuiltInDeviceT BUILT_IN_DEVICES[] = {
    {u"Criterion compat", HiddenPointProxyC::PROXY_CLASS, 4, 4800, false, 8, 0},
    {u"Criterion 400", HiddenPointProxyC::PROXY_CLASS, 3, 4800, false, 8, 0},
    {u"Lasko / Lasko4", HiddenPointProxyC::PROXY_CLASS, 0, 9600, true, 7, 0},
    {u"Lasko5", HiddenPointProxyC::PROXY_CLASS, 0, 9600, true, 7, 1},
    {u"Laser Ace 300", HiddenPointProxyC::PROXY_CLASS, 2, 9600, false, 8, 0},
    {u"Locator / Vector", HiddenPointProxyC::PROXY_CLASS, 1, 1200, false, 8, 0},
    {u"Meteo Met3", Met3ProxyC::PROXY_CLASS, NO_KIND, 9600, false, 8, 0},
    {u"Meteo Met3A", Met3ProxyC::PROXY_CLASS, NO_KIND, 9600, false, 8, 0},
    {u"Tilt MD900-T", TiltMD900TProxyC::PROXY_CLASS, NO_KIND, 9600, false, 8, 0},
    {u"Tilt D2K-PL", TiltDMCSXProxyC::PROXY_CLASS, NO_KIND, 9600, false, 8, 0},
    {u"Arvena Sequoia", ARVENA_SPRUCE_CLASS, NO_KIND, 19200, false, 8, 0},
};

// The casts are unchecked: each row's proxy class must have data derived from RS232DevDataC. The
// caller holds the proxy's mutex.
void applySettings(const BuiltInDeviceT& device, CCF::ITF::DeviceDataC& data)
{
    auto& serial = static_cast<CCF::ITF::RS232DevDataC&>(data);
    serial.setBaudRate(device.baudRate);
    serial.setOptParityEnabled(device.parityEnabled);
    serial.setOptDataBits(device.dataBits);
    serial.setDeviceBridge(device.deviceBridge);
    if (device.kind != NO_KIND) {
        static_cast<HiddenPointDevDataC&>(data).setType(device.kind);
    }
}

} // namespace

// generateProxy refuses whatever is not accepted here, so a new proxy class needs a case in both
// switches.
bool CorvoDeviceProxyFactoryC::verifyDeviceType(unsigned short type)
{
    switch (type) {
    case ARVENA_SPRUCE_CLASS:
    case HiddenPointProxyC::PROXY_CLASS:
    case Met3ProxyC::PROXY_CLASS:
    case TiltMD900TProxyC::PROXY_CLASS:
    case TiltDMCSXProxyC::PROXY_CLASS: return true;
    default: return DeviceProxyFactoryC::verifyDeviceType(type);
    }
}

long CorvoDeviceProxyFactoryC::generateProxy(const CDT::FIL::DeviceHeaderT& header,
                                             BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC>& proxy)
{
    if (!verifyDeviceType(header.proxyClass)) {
        return CPI::RC_NA;
    }
    // The base class goes first; the switch below is reached only for accepted classes it didn't
    // create.
    if (DeviceProxyFactoryC::generateProxy(header, proxy) == CPI::RC_OK) {
        return CPI::RC_OK;
    }
    CCF::ITF::DeviceProxyCollectionC* collection = getCollection();
    CCF::ITF::DeviceProxyC* made = nullptr;
    switch (header.proxyClass) {
    case ARVENA_SPRUCE_CLASS: made = new CCF::ITF::ArvenaSpruceProxyC(collection); break;
    case HiddenPointProxyC::PROXY_CLASS: made = new HiddenPointProxyC(collection); break;
    case Met3ProxyC::PROXY_CLASS: made = new Met3ProxyC(collection); break;
    case TiltMD900TProxyC::PROXY_CLASS: made = new TiltMD900TProxyC(collection); break;
    case TiltDMCSXProxyC::PROXY_CLASS: made = new TiltDMCSXProxyC(collection); break;
    default: return CPI::RC_NA;
    }
    // The smart pointer takes the object before the headers are set, so it is already owned during
    // those calls.
    proxy = made;
    setProtectedDeviceHeader(made, header);
    setOpenDeviceHeader(made, header);
    return CPI::RC_OK;
}

long CorvoDeviceProxyFactoryC::generateSpecialProxy(short kind, unsigned long number,
                                                    BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC>& proxy)
{
    // Only the numbers 1 to 3 have a port proxy; for anything else proxy is left untouched.
    if (kind != NET_PORT_PROXY || number < 1 || number > 3) {
        return CPI::RC_NA;
    }
    proxy = new CCF::ITF::NetPortDeviceProxyC(getCollection(), static_cast<unsigned char>(number));
    return CPI::RC_OK;
}

// A null name adds all defaults, a given name restores just that device. For a single name,
// success in the base class ends the search; for all, its result is ignored and the table is
// always gone through.
long CorvoDeviceProxyFactoryC::addDefaultProxiesToList(const char16_t* name)
{
    if (DeviceProxyFactoryC::addDefaultProxiesToList(name) == CPI::RC_OK && name != nullptr) {
        return CPI::RC_OK;
    }
    for (const BuiltInDeviceT& device : BUILT_IN_DEVICES) {
        // Compares at most RECORD_NAME_LENGTH - 1 characters, so a longer name is matched by its
        // beginning.
        if (name != nullptr && CDT::FIL::compareNames(device.name, name, CDT::FIL::RECORD_NAME_LENGTH - 1) != 0) {
            continue;
        }
        CDT::FIL::DeviceHeaderT header;
        CCF::ITF::setHeaderName(header.name, device.name);
        header.proxyClass = device.proxyClass;
        header.generator = 1;
        BSS::UTI::SmartPtrC<CCF::ITF::DeviceProxyC> proxy;
        if (generateProxy(header, proxy) != CPI::RC_OK) {
            // A single restore reports the failure, while filling in all defaults skips the device
            // and goes on.
            if (name != nullptr) {
                return CPI::RC_NOTOK;
            }
            continue;
        }
        // generateProxy has put the same header in both places. The protected one is set back to
        // blank, so that only the open header carries the name and class into the insertion.
        setProtectedDeviceHeader(proxy.get(), CDT::FIL::DeviceHeaderT{});
        {
            // Held only while the data is changed and released before the proxy is inserted.
            BSS::TSK::GuardC guard(getMutex(proxy.get()));
            applySettings(device, *__getDeviceData(proxy.get()));
        }
        const long inserted = insertIntoCollection(proxy);
        if (name != nullptr) {
            // Restoring one device's defaults must not report success when
            // they were not stored.
            return inserted;
        }
    }
    // With a null name the result is success even if single devices were skipped or not inserted;
    // with a name, getting here means that no row matched.
    return name == nullptr ? CPI::RC_OK : CPI::RC_NA;
}

} // namespace QCF::ITF
