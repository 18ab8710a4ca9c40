/*
 * Keeps a serial device's settings in a stored data object and passes them to the controller on
 * its port. Setters go through pushThenStore, while getters such as getBaudRate read only the
 * stored value. When a controller appears, notifyControllerCreated replays the stored settings and
 * puts a bridge on the port or takes it off. The bridge is a second proxy, built by the
 * collection's factory, handed to the interface controller and later found again by port number.
 * Methods here lock m_mutex and call others that lock it again, so it must allow re-entry by the
 * same thread.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

namespace CCF::ITF {

namespace {

// The one stored bridge value for which installBridgeDevice builds a bridge; with 2, say,
// setDeviceBridge stores the value but nothing is installed.
constexpr unsigned char BRIDGE_BLUETOOTH = 1;
constexpr unsigned char CONNECT_BLUE_CLASS = 3;
constexpr unsigned long BRIDGE_BAUD_RATE = 115200;

} // namespace

RS232ProxyC::RS232ProxyC(DeviceProxyCollectionC* collection) : DeviceProxyC(collection)
{
    setName(u"RS232");
}

// Double dispatch: the override picks the visit method for the concrete proxy. A subclass that did
// not override it would be visited as a plain serial device.
void RS232ProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitRS232(this);
}

// Subclasses override this with a data type derived from RS232DevDataC. Base code calls it
// virtually, so the serial settings and a subclass's extra settings live in one object.
RS232DevDataC* RS232ProxyC::getDeviceData(bool load)
{
    return dataOnDemand<RS232DevDataC>(load);
}

CDV::COM::DevControllerC* RS232ProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeRS232Controller, port);
}

CDV::COM::RS232ControllerC* RS232ProxyC::getRS232Controller()
{
    return getController<CDV::COM::RS232ControllerC>();
}

// Checks only the data object and the port, where port 0 counts and a negative number means none.
// The caller still has to test the controller for null.
bool RS232ProxyC::readyForPush()
{
    return getDeviceDataPtr() != nullptr && getPortNum() >= 0;
}

void RS232ProxyC::notifyControllerCreated()
{
    BSS::TSK::GuardC guard(m_mutex);
    CDV::COM::RS232ControllerC* controller = readyForPush() ? getRS232Controller() : nullptr;
    if (controller == nullptr) {
        return;
    }
    RS232DevDataC* data = getDeviceData(false);
    // A bridge proxy skips this step; otherwise it would try to manage a bridge on the very port
    // it serves.
    if (!isBridgeDevice()) {
        if (data->getDeviceBridge() != 0) {
            installBridgeDevice();
        } else {
            deinstallBridgeDevice();
        }
    }
    // The pushes follow the order in which the port takes its settings. An
    // attach answers nobody: a setting the controller refuses (RC_NA while
    // it has no port) stays stored and goes with its next change.
    (void)controller->setOptLocal(data->getOptLocal());
    (void)controller->setBaudRate(data->getBaudRate());
    (void)controller->setOptParityEnabled(data->getOptParityEnabled());
    (void)controller->setOptParityOdd(data->getOptParityOdd());
    (void)controller->setOptDataBits(data->getOptDataBits());
    (void)controller->setOptTwoStopBits(data->getOptTwoStopBits());
}

// Reads through a member pointer, so a getter only names the RS232DevDataC method it wants. The
// controller is not asked, even while the device is attached.
template <class ValueT>
long RS232ProxyC::getSetting(ValueT& value, ValueT (RS232DevDataC::*read)() const)
{
    BSS::TSK::GuardC guard(m_mutex);
    value = (getDeviceData(true)->*read)();
    return CPI::RC_OK;
}

// Each setter pairs the controller's method with the data object's method. Both pointers must name
// the same setting, since the compiler would also accept two different bool settings.
long RS232ProxyC::setOptLocal(bool local)
{
    return pushThenStore(local, &CDV::COM::RS232ControllerC::setOptLocal, &RS232DevDataC::setOptLocal);
}

long RS232ProxyC::setOptParityEnabled(bool enabled)
{
    return pushThenStore(enabled, &CDV::COM::RS232ControllerC::setOptParityEnabled,
                         &RS232DevDataC::setOptParityEnabled);
}

long RS232ProxyC::setOptParityOdd(bool odd)
{
    return pushThenStore(odd, &CDV::COM::RS232ControllerC::setOptParityOdd, &RS232DevDataC::setOptParityOdd);
}

long RS232ProxyC::setOptTwoStopBits(bool twoStopBits)
{
    return pushThenStore(twoStopBits, &CDV::COM::RS232ControllerC::setOptTwoStopBits,
                         &RS232DevDataC::setOptTwoStopBits);
}

long RS232ProxyC::setOptDataBits(unsigned char dataBits)
{
    return pushThenStore(dataBits, &CDV::COM::RS232ControllerC::setOptDataBits, &RS232DevDataC::setOptDataBits);
}

long RS232ProxyC::setBaudRate(unsigned long baudRate)
{
    return pushThenStore(baudRate, &CDV::COM::RS232ControllerC::setBaudRate, &RS232DevDataC::setBaudRate);
}

long RS232ProxyC::getOptLocal(bool& local)
{
    return getSetting(local, &RS232DevDataC::getOptLocal);
}

long RS232ProxyC::getOptParityEnabled(bool& enabled)
{
    return getSetting(enabled, &RS232DevDataC::getOptParityEnabled);
}

long RS232ProxyC::getOptParityOdd(bool& odd)
{
    return getSetting(odd, &RS232DevDataC::getOptParityOdd);
}

long RS232ProxyC::getOptTwoStopBits(bool& twoStopBits)
{
    return getSetting(twoStopBits, &RS232DevDataC::getOptTwoStopBits);
}

long RS232ProxyC::getOptDataBits(unsigned char& dataBits)
{
    return getSetting(dataBits, &RS232DevDataC::getOptDataBits);
}

long RS232ProxyC::getBaudRate(unsigned long& baudRate)
{
    return getSetting(baudRate, &RS232DevDataC::getBaudRate);
}

long RS232ProxyC::getDeviceBridge(unsigned char& bridge)
{
    return getSetting(bridge, &RS232DevDataC::getDeviceBridge);
}

void RS232ProxyC::getPortSettings(RS232PortSettingsT& settings)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Takes the existing pointer instead of calling getDeviceData, so a mere query does not ask
    // for a load.
    const RS232DevDataC* data = static_cast<RS232DevDataC*>(getDeviceDataPtr());
    settings = data ? data->getPortSettings() : RS232PortSettingsT{};
}

long RS232ProxyC::sendCommand(unsigned char* command, unsigned short length)
{
    return callController<CDV::COM::RS232ControllerC>(CPI::RC_NA, &CDV::COM::RS232ControllerC::sendCommand, command,
                                                      length);
}

CDV::COM::DevControllerC* RS232ProxyC::getBridgeController()
{
    const short port = getPortNum();
    CommonInterfControllerC* interfController = getInterfController();
    // The port is tested before the cast, because -1 as an unsigned char would become 255 and be
    // looked up as a real port number.
    if (port < 0 || interfController == nullptr) {
        return nullptr;
    }
    return interfController->findRS232BridgeDevice(static_cast<unsigned char>(port));
}

long RS232ProxyC::setDeviceBridge(unsigned char bridge)
{
    if (!mayHaveBridgeDevice()) {
        return CPI::RC_NA;
    }
    BSS::TSK::GuardC guard(m_mutex);
    // Stored even when no controller is present; notifyControllerCreated then acts on the value at
    // the next attach.
    getDeviceData(true)->setDeviceBridge(bridge);
    if (getDeviceController() != nullptr) {
        if (bridge == 0) {
            deinstallBridgeDevice();
        } else if (getBridgeController() == nullptr) {
            installBridgeDevice();
        }
    }
    return CPI::RC_OK;
}

long RS232ProxyC::setRemoteBridgeAddr(const char* address)
{
    if (!mayHaveBridgeDevice()) {
        return CPI::RC_NA;
    }
    BSS::TSK::GuardC guard(m_mutex);
    getDeviceData(true)->setRemoteBridgeAddr(address);
    // The cast gives null when there is no bridge and also when its controller is not a serial
    // one. The address is then only stored, and installBridgeDevice hands it over later.
    if (auto* bridge = dynamic_cast<CDV::COM::RS232ControllerC*>(getBridgeController())) {
        bridge->setAddress(getDeviceData(false)->getRemoteBridgeAddr());
    }
    return CPI::RC_OK;
}

long RS232ProxyC::getRemoteBridgeAddr(char* buffer, unsigned short size)
{
    // A size of 0 leaves no room even for the terminator.
    if (size == 0) {
        return CPI::RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_mutex);
    OS::copyText(buffer, size, getDeviceData(true)->getRemoteBridgeAddr());
    return CPI::RC_OK;
}

long RS232ProxyC::getRemoteBridgeDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices)
{
    if (!mayHaveBridgeDevice()) {
        return CPI::RC_NA;
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (auto* bridge = dynamic_cast<CDV::COM::RS232ControllerC*>(getBridgeController())) {
        return bridge->getRemoteDevices(devices);
    }
    // This install is temporary and works only if the stored bridge value is 1; otherwise the
    // second lookup finds nothing and the result is RC_NA. The bridge comes off again whether or
    // not the inquiry succeeded.
    installBridgeDevice();
    auto* bridge = dynamic_cast<CDV::COM::RS232ControllerC*>(getBridgeController());
    const long rc = bridge ? bridge->getRemoteDevices(devices) : CPI::RC_NA;
    deinstallBridgeDevice();
    return rc;
}

void RS232ProxyC::installBridgeDevice()
{
    BSS::TSK::GuardC guard(m_mutex);
    const short port = getPortNum();
    // A device on no port has no port to put a bridge on.
    if (getDeviceData(true)->getDeviceBridge() != BRIDGE_BLUETOOTH || port < 0) {
        return;
    }
    CommonInterfControllerC* interfController = getInterfController();
    if (interfController == nullptr) {
        return;
    }
    // The header tells the factory which proxy class to build.
    CDT::FIL::DeviceHeaderT header;
    setHeaderName(header.name, u"Connect Blue");
    header.proxyClass = CONNECT_BLUE_CLASS;
    BSS::UTI::SmartPtrC<DeviceProxyC> proxy;
    const long made = getCollection()->getProxyFactory()->generateProxy(header, proxy);
    // Only a proxy derived from RS232ProxyC can take the serial settings below. The return after
    // the panic keeps the code from going on with a null pointer.
    auto* bridgeProxy = made == CPI::RC_OK ? dynamic_cast<RS232ProxyC*>(proxy.get()) : nullptr;
    if (bridgeProxy == nullptr) {
        SYS_PANIC("!ptr.isNull()", 0, 0);
        return;
    }
    {
        // The values go straight into the bridge's data object, under the bridge's own mutex, and
        // not through its setters. They are in place before the port receives the proxy.
        BSS::TSK::GuardC bridgeGuard(bridgeProxy->m_mutex);
        RS232DevDataC* bridgeData = bridgeProxy->getDeviceData(false);
        bridgeData->setBaudRate(BRIDGE_BAUD_RATE);
        bridgeData->setOptLocal(false);
        // Both headers get this device's port, so the bridge and the device it serves share one
        // port number.
        bridgeProxy->m_storedHeader.port = port;
        bridgeProxy->m_openHeader.port = port;
    }
    const auto portNumber = static_cast<unsigned char>(port);
    // A bridge the port refuses is not found below, so nothing attaches to it.
    (void)interfController->setRS232BridgeDevice(portNumber, proxy);
    if (CDV::COM::DevControllerC* bridge = interfController->findRS232BridgeDevice(portNumber)) {
        bridgeProxy->attached(portNumber);
        // The remote address is kept in this device's data, not in the bridge's, so each new
        // bridge has to be given it here.
        char address[RS232DevDataC::REMOTE_ADDR_SIZE];
        auto* bridgeController = dynamic_cast<CDV::COM::RS232ControllerC*>(bridge);
        if (bridgeController != nullptr && getRemoteBridgeAddr(address, sizeof address) == CPI::RC_OK) {
            bridgeController->setAddress(address);
        }
    }
}

// An empty proxy pointer clears the port's bridge. No lock is taken here; the callers in this
// class already hold m_mutex.
void RS232ProxyC::deinstallBridgeDevice()
{
    const short port = getPortNum();
    CommonInterfControllerC* interfController = port >= 0 ? getInterfController() : nullptr;
    if (interfController != nullptr) {
        // A port without a bridge has nothing to take off.
        (void)interfController->setRS232BridgeDevice(static_cast<unsigned char>(port), {});
    }
}

void HazelProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitHazel(this);
}

} // namespace CCF::ITF
