/*
 * Takes over the device that an interfaces page has selected and keeps the function key in step
 * with it. SetDevice clears what the previous device left, lets the new one call the visit method
 * of its kind, and then refreshes the key. The visit methods record the device in the shared
 * connection data and attach the observer that follows its state.
 */
#include "GBL_DeviceConnector.h"

#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

namespace GBL {

bool ConnectDeviceC::SetDevice(const CCF::ITF::DeviceProxyPtrT& device)
{
    ABL::ConnectGsmDataC& data = GetData();
    // Everything is reset before the visit, so a device of a kind not handled here ends as UD_NONE
    // with its key hidden, and no observer stays on the previous device.
    data.PhoneStatusObserver().Detach();
    data.RelaygateStateObserver().Detach();
    data.SetPortDevice({});
    data.SetRelaygate({});
    data.SetActiveDevice({});
    data.SetNetPortDevice({});
    data.SetUsedDevice(ABL::ConnectGsmDataC::UD_NONE);
    if (device) {
        // The visit methods receive only a plain proxy pointer; m_visited gives them the counted
        // pointer to store.
        m_visited = device;
        device->accept(this);
        m_visited = CCF::ITF::DeviceProxyPtrT();
    }
    UpdateFunktionKeys();
    return static_cast<bool>(data.GetActiveDevice());
}

void ConnectDeviceC::UpdateFunktionKeys()
{
    GUI::FunctionKeyEventI* handler = GetData().GetFkHandler();
    if (handler == nullptr) {
        return;
    }
    if (!HasDevice()) {
        handler->HideFunctionKey(GetData().GetControledFk());
        return;
    }
    handler->SetFunctionKey(GetData().GetControledFk(), FKDef(0, IsConnected() ? TOK_DISCONNECT : TOK_CONNECT));
}

void ConnectDeviceC::visitPhone(CCF::ITF::PhoneProxyC*)
{
    ABL::ConnectGsmDataC& data = GetData();
    data.SetPortDevice(m_visited);
    data.SetActiveDevice(m_visited);
    data.SetUsedDevice(ABL::ConnectGsmDataC::UD_PHONE);
    // The receiver's phone subject tells the phone's connection state.
    if (QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator()) {
        data.PhoneStatusObserver().AttachHandle(configurator->getCorvoInterfController()->getPhoneSubject());
    }
}

void ConnectDeviceC::visitRelaygate(CCF::ITF::RelaygateProxyC* proxy)
{
    ABL::ConnectGsmDataC& data = GetData();
    data.SetRelaygate(m_visited);
    data.SetActiveDevice(m_visited);
    data.SetUsedDevice(ABL::ConnectGsmDataC::UD_RELAYGATE);
    data.RelaygateStateObserver().AttachHandle(proxy->getStateEventSubject());
}

void ConnectDeviceC::visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC* proxy)
{
    ABL::ConnectGsmDataC& data = GetData();
    data.SetNetPort(proxy->getNetPortNumber());
    data.SetNetPortDevice(m_visited);
    // No active device is set here, so SetDevice answers false for a network port although
    // HasDevice is true.
    data.SetUsedDevice(ABL::ConnectGsmDataC::UD_NETPORT);
}

} // namespace GBL
