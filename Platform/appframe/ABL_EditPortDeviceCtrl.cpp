/*
 * Lets a page choose a port and its device and writes the choice into a configuration set.
 * GetDevice settles which device counts: none after a removal, else the one given explicitly, else
 * the set's own entry for the port. Changes of port, device or model end in ShowDevice, which
 * shows that answer. Activate stores the choice and keeps the former port item and the port check,
 * from which PutBack undoes it. F5 runs the device list as another application, whose closing
 * event brings the choice back through SetDevice or RemoveDevice.
 */
#include "appframe/ABL_EditPortDeviceCtrl.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_CommonPortCheck.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_DevicesController.h"
#include "appframe/ABL_DevicesModel.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_SingleControllerApp.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Dialog.h"

#include <memory>

namespace ABL {

EditPortDeviceCtrlC::EditPortDeviceCtrlC(unsigned char portType)
    : m_port(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox)),
      m_device(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_portObserver(&EditPortDeviceCtrlC::OnPortChanged, this),
      m_listObserver(&EditPortDeviceCtrlC::OnDeviceListClosed, this)
{
    m_port->SetTextTok(TOK_PORT);
    m_device->SetTextTok(TOK_DEVICE);
    (void)m_device->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    if (portType == PORT_TYPE_SERIAL) {
        for (long port = 0; port <= LAST_SERIAL_PORT; ++port) {
            StringC text;
            text.Format(u"%ld", port);
            (void)m_port->GetComboBoxCtrl()->AddItemStr(text, port); // the ports differ: never refused
        }
    }
    // Attached only after the items are filled, so filling the box cannot reach OnPortChanged; the
    // call below shows the first state once.
    m_portObserver.Attach(m_port->GetSubject());
    ShowDevice();
}

EditPortDeviceCtrlC::~EditPortDeviceCtrlC()
{
    // Both observers call back into this object, so they are detached before the lines are taken
    // down.
    m_portObserver.Detach();
    m_listObserver.Detach();
    // Lines that are in a dialog are left to it; only lines outside one are deleted here.
    if (m_dialog == nullptr) {
        delete m_port;
        delete m_device;
    }
}

bool EditPortDeviceCtrlC::AddToDialog(GUI::StandardDialogC* dialog)
{
    if (m_dialog != nullptr || dialog == nullptr || !dialog->AddCtrl(m_port)) {
        return false;
    }
    // Both lines go in or neither: the port line is taken out again and m_dialog stays null, so
    // the destructor still frees both.
    if (!dialog->AddCtrl(m_device)) {
        (void)dialog->RemoveCtrl(m_port); // added just above
        return false;
    }
    m_dialog = dialog;
    UpdateF5Key();
    return true;
}

bool EditPortDeviceCtrlC::RemoveFromDialog(GUI::StandardDialogC* dialog)
{
    // The null test is needed although m_dialog is compared too: while the lines are out, m_dialog
    // is null and a null argument would match it.
    if (dialog == nullptr || dialog != m_dialog) {
        return false;
    }
    (void)dialog->RemoveCtrl(m_port); // both are in it
    (void)dialog->RemoveCtrl(m_device);
    if (m_f5OnParent) {
        dialog->HideFunctionKey(GUI::FK_F5);
    }
    m_dialog = nullptr;
    return true;
}

bool EditPortDeviceCtrlC::SetModel(GUI::ModelC* model)
{
    // This refusal is what lets GetDevice and Activate use a static_cast on the result of
    // GetModel.
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    const bool taken = GUI::ModelHandlerC::SetModel(model);
    // Another model can mean another configuration set, so the device on the port is read again.
    ShowDevice();
    return taken;
}

bool EditPortDeviceCtrlC::SetPort(long port)
{
    if (!m_port->GetComboBoxCtrl()->SetSelectedId(port)) {
        return false;
    }
    // The given device and the removal mark belong to the former choice; both are dropped so that
    // the set's entry for this port counts again.
    m_given = CCF::ITF::DeviceProxyPtrT();
    m_removed = false;
    ShowDevice();
    return true;
}

long EditPortDeviceCtrlC::GetPort() const
{
    const GUI::ComboBoxCtrlC* ports = m_port->GetComboBoxCtrl();
    // The box is empty for a port type other than serial, for which the constructor adds no items.
    return ports->IsEmpty() ? -1 : ports->GetSelectedId();
}

void EditPortDeviceCtrlC::SetDevice(const CCF::ITF::DeviceProxyPtrT& device)
{
    m_given = device;
    m_removed = false;
    ShowDevice();
}

CCF::ITF::DeviceProxyPtrT EditPortDeviceCtrlC::GetDevice()
{
    // The mark and a given device never hold together: SetDevice clears the mark and RemoveDevice
    // clears the device.
    if (m_removed) {
        return {};
    }
    return m_given ? m_given : GetDevice(GetPort());
}

CCF::ITF::DeviceProxyPtrT EditPortDeviceCtrlC::GetDevice(long port)
{
    // Checked before the port is narrowed to short below.
    if (port < 0 || port > CCF::PortDeviceConfigC::MAX_PORT) {
        return {};
    }
    const auto* model = static_cast<const ConfigModelC*>(GetModel());
    CCF::PortDeviceConfigC ports;
    const long read = model != nullptr ? ports.get(model->GetConfigSetProxy()) : ports.get();
    // A failed read gives null, so ShowDevice treats it like a port without a device.
    return read == CPI::RC_OK ? ports.getDeviceOnPort(static_cast<short>(port)) : CCF::ITF::DeviceProxyPtrT();
}

void EditPortDeviceCtrlC::RemoveDevice()
{
    m_given = CCF::ITF::DeviceProxyPtrT();
    m_removed = true;
    ShowDevice();
}

bool EditPortDeviceCtrlC::PortCheckAllows(long port, const CCF::ConfigSetProxyPtrT& proxy,
                                          const CCF::ITF::DeviceProxyPtrT& device)
{
    m_check.reset(CommandFactoryContainerC::Instance()->CreateCommandObject(CommonPortCheckC::ID));
    // A missing command and one of another type both give null here, and both count as permission.
    auto* check = dynamic_cast<CommonPortCheckC*>(m_check.get());
    if (check == nullptr) {
        return true; // no check registered: nobody else's use to weigh
    }
    if (!check->SetPort(port)) {
        return false; // a port no item can keep
    }
    check->SetCommonConfigSetProxy(proxy);
    check->SetVisitorDevice(device);
    check->SetInterfaceConfig(m_deviceKind);
    check->SetInterfaceConfigID(m_interfaceId);
    return check->Execute() != CommonPortCheckC::RESULT_KEPT;
}

bool EditPortDeviceCtrlC::Activate()
{
    const long port = GetPort();
    if (port < 0) {
        return false;
    }
    const auto* model = static_cast<const ConfigModelC*>(GetModel());
    const CCF::ConfigSetProxyPtrT proxy = model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
    const CCF::ITF::DeviceProxyPtrT wanted = GetDevice();
    // Drops what an earlier Activate kept, so that a PutBack after a failure in this call cannot
    // restore that older state.
    m_check.reset();
    m_portsBefore.reset();
    m_proxy = proxy;
    CCF::PortDeviceConfigC ports;
    if (ports.get(proxy) != CPI::RC_OK) {
        return false; // a set whose ports cannot be read takes no device either
    }
    if (!PortCheckAllows(port, proxy, wanted)) {
        return false; // the check leaves its old users as they were
    }
    // The ports were read before the check ran, so this copy is the item as it stood before any
    // change made here or by the check.
    m_portsBefore = ports;
    const CCF::ITF::DeviceProxyPtrT onPort = ports.getDeviceOnPort(static_cast<short>(port));
    long taken = CPI::RC_OK;
    // Three cases: a wanted device is put on the port; with none wanted, as after RemoveDevice, a
    // device found there is taken off; with neither, nothing is stored. The last case still keeps
    // m_portsBefore and m_check, so PutBack can bring back users the check switched off.
    if (wanted) {
        taken = ports.setDeviceActiveOnPort(wanted, static_cast<short>(port));
    } else if (onPort) {
        taken = ports.setDeviceInactive(onPort);
    } else {
        return true; // nothing to change on the port
    }
    if (taken != CPI::RC_OK || ports.activate(proxy, true) != CPI::RC_OK) {
        PutBack();
        return false;
    }
    return true;
}

void EditPortDeviceCtrlC::PutBack()
{
    // A failed restore is only logged, and the check's old users are still put back afterwards.
    if (m_portsBefore && m_portsBefore->activate(m_proxy, true) != CPI::RC_OK) {
        LogMessage("Ports and devices not put back after a refused store");
    }
    if (auto* check = dynamic_cast<CommonPortCheckC*>(m_check.get())) {
        check->PutBack();
    }
    // With both members empty, a second call finds nothing to restore.
    m_portsBefore.reset();
    m_check.reset();
}

void EditPortDeviceCtrlC::SetCtrlState(GUI::BaseCtrlC::CtrlStateT state)
{
    (void)m_port->SetCtrlState(state); // a state of the enumeration: never refused
    (void)m_device->SetCtrlState(state == GUI::BaseCtrlC::CS_Disabled ? GUI::BaseCtrlC::CS_Disabled
                                                                      : GUI::BaseCtrlC::CS_FocusUnable); // as above
    // Must follow the change of the port line, because the key's enabled flag is read from that
    // line's state.
    UpdateF5Key();
}

void EditPortDeviceCtrlC::EnableF5OnParent(DevicesModelC::DMC_DeviceMgntConfig deviceKind, bool onParent)
{
    m_deviceKind = deviceKind;
    m_f5OnParent = onParent;
    UpdateF5Key();
}

void EditPortDeviceCtrlC::UpdateF5Key()
{
    // AddToDialog and EnableF5OnParent both end here, so a page may call them in either order; the
    // key appears once both conditions hold.
    if (m_dialog == nullptr || !m_f5OnParent) {
        return;
    }
    const bool editable = m_port->GetCtrlState() == GUI::BaseCtrlC::CS_ReadWrite;
    m_dialog->SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_DEVICE, editable ? FKDef::FLAG_ENABLED : 0, this));
}

void EditPortDeviceCtrlC::OnF5Pressed()
{
    const long port = GetPort();
    if (port < 0) {
        return;
    }
    GUI::ControllerC* list = ControllerFactoryContainerC::Instance()->CreateController(DevicesControllerC::CONTROLLER_ID);
    if (list == nullptr) {
        return;
    }
    // The model of an earlier run is used again; m_deviceModel holds it so that OnDeviceListClosed
    // can read the choice from it.
    auto* devices = dynamic_cast<DevicesModelC*>(m_deviceModel.GetModel());
    if (devices == nullptr) {
        devices = new DevicesModelC;
        if (!m_deviceModel.SetModel(devices)) {
            delete devices;
            delete list;
            return;
        }
    }
    devices->SetDeviceMgntConfig(m_deviceKind);
    devices->SetPort(static_cast<short>(port));
    devices->SetDevice(GetDevice());
    auto* app = new SingleControllerAppC;
    // Up to here a failure deletes the list and the application separately; once SetController has
    // taken the list, the failure path below deletes only the application.
    if (!list->SetModel(devices) || !app->SetController(list)) {
        delete list;
        delete app;
        return;
    }
    // Attached before the application becomes active, so its closing cannot be missed, and
    // detached again if it is refused.
    m_listObserver.Attach(app->GetOnApplicationClosedSubject());
    if (!GUI::AppMgntC::Instance()->SetActiveApp(app)) {
        m_listObserver.Detach();
        delete app;
    }
}

void EditPortDeviceCtrlC::OnDeviceListClosed(unsigned short, unsigned long result)
{
    // Each run attaches to the subject of a new application, so the link to the closed one ends
    // here.
    m_listObserver.Detach();
    const auto* devices = dynamic_cast<const DevicesModelC*>(m_deviceModel.GetModel());
    if (result != DevicesControllerC::RESULT_CHOSEN || devices == nullptr) {
        return; // left without a choice
    }
    // A null device here is a deliberate choice of no device; leaving the list without choosing
    // has already returned above.
    if (const CCF::ITF::DeviceProxyPtrT chosen = devices->GetDevice()) {
        SetDevice(chosen);
    } else {
        RemoveDevice();
    }
}

GUI::InputValidationC::ResultT EditPortDeviceCtrlC::Validate(GUI::BaseCtrlC*& failed)
{
    if (m_port->GetCtrlState() == GUI::BaseCtrlC::CS_ReadWrite && GetPort() < 0) {
        failed = m_port;
        return GUI::InputValidationC::IV_Empty;
    }
    return GUI::InputValidationC::IV_Valid;
}

void EditPortDeviceCtrlC::OnPortChanged(unsigned short, unsigned long)
{
    m_given = CCF::ITF::DeviceProxyPtrT();
    m_removed = false;
    ShowDevice();
}

void EditPortDeviceCtrlC::ShowDevice()
{
    CCF::ITF::DeviceProxyPtrT device = GetDevice();
    GUI::EditStringCtrlC* shown = m_device->GetStringInputCtrl();
    if (!device) {
        shown->SetValueStr(StringC(0, TOK_NO_DEVICE));
        return;
    }
    // The zero fill makes the buffer an empty string until getName writes into it.
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    shown->SetValueStr(StringC(name));
}

} // namespace ABL
