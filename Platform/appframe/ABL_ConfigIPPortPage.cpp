/*
 * Moves one network port's set-up between the model and six lines. The constructor builds the
 * lines, attaches the mode observer and then calls RefreshControls, which fills the lines from the
 * chosen port's entry. A change of mode reaches OnModeChanged, which decides from the selected
 * mode which lines can be edited. UpdateData writes all six values back into the model's entry and
 * marks the model modified if one differs; storing is left to the controller.
 */
#include "appframe/ABL_ConfigIPPortPage.h"

#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_EditCtrl.h"

#include <array>

namespace ABL {

namespace {

using NetT = CCF::NetConfigC;

constexpr unsigned short TOK_MODE = 8044;
constexpr unsigned short TOK_CLIENT = 7740;
constexpr unsigned short TOK_SERVER = 7741;
constexpr unsigned short TOK_SERVER_ADDRESS = 7749;
constexpr unsigned short TOK_SERVER_PORT = 7742;
constexpr unsigned short TOK_AUTO_CONNECT = 7750;
constexpr unsigned short CONFIG_IP_PORT_PAGE_TOK_INTERFACE = 7705;
constexpr unsigned short TOK_AUTOMATIC = 4817;
constexpr unsigned short CONFIG_IP_PORT_PAGE_TOK_ETHERNET = 5413;
constexpr unsigned short TOK_INTERNET = 8286;
constexpr unsigned short TOK_LOCAL_PORT = 7743;
// "Network 1" to "Network 3", by port index.
constexpr std::array<unsigned short, NetT::PORT_COUNT> CONFIG_IP_PORT_PAGE_TOK_PORT_NAME = {4312, 4311, 4310};
// The top of the uint16_t range, so a value within the line's limits survives the cast in
// UpdateData.
constexpr double LAST_TCP_PORT = 65535;

GUI::ComboLineCtrlC* newTcpPortLine(long id, unsigned short label)
{
    return NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Integer, 0, LAST_TCP_PORT, 0);
}

// The unchecked cast relies on the constructor having given this line an EditIpCtrlC; pass no
// other line.
GUI::EditIpCtrlC* addressInput(const GUI::ComboLineCtrlC* line)
{
    return static_cast<GUI::EditIpCtrlC*>(line->GetInputCtrl());
}

} // namespace

ConfigIPPortPageC::ConfigIPPortPageC(ConfigIPPortModelC* model)
    : m_mode(NewChoiceLine(LINE_MODE, TOK_MODE, {{TOK_CLIENT, NetT::MODE_CLIENT}, {TOK_SERVER, NetT::MODE_SERVER}})),
      m_serverAddress(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_serverPort(newTcpPortLine(LINE_SERVER_PORT, TOK_SERVER_PORT)),
      m_autoConnect(NewOnOffLine(LINE_AUTO_CONNECT, TOK_AUTO_CONNECT)),
      m_interface(NewChoiceLine(LINE_INTERFACE, CONFIG_IP_PORT_PAGE_TOK_INTERFACE,
                                {{TOK_AUTOMATIC, NetT::INTERFACE_AUTO},
                                 {CONFIG_IP_PORT_PAGE_TOK_ETHERNET, NetT::INTERFACE_ETHERNET},
                                 {TOK_INTERNET, NetT::INTERFACE_SERIAL_NET}})),
      m_localPort(newTcpPortLine(LINE_LOCAL_PORT, TOK_LOCAL_PORT)),
      m_modeObserver(&ConfigIPPortPageC::OnModeChanged, this)
{
    if (model != nullptr) {
        // SetNETPort keeps the index below PORT_COUNT, so the lookup stays in range: index 2 gives
        // token 4310. The title is set only here, so the port must be chosen before the page is
        // made.
        SetTitleTok(CONFIG_IP_PORT_PAGE_TOK_PORT_NAME[model->GetNETPort()]);
    }
    m_serverAddress->SetId(LINE_SERVER_ADDRESS);
    m_serverAddress->SetTextTok(TOK_SERVER_ADDRESS);
    (void)m_serverAddress->SetInputCtrl(new GUI::EditIpCtrlC); // not null
    // New lines with ids of their own: never refused.
    for (GUI::ComboLineCtrlC* line : {m_mode, m_serverAddress, m_serverPort, m_autoConnect, m_interface, m_localPort}) {
        (void)AddCtrl(line);
    }
    m_modeObserver.Attach(m_mode->GetSubject());
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

// Detaches while the members still exist, as the callback uses the line pointers.
ConfigIPPortPageC::~ConfigIPPortPageC() { m_modeObserver.Detach(); }

void ConfigIPPortPageC::RefreshControls()
{
    if (const ConfigIPPortModelC* model = Model()) {
        const NetT::PortEntryT& entry = model->GetPortEntry();
        SelectChoice(m_mode, entry.mode);
        addressInput(m_serverAddress)->SetIpNetworkByteOrder(entry.remoteAddress);
        ShowValue(m_serverPort, entry.remotePort);
        SelectChoice(m_autoConnect, entry.autoConnect ? OnOffLineCtrlC::ID_ON : OnOffLineCtrlC::ID_OFF);
        SelectChoice(m_interface, entry.interface);
        ShowValue(m_localPort, entry.localPort);
    }
    // Called directly so that the lines match the mode even if the selection sent no event, and
    // also when there is no model.
    OnModeChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    GUI::StandardDialogC::RefreshControls();
}

void ConfigIPPortPageC::OnModeChanged(unsigned short event, unsigned long /*param*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const long mode = SelectedChoice(m_mode);
    // The two loops cover separate groups, so choosing server locks these three and opens the
    // other two.
    for (GUI::ComboLineCtrlC* line : {m_serverAddress, m_serverPort, m_autoConnect}) {
        SetLineEditable(line, mode == NetT::MODE_CLIENT);
    }
    for (GUI::ComboLineCtrlC* line : {m_interface, m_localPort}) {
        SetLineEditable(line, mode == NetT::MODE_SERVER);
    }
}

void ConfigIPPortPageC::UpdateData()
{
    ConfigIPPortModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    NetT::PortEntryT& entry = model->GetPortEntry();
    // Has to be a copy taken before the assignments: entry refers to the model's own data, so a
    // reference would compare the new values with themselves.
    const NetT::PortEntryT before = entry;
    entry.mode = static_cast<uint8_t>(SelectedChoice(m_mode));
    entry.remoteAddress = addressInput(m_serverAddress)->GetIpNetworkByteOrder();
    entry.remotePort = static_cast<uint16_t>(ValueOf(m_serverPort));
    entry.autoConnect = SelectedChoice(m_autoConnect) == OnOffLineCtrlC::ID_ON;
    entry.interface = static_cast<uint8_t>(SelectedChoice(m_interface));
    entry.localPort = static_cast<uint16_t>(ValueOf(m_localPort));
    // Changing just the local port from 0 to 5000 makes the last comparison true and marks the
    // model; with six equal values its modified state is left as it was.
    if (entry.mode != before.mode || entry.remoteAddress != before.remoteAddress ||
        entry.remotePort != before.remotePort || entry.autoConnect != before.autoConnect ||
        entry.interface != before.interface || entry.localPort != before.localPort) {
        model->Modified(true);
    }
}

} // namespace ABL
