/*
 * Turns one visit of a device into three yes/no answers. The constructor sends the tester through
 * the device, the visit for its kind hands a fixed row of answers to Set, and the getters read
 * them afterwards.
 */
#include "GBL_DeviceSupportInfoTester.h"

#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"

namespace GBL {

DeviceSupportInfoTesterC::DeviceSupportInfoTesterC(CCF::ITF::DeviceProxyPtrT device)
{
    // Without a device there is no visit and all three answers stay false.
    if (device) {
        device->accept(this);
    }
}

// The order matters, as all three are plain bools: a radio's (true, true, false) means
// configurable, with status, not connectable.
void DeviceSupportInfoTesterC::Set(bool configurable, bool status, bool connectable)
{
    m_configurable = configurable;
    m_status = status;
    m_connectable = connectable;
}

// The radios of every make reach visitRadio, the US phones visitPhone and
// the sensors visitRS232 through the visitor's defaults.
void DeviceSupportInfoTesterC::visitRS232(CCF::ITF::RS232ProxyC*)
{
    Set(true, false, false);
}

void DeviceSupportInfoTesterC::visitHazel(CCF::ITF::HazelProxyC*)
{
    Set(false, false, false);
}

void DeviceSupportInfoTesterC::visitCDDevice(CCF::ITF::CDDevProxyC*)
{
    Set(false, false, false);
}

void DeviceSupportInfoTesterC::visitConnectDevice(CCF::ITF::CnnctDevProxyC*)
{
    Set(false, false, false);
}

void DeviceSupportInfoTesterC::visitConnectBlue(CCF::ITF::ConnectBlueProxyC*)
{
    Set(true, false, false);
}

void DeviceSupportInfoTesterC::visitRadio(CCF::ITF::RadioProxyC*)
{
    Set(true, true, false);
}

void DeviceSupportInfoTesterC::visitPhone(CCF::ITF::PhoneProxyC*)
{
    Set(true, true, true);
}

void DeviceSupportInfoTesterC::visitRelaygate(CCF::ITF::RelaygateProxyC*)
{
    Set(true, true, true);
}

void DeviceSupportInfoTesterC::visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC*)
{
    Set(true, true, true);
}

void DeviceSupportInfoTesterC::visitHiddenPoint(QCF::ITF::HiddenPointProxyC* proxy)
{
    // One answer decides two flags: a possible bridge gives (true, true, false), otherwise all are
    // false.
    const bool bridged = proxy->mayHaveBridgeDevice();
    Set(bridged, bridged, false);
}

} // namespace GBL
