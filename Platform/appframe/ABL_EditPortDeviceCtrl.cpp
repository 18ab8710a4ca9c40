#include "appframe/ABL_EditPortDeviceCtrl.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

EditPortDeviceCtrlC::EditPortDeviceCtrlC(unsigned char portType)
    : m_port(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox)),
      m_device(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_portObserver(&EditPortDeviceCtrlC::OnPortChanged, this)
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
    m_portObserver.Attach(m_port->GetSubject());
    ShowDevice();
}

EditPortDeviceCtrlC::~EditPortDeviceCtrlC()
{
    m_portObserver.Detach();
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
    if (!dialog->AddCtrl(m_device)) {
        (void)dialog->RemoveCtrl(m_port); // added just above
        return false;
    }
    m_dialog = dialog;
    return true;
}

bool EditPortDeviceCtrlC::RemoveFromDialog(GUI::StandardDialogC* dialog)
{
    if (dialog == nullptr || dialog != m_dialog) {
        return false;
    }
    (void)dialog->RemoveCtrl(m_port); // both are in it
    (void)dialog->RemoveCtrl(m_device);
    m_dialog = nullptr;
    return true;
}

bool EditPortDeviceCtrlC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<ConfigModelC*>(model) == nullptr) {
        return false;
    }
    const bool taken = GUI::ModelHandlerC::SetModel(model);
    ShowDevice();
    return taken;
}

bool EditPortDeviceCtrlC::SetPort(long port)
{
    if (!m_port->GetComboBoxCtrl()->SetSelectedId(port)) {
        return false;
    }
    m_given = CCF::ITF::DeviceProxyPtrT();
    m_removed = false;
    ShowDevice();
    return true;
}

long EditPortDeviceCtrlC::GetPort() const
{
    const GUI::ComboBoxCtrlC* ports = m_port->GetComboBoxCtrl();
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
    if (m_removed) {
        return {};
    }
    return m_given ? m_given : GetDevice(GetPort());
}

CCF::ITF::DeviceProxyPtrT EditPortDeviceCtrlC::GetDevice(long port)
{
    if (port < 0 || port > CCF::PortDeviceConfigC::MAX_PORT) {
        return {};
    }
    const auto* model = static_cast<const ConfigModelC*>(GetModel());
    CCF::PortDeviceConfigC ports;
    const long read = model != nullptr ? ports.get(model->GetConfigSetProxy()) : ports.get();
    return read == CPI::RC_OK ? ports.getDeviceOnPort(static_cast<short>(port)) : CCF::ITF::DeviceProxyPtrT();
}

void EditPortDeviceCtrlC::RemoveDevice()
{
    m_given = CCF::ITF::DeviceProxyPtrT();
    m_removed = true;
    ShowDevice();
}

bool EditPortDeviceCtrlC::Activate()
{
    const long port = GetPort();
    if (port < 0) {
        return false;
    }
    const auto* model = static_cast<const ConfigModelC*>(GetModel());
    const CCF::ConfigSetProxyPtrT proxy = model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
    CCF::PortDeviceConfigC ports;
    if (ports.get(proxy) != CPI::RC_OK) {
        return false;
    }
    const CCF::ITF::DeviceProxyPtrT onPort = ports.getDeviceOnPort(static_cast<short>(port));
    const CCF::ITF::DeviceProxyPtrT wanted = GetDevice();
    if (wanted) {
        if (ports.setDeviceActiveOnPort(wanted, static_cast<short>(port)) != CPI::RC_OK) {
            return false;
        }
    } else if (onPort) {
        if (ports.setDeviceInactive(onPort) != CPI::RC_OK) {
            return false;
        }
    } else {
        return true; // nothing to change
    }
    return ports.activate(proxy, true) == CPI::RC_OK;
}

void EditPortDeviceCtrlC::SetCtrlState(GUI::BaseCtrlC::CtrlStateT state)
{
    (void)m_port->SetCtrlState(state); // a state of the enumeration: never refused
    (void)m_device->SetCtrlState(state == GUI::BaseCtrlC::CS_Disabled ? GUI::BaseCtrlC::CS_Disabled
                                                                      : GUI::BaseCtrlC::CS_FocusUnable); // as above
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
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    shown->SetValueStr(StringC(name));
}

} // namespace ABL
