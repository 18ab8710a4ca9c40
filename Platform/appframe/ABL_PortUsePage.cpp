/*
 * Edits a PortUseI model through an on/off line and a port-device control. RefreshControls copies
 * the model into the lines, and UpdateData writes back what differs. ActivatePort and PutBackPort
 * pass the port work on to the port-device control.
 */
#include "appframe/ABL_PortUsePage.h"

#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonPortCheck.h"
#include "appframe/ABL_OnOffLine.h"
#include "Cpi/CPI_ResultCodes.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_USE = 7732;

} // namespace

PortUsePageC::PortUsePageC(ConfigModelC* model, unsigned short title, unsigned short interfaceId)
    : m_use(NewOnOffLine(LINE_USE, TOK_USE)), m_useObserver(&PortUsePageC::OnUseChanged, this)
{
    SetTitleTok(title);
    (void)AddCtrl(m_use); // a new line with an id of its own: never refused
    m_useObserver.Attach(m_use->GetSubject());
    m_portDevice.SetInterfaceId(interfaceId);
    m_portDevice.EnableF5OnParent(DevicesModelC::DMC_GENERAL_1, true);
    (void)m_portDevice.AddToDialog(this); // added once to a new page: never refused
    (void)SetModel(model); // a page takes any model
    (void)m_portDevice.SetModel(model); // a configuration model: taken
    // Comes last because it reads the model and fills lines that must already exist.
    RefreshControls();
}

PortUsePageC::~PortUsePageC() { m_useObserver.Detach(); }

bool PortUsePageC::IsOn() const { return SelectedChoice(m_use) == OnOffLineCtrlC::ID_ON; }

void PortUsePageC::RefreshControls()
{
    if (const PortUseI* use = Use()) {
        SelectChoice(m_use, use->IsDeviceUsed() ? OnOffLineCtrlC::ID_ON : OnOffLineCtrlC::ID_OFF);
        (void)m_portDevice.SetPort(use->GetPort()); // a port the line does not offer shows none
    }
    // Called directly so the port lines get their state even when no PortUseI is held and no
    // choice was set.
    OnUseChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    GUI::StandardDialogC::RefreshControls();
}

void PortUsePageC::OnUseChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        m_portDevice.SetCtrlState(IsOn() ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    }
}

void PortUsePageC::UpdateData()
{
    PortUseI* use = Use();
    if (use == nullptr) {
        return;
    }
    const bool on = IsOn();
    const std::optional<unsigned char> port = PortNumber(m_portDevice.GetPort());
    // An empty port does not count as a change. Stored off on port 2, with on and port 3 chosen,
    // writes both and marks the model modified; with no port chosen, only the switch is written
    // and 2 stays.
    if (on != use->IsDeviceUsed() || (port && *port != use->GetPort())) {
        use->SetDeviceUsed(on);
        if (port) {
            use->SetPort(*port);
        }
        // Use() proves only a PortUseI; the cast relies on the model also being a ConfigModelC, as
        // the constructor's parameter ensures.
        static_cast<ConfigModelC*>(GetModel())->Modified(true);
    }
}

// While the service is off, the short circuit leaves Activate uncalled.
bool PortUsePageC::ActivatePort() { return !IsOn() || m_portDevice.Activate(); }

void PortUsePageC::PutBackPort() { m_portDevice.PutBack(); }

} // namespace ABL
