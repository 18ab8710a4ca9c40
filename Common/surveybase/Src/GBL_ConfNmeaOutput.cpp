/*
 * Edits one of two NMEA outputs and stores it together with its port, or not at all. The
 * controller makes one model and hands it to the page and to the message panel, so they work on
 * the same entry; the model picks that entry by its interface type, which has to be set before the
 * page is filled. RefreshControls copies the entry to the lines and UpdateData copies them back.
 * F1 checks the talker, puts the port into use, brings both entries up to date and saves. The
 * on/off line drives, through an observer, which lines and keys can be used.
 */
#include "GBL_ConfNmeaOutput.h"

#include "GBL_Assert.h"
#include "GBL_ConfNmeaMessages.h"
#include "Cio/Cio_Nmea/CIO_NMEA_MessageName.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonPortCheck.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppBase.h"
#include "utilkit/UTL_TextConvert.h"

#include <optional>

namespace GBL {

namespace {

constexpr unsigned short CONF_NMEA_OUTPUT_TOK_CAPTION = 7546;
constexpr unsigned short CONF_NMEA_OUTPUT_TOK_HELP = 5887;
constexpr unsigned short TOK_TITLE_FIRST = 5888;
constexpr unsigned short TOK_TITLE_SECOND = 5886;
constexpr unsigned short TOK_OUTPUT_NMEA = 5885;
constexpr unsigned short TOK_TALKER_ID = 5884;
constexpr unsigned short TOK_MESSAGES = 7611;
constexpr unsigned short TOK_MESSAGES_KEY = 5880;
// Serves as the input limit of the talker line and as the exact length ValidateTalkerId asks for;
// the input limit alone would still let a single character through.
constexpr long TALKER_CHARS = 2;

// Tests plain ASCII ranges, so lower-case and accented letters fail: 'G' and '7' pass, 'g' does
// not.
bool isTalkerChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

void SetOutputState(GUI::BaseCtrlC* line, GUI::BaseCtrlC::CtrlStateT state)
{
    (void)Expect(line->SetCtrlState(state), __FILE__, __LINE__, "SetCtrlState( eState )");
}

} // namespace

// ----- model -----

ConfigNmeaOutputModelC::ConfigNmeaOutputModelC() { Pad(); }

// Adds entries up to MAX_ENTRIES and removes none. GetConfig and SetConfig index the list without
// a check, and take its last entry for the second output, so it has to be filled up before either
// is called; the constructor and LoadConfigData see to that.
void ConfigNmeaOutputModelC::Pad()
{
    while (m_oConfig.m_vecItems.size() < QCF::NmeaOutConfigC::MAX_ENTRIES) {
        m_oConfig.m_vecItems.emplace_back(); // an entry's defaults
    }
}

void ConfigNmeaOutputModelC::ReloadSecoundConfig()
{
    // Read into a local first, so a failed read leaves both held entries alone.
    QCF::NmeaOutConfigC stored;
    if (stored.get(GetConfigSetProxy()) != CPI::RC_OK) {
        return;
    }
    // The entry copied is the one not being edited: index 1 while the first output is edited,
    // index 0 while the second is. When the stored list is too short to have it, the held entry
    // stays.
    if (m_eInterfaceType == IT_FIRST) {
        if (stored.m_vecItems.size() >= 2) {
            m_oConfig.m_vecItems[1] = stored.m_vecItems[1];
        }
    } else if (!stored.m_vecItems.empty()) {
        m_oConfig.m_vecItems[0] = stored.m_vecItems[0];
    }
}

bool ConfigNmeaOutputModelC::LoadConfigData()
{
    QCF::NmeaOutConfigC item;
    if (item.get(GetConfigSetProxy()) != CPI::RC_OK) {
        return false;
    }
    m_oConfig = item;
    // The list just read replaced the padded one and may be shorter, so it is filled up again.
    Pad();
    return true;
}

bool ConfigNmeaOutputModelC::StoreConfigData()
{
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    // The && stops at a failed check, so settings that do not pass it are not activated.
    return m_oConfig.checkConsistency(proxy) == CPI::RC_OK && m_oConfig.activate(proxy, true) == CPI::RC_OK;
}

// ----- dialog -----

ConfigNmeaOutputDlgC::ConfigNmeaOutputDlgC(ConfigNmeaOutputModelC* model, ConfigNmeaOutputControllerC* controller)
    : m_poOutputNmea(ABL::NewOnOffLine(LINE_OUTPUT, TOK_OUTPUT_NMEA)),
      m_outputObserver(&ConfigNmeaOutputDlgC::OnOutputNMEAChanged, this),
      m_poTalkerID(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_poMessages(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)), m_poController(controller)
{
    SetCaptionTok(CONF_NMEA_OUTPUT_TOK_CAPTION);
    SetHelpTok(CONF_NMEA_OUTPUT_TOK_HELP);
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_poOutputNmea);
    // From here on a new choice on the on/off line calls OnOutputNMEAChanged.
    m_outputObserver.Attach(m_poOutputNmea->GetSubject());
    m_oPortDeviceCtrl.EnableF5OnParent(ABL::DevicesModelC::DMC_GENERAL_2, true);
    (void)Expect(m_oPortDeviceCtrl.AddToDialog(this), __FILE__, __LINE__, "m_oPortDeviceCtrl.AddToDialog( this )");
    (void)InsertEmptyLine();
    m_poTalkerID->SetId(LINE_TALKER);
    m_poTalkerID->SetTextTok(TOK_TALKER_ID);
    m_poTalkerID->GetStringInputCtrl()->SetCharsCountMax(TALKER_CHARS);
    (void)AddCtrl(m_poTalkerID);
    (void)InsertEmptyLine();
    m_poMessages->SetId(LINE_MESSAGES);
    m_poMessages->SetTextTok(TOK_MESSAGES);
    // Having no message in use is a valid state; RefreshMessagesControl then leaves this line
    // empty.
    m_poMessages->SetEmptyAllowed(true);
    SetOutputState(m_poMessages, GUI::BaseCtrlC::CS_FocusUnable);
    (void)AddCtrl(m_poMessages);
    (void)SetModel(model); // a page takes any model
    SetFunctionKey(GUI::FK_F2, FKDef(0, TOK_MESSAGES_KEY, FKDef::FLAG_ENABLED, this));
}

// Detached here so that no late change of the on/off line calls into a page that is being
// destroyed.
ConfigNmeaOutputDlgC::~ConfigNmeaOutputDlgC() { m_outputObserver.Detach(); }

// Compares with off and not with on, so any value but ID_OFF counts as on.
bool ConfigNmeaOutputDlgC::IsOutputOn() const { return ABL::SelectedChoice(m_poOutputNmea) != ABL::OnOffLineCtrlC::ID_OFF; }

// Overwrites what was typed with the model's entry, so it must not run while the user has unsaved
// input on the page. Without a model the lines keep their values, the summary is emptied and the
// line states are still set.
void ConfigNmeaOutputDlgC::RefreshControls()
{
    const ConfigNmeaOutputModelC* model = Model();
    if (model != nullptr) {
        const bool second = model->GetInterfaceType() == ConfigNmeaOutputModelC::IT_SECOND;
        SetTitleTok(second ? TOK_TITLE_SECOND : TOK_TITLE_FIRST);
        m_oPortDeviceCtrl.SetInterfaceId(second ? INTERFACE_SECOND : INTERFACE_FIRST);
        const QCF::NmeaOutConfigItemC& entry = model->GetConfig();
        ABL::SelectChoice(m_poOutputNmea, entry.isActive() ? ABL::OnOffLineCtrlC::ID_ON : ABL::OnOffLineCtrlC::ID_OFF);
        (void)Expect(m_oPortDeviceCtrl.SetPort(entry.getPort()), __FILE__, __LINE__,
                     "m_oPortDeviceCtrl.SetPort( oConfig.getPort() )");
        m_poTalkerID->GetStringInputCtrl()->SetValueStr(UTL::AsciiToUnicode(entry.m_acTalker, sizeof entry.m_acTalker));
    }
    RefreshMessagesControl();
    // Called by hand so that the line states and F2 match the choice just set, whether or not
    // setting it raised an event. It follows the rebuilding of the summary so that the new summary
    // lines are covered too.
    OnOutputNMEAChanged(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    GUI::StandardDialogC::RefreshControls();
}

void ConfigNmeaOutputDlgC::OnOutputNMEAChanged(unsigned short event, unsigned long /*param*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const bool on = IsOutputOn();
    m_oPortDeviceCtrl.SetCtrlState(on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    SetOutputState(m_poTalkerID, on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    SetOutputState(m_poMessages, on ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled);
    for (GUI::ComboLineCtrlC* line : m_apoMessagesCont) {
        // Slots past the last summary line in use are null.
        if (line != nullptr) {
            SetOutputState(line, on ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled);
        }
    }
    if (on) {
        EnableFunctionKey(GUI::FK_F2);
    } else {
        DisableFunctionKey(GUI::FK_F2);
    }
    ActivateFunctionKeys();
}

// Cuts the list from the front, one piece per turn. "GGA,GLL,GSA,GSV,RMC" has 19 characters, more
// than 15; the last comma among the first 14 is at index 11, so the first line is "GGA,GLL,GSA,"
// and the remaining 7 characters, "GSV,RMC", make the second. An empty list gives no lines.
std::vector<StringC> ConfigNmeaOutputDlgC::SummaryLines(const StringC& names)
{
    std::vector<StringC> lines;
    std::u16string_view rest = names.View();
    while (!rest.empty()) {
        std::size_t length = rest.size();
        if (length > SUMMARY_WIDTH) {
            // The longest beginning shorter than the width that ends with a
            // comma; a name too long for a line goes whole.
            const std::size_t comma = rest.substr(0, SUMMARY_WIDTH - 1).rfind(u',');
            // Without a comma in the first 14 characters the piece runs to the first comma after
            // them. If there is none at all, find gives npos, std::min falls back to the last
            // index and the piece is all that is left. At least one character is taken each turn,
            // so the loop ends.
            length = comma != std::u16string_view::npos ? comma + 1 : std::min(rest.find(u','), rest.size() - 1) + 1;
        }
        lines.emplace_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return lines;
}

void ConfigNmeaOutputDlgC::RefreshMessagesControl()
{
    // Paired with EndDraw at the end; the loops below leave by break and not by return, so the
    // pair is closed on each path.
    BeginDraw();
    m_poMessages->GetStringInputCtrl()->SetEmpty();
    for (GUI::ComboLineCtrlC*& line : m_apoMessagesCont) {
        if (line != nullptr) {
            (void)Expect(RemoveCtrl(line), __FILE__, __LINE__, "RemoveCtrl( m_apoMessagesCont[i] )");
            // The line is taken off the page before it is deleted, so the page is not left holding
            // a dead pointer; the null marks the slot as free.
            delete line;
            line = nullptr;
        }
    }
    StringC names;
    if (const ConfigNmeaOutputModelC* model = Model()) {
        for (const QCF::NmeaMessageCfgT& message : model->GetConfig().m_aMessageCfg) {
            if (message.use) {
                // The comma goes before each name but the first, so the list does not end with
                // one.
                if (!names.IsEmpty()) {
                    names += StringC(u",");
                }
                names += UTL::AsciiToUnicode(CIO::NMEA::getMessageName(message.getType()));
            }
        }
    }
    // New lines get their state here because closing the message list rebuilds the summary without
    // a call of OnOutputNMEAChanged.
    const bool on = IsOutputOn();
    std::size_t slot = 0;
    for (const StringC& text : SummaryLines(names)) {
        // Empty means that the first piece is not placed yet. SummaryLines gives no empty pieces,
        // so later ones go on to the extra lines.
        if (m_poMessages->GetStringInputCtrl()->GetValueStr().IsEmpty()) {
            m_poMessages->GetStringInputCtrl()->SetValueStr(text);
            continue;
        }
        // With the first line the summary has at most 1 + 10 = 11 lines.
        if (slot == MORE_LINES) {
            break; // no room left: the rest is not shown
        }
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        // LINE_MESSAGES_MORE is 4 and the last of the line ids, so the extra lines get 4 to 13 and
        // clash with no other LineIdT value.
        line->SetId(LINE_MESSAGES_MORE + static_cast<long>(slot));
        line->SetAutoColon(false);
        line->GetStringInputCtrl()->SetValueStr(text);
        SetOutputState(line, on ? GUI::BaseCtrlC::CS_FocusUnable : GUI::BaseCtrlC::CS_Disabled);
        if (!Expect(AddCtrl(line), __FILE__, __LINE__, "AddCtrl( m_apoMessagesCont[i] )")) {
            // A refused line does not belong to the page and is deleted here; its slot stays null
            // and the remaining pieces are dropped.
            delete line;
            break;
        }
        m_apoMessagesCont[slot++] = line;
    }
    EndDraw();
}

std::vector<StringC> ConfigNmeaOutputDlgC::GetSummary() const
{
    std::vector<StringC> lines;
    if (!m_poMessages->GetStringInputCtrl()->GetValueStr().IsEmpty()) {
        lines.push_back(m_poMessages->GetStringInputCtrl()->GetValueStr());
    }
    for (const GUI::ComboLineCtrlC* line : m_apoMessagesCont) {
        if (line != nullptr) {
            lines.push_back(line->GetStringInputCtrl()->GetValueStr());
        }
    }
    return lines;
}

bool ConfigNmeaOutputDlgC::ValidateTalkerId()
{
    // While the output is off any talker passes, as the talker line is disabled then and could not
    // be corrected.
    if (!IsOutputOn()) {
        return true;
    }
    const StringC talker = m_poTalkerID->GetStringInputCtrl()->GetValueStr();
    // The length is tested first, which keeps the reads of [0] and [1] inside the text: for "G"
    // the test ends at the length.
    if (talker.GetLength() == TALKER_CHARS && isTalkerChar(talker.View()[0]) && isTalkerChar(talker.View()[1])) {
        return true;
    }
    (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, TOK_TALKER_ID))); // an information: one answer
    (void)SetFocusCtrl(m_poTalkerID); // an editable line of this page
    return false;
}

// With the output off the port is left alone and this counts as success, so F1 can still store the
// off state.
bool ConfigNmeaOutputDlgC::ActivatePort() { return !IsOutputOn() || m_oPortDeviceCtrl.Activate(); }

void ConfigNmeaOutputDlgC::UpdateData()
{
    ConfigNmeaOutputModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    // Starts from a copy of the held entry, so what has no line of its own here, such as the
    // message settings, comes through unchanged.
    QCF::NmeaOutConfigItemC entry = model->GetConfig();
    entry.setActive(IsOutputOn());
    entry.setPortKind(CCF::InterfConfigItemC::PORT_KIND_SERIAL);
    // When the chosen port gives no number, the entry keeps the port it had.
    if (const std::optional<unsigned char> port = ABL::PortNumber(m_oPortDeviceCtrl.GetPort())) {
        entry.setPort(*port);
    }
    (void)UTL::UnicodeToAscii(m_poTalkerID->GetStringInputCtrl()->GetValueStr(), entry.m_acTalker); // checked before
    model->SetConfig(entry);
    model->Modified(true);
}

void ConfigNmeaOutputDlgC::OnF2Pressed()
{
    if (m_poController != nullptr) {
        m_poController->ShowMessagesPanel();
    }
}

// ----- controller -----

ConfigNmeaOutputControllerC::ConfigNmeaOutputControllerC()
{
    // The model starts as IT_FIRST; OnInitController settles which output it stands for.
    auto* model = new ConfigNmeaOutputModelC;
    (void)SetModel(model); // a configuration model: never refused
    (void)Expect(AddDialog(DLG_Main, new ConfigNmeaOutputDlgC(model, this)), __FILE__, __LINE__,
                 "AddDialog( DLG_Main, poDlg )");
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigNmeaOutputControllerC::OnInitController()
{
    // Started by a command the application says which output; made by id,
    // the controller's own id says it unless its maker set it.
    const GUI::ApplicationC* host = GetAppBaseHost();
    const long hostType = host != nullptr ? host->GetType() : 0;
    ConfigNmeaOutputModelC* model = GetNmeaModel();
    // A command wins over the controller's id: 805 gives the second output whatever the id is.
    // Without a command, or without a host (type 0), id 409 gives the second output, and any other
    // id leaves the type the model already has.
    if (hostType == COMMAND_FIRST || hostType == COMMAND_SECOND) {
        model->SetInterfaceType(hostType == COMMAND_SECOND ? ConfigNmeaOutputModelC::IT_SECOND
                                                           : ConfigNmeaOutputModelC::IT_FIRST);
    } else if (GetType() == CONTROLLER_SECOND) {
        model->SetInterfaceType(ConfigNmeaOutputModelC::IT_SECOND);
    }
    (void)SetActiveDialog(DLG_Main, false); // added at construction
    // Comes after the output is settled, since the title, the interface and the entry all depend
    // on the interface type.
    ABL::ConfigControllerC::OnInitController();
}

void ConfigNmeaOutputControllerC::ShowMessagesPanel()
{
    // Made only when there is none under this id. It gets the page's own model, where
    // RefreshMessagesControl later finds the messages chosen.
    if (GetController(CTL_Messages) == nullptr) {
        auto* messages = new ConfigNmeaMessagesControllerC(GetNmeaModel());
        if (!Expect(AddController(CTL_Messages, messages), __FILE__, __LINE__, "AddController( CTL_Messages )")) {
            delete messages;
            return;
        }
    }
    (void)SetActiveController(CTL_Messages, true); // there
}

void ConfigNmeaOutputControllerC::OnActiveControllerClosed(long controllerId, long reason)
{
    // Closing in any other way leaves the summary as it is. Only the summary is rebuilt, because
    // RefreshControls would put the model's values over a talker or port not stored yet.
    if (controllerId == CTL_Messages && reason == GUI::EC_KEY_CONT) {
        if (ConfigNmeaOutputDlgC* dialog = GetMainDialog()) {
            dialog->RefreshMessagesControl();
        }
    }
}

void ConfigNmeaOutputControllerC::OnF1Pressed()
{
    ConfigNmeaOutputDlgC* dialog = GetMainDialog();
    ConfigNmeaOutputModelC* model = GetNmeaModel();
    // ValidateTalkerId shows its own message, so nothing more is said here.
    if (dialog == nullptr || model == nullptr || !dialog->ValidateTalkerId()) {
        return;
    }
    // The model has not been changed yet, so a refused port leaves nothing to undo there.
    if (!dialog->ActivatePort()) {
        dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    // Both entries have to be current before SaveChanges: this call takes the other output's from
    // the set, UpdateData the edited one from the lines.
    model->ReloadSecoundConfig();
    dialog->UpdateData();
    if (!SaveChanges(false)) {
        dialog->GetPortDeviceCtrl()->PutBack(); // all or nothing: the port and its old users as they were
        dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
