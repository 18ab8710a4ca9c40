/*
 * Links the proxies of AT-command devices to two sources, the controller on the port and the
 * settings record. Getters ask the controller if there is one and otherwise give the stored or a
 * fixed value; setters pass a value to the controller and keep it in the record. Once a controller
 * is attached, notifyControllerCreated sends it the stored values, the base class's first.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"

#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_ConnectDevBase.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF::ITF {

void CDDevProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitCDDevice(this);
}

CDDevDataC* CDDevProxyC::getDeviceData(bool load)
{
    return dataOnDemand<CDDevDataC>(load);
}

// Without a controller getState gives 0, which is not DATAMODE (9), so such a device counts as not
// connected.
bool CDDevProxyC::isConnected()
{
    return getState() == CDV::COM::CDDeviceBaseC::DATAMODE;
}

void CDDevProxyC::notifyControllerCreated()
{
    // DeviceProxyC::attached holds this lock when it calls here, so the mutex must let the same
    // task take it again.
    BSS::TSK::GuardC guard(m_mutex);
    RS232ProxyC::notifyControllerCreated();
    CDV::COM::RS232ControllerC* controller = readyForPush() ? getRS232Controller() : nullptr;
    if (controller != nullptr) {
        // No load is asked for, because attached has already called getDeviceData(true).
        controller->setAddress(getDeviceData(false)->getAddress());
    }
}

long CDDevProxyC::toCommandMode()
{
    return callController<CDV::COM::CDDeviceBaseC>(CPI::RC_NA, &CDV::COM::CDDeviceBaseC::toCommandMode);
}

long CDDevProxyC::toDataMode()
{
    return callController<CDV::COM::CDDeviceBaseC>(CPI::RC_NA, &CDV::COM::CDDeviceBaseC::toDataMode);
}

unsigned short CDDevProxyC::getState()
{
    return callController<CDV::COM::CDDeviceBaseC, unsigned short>(0, &CDV::COM::CDDeviceBaseC::getState);
}

// The stored address comes back as a pointer into the record, not a copy, so a later setAddress
// changes the text behind it.
const char* CDDevProxyC::getAddress()
{
    BSS::TSK::GuardC guard(m_mutex);
    CDDevDataC* data = getDeviceData(true);
    auto* controller = getController<CDV::COM::CDDeviceBaseC>();
    return controller ? controller->getAddress() : data->getAddress();
}

long CDDevProxyC::setAddress(const char* address)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDDevDataC* data = getDeviceData(true);
    if (CDV::COM::RS232ControllerC* controller = getRS232Controller()) {
        controller->setAddress(address);
    }
    data->setAddress(address);
    return CPI::RC_OK;
}

void CnnctDevProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitConnectDevice(this);
}

CnnctDevDataC* CnnctDevProxyC::getDeviceData(bool load)
{
    return dataOnDemand<CnnctDevDataC>(load);
}

void CnnctDevProxyC::notifyControllerCreated()
{
    BSS::TSK::GuardC guard(m_mutex);
    // The base sends the address first, so the controller has it before the auto-connect switch
    // arrives.
    CDDevProxyC::notifyControllerCreated();
    auto* controller = readyForPush() ? getController<CDV::COM::ConnectDevBaseC>() : nullptr;
    if (controller != nullptr) {
        // An attach answers nobody: a refused switch stays stored and goes
        // with its next change.
        (void)controller->setAutoConnect(getDeviceData(false)->getAutoConnect());
    }
}

bool CnnctDevProxyC::getAutoConnect()
{
    BSS::TSK::GuardC guard(m_mutex);
    CnnctDevDataC* data = getDeviceData(true);
    auto* controller = getController<CDV::COM::ConnectDevBaseC>();
    return controller ? controller->getAutoConnect() : data->getAutoConnect();
}

long CnnctDevProxyC::setAutoConnect(bool on)
{
    // The controller's setter runs first and its result decides whether the record's setter runs.
    return pushThenStore(on, &CDV::COM::ConnectDevBaseC::setAutoConnect, &CnnctDevDataC::setAutoConnect);
}

ConnectBlueProxyC::ConnectBlueProxyC(DeviceProxyCollectionC* collection) : CDDevProxyC(collection)
{
    // This fills only the open header; isNewDevice still looks at the stored name.
    setName(u"Connect Blue");
}

void ConnectBlueProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitConnectBlue(this);
}

CDV::COM::DevControllerC* ConnectBlueProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    // The stored port must not be negative here: -1 would arrive as 65535.
    return makeController(&CDV::COM::DevControllerMakerI::makeBluetooth1, port,
                          static_cast<unsigned short>(getPortNum()));
}

CDV::COM::DevControllerC* ConnectBlueProxyC::getDeviceController()
{
    // Replaces the base's lookup, which requires an active device and asks for the port's own
    // controller.
    return getBridgeController();
}

long ConnectBlueProxyC::getRemoteDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices)
{
    return callController<CDV::COM::Bluetooth1C>(CPI::RC_NA, &CDV::COM::Bluetooth1C::getRemoteDevices, devices);
}

} // namespace CCF::ITF
