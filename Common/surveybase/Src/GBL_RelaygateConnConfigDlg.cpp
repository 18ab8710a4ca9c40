/*
 * Lets the user view and change the connection settings of a device reached through a proxy. The
 * constructor builds the fixed lines, and the first activation fills them from the device. One
 * further line, m_poRefInputCtrl, depends on the chosen selection: OnRefSelectChanged replaces it,
 * and StoreSettings reads it back according to the same selection. F1 stores and closes. If the
 * device does not answer, m_bNoAnswer makes F1 close without storing.
 */
#include "GBL_RelaygateConnConfigDlg.h"

#include "GBL_Assert.h"

#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <cmath>
#include <vector>

namespace GBL {

namespace {

constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_CAPTION_TOK = 7546;
constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_TITLE_TOK = 4097;
constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_HELP_TOK = 4096;
constexpr unsigned short P_PROFILE_TOK = 4245;
constexpr unsigned short P_PROFILE_NO_TOK = 4244;
constexpr unsigned short P_REF_SELECT_TOK = 4095;
constexpr unsigned short P_PHONE_NO_TOK = 4089;
constexpr unsigned short P_SERVER_ADR_TOK = 8132;
constexpr unsigned short P_FREQUENCY_TOK = 6055;
constexpr unsigned short P_STATION_NO_TOK = 4088;
constexpr unsigned short SERVER_ADDRESS_NAME_TOK = 4087;
constexpr unsigned short V_NONE_TOK = 6637;
constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_NO_RESPONSE_TOK = 5273;
constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_CONT_TOK = 6225;
constexpr short RELAYGATE_CONN_CONFIG_DLG_COLON_POSITION = 99;
// The one event both change handlers react to. RefreshControls passes it too when it calls a
// handler directly.
constexpr unsigned short RELAYGATE_CONN_CONFIG_DLG_SELECTION_CHANGED = 1;
// Lies outside the 0 to 255 of the profile number line, so it cannot match a real profile.
constexpr long NO_PROFILE = -1;

using Device = CCF::ITF::RelaygateDevDataC;

// The selections in the order the line offers them.
struct SelectionItemT {
    unsigned short token;
    long id;
};
// The row order sets only the display order. The code reads back the id, so rows can be moved
// without changing what is stored.
constexpr SelectionItemT SELECTIONS[] = {
    {4094, Device::SELECTION_NONE},      {4093, Device::SELECTION_FREQUENCY},
    {4092, Device::SELECTION_PHONE_NUMBER}, {4091, Device::SELECTION_STATION_NUMBER},
    {4090, Device::SELECTION_SERVER_ADDRESS},
};

// Comes back without entries; the caller fills the list and adds the line to the dialog.
GUI::ComboLineCtrlC* NewRelaygateChoiceLine(unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetTextTok(label);
    return line;
}

GUI::ComboLineCtrlC* NewRelaygateTextLine(unsigned short label, long maxCharacters, const char* value)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetTextTok(label);
    line->GetStringInputCtrl()->SetCharsCountMax(maxCharacters);
    line->GetStringInputCtrl()->SetValueStr(UTL::AsciiToUnicode(value));
    return line;
}

// Used for the phone number and the server address alike, though the buffer has the phone number's
// size; the length limits of both lines must leave room in it for the terminator.
std::string LineAscii(const GUI::ComboLineCtrlC* line)
{
    char text[CCF::ITF::RelaygateDevDataC::PHONE_NUMBER_SIZE] = {};
    (void)UTL::UnicodeToAscii(line->GetStringInputCtrl()->GetValueStr(), text); // the line holds at most 20
    return text;
}

} // namespace

RelaygateConnConfigDlgC::RelaygateConnConfigDlgC(CCF::ITF::RelaygateProxyC* proxy, bool continueWithoutAnswer)
    : m_oProfileObserver(&RelaygateConnConfigDlgC::OnProfileChanged, this),
      m_oSelectionObserver(&RelaygateConnConfigDlgC::OnRefSelectChanged, this), m_poProxy(proxy),
      m_bContinueWithoutAnswer(continueWithoutAnswer)
{
    SetCaptionTok(RELAYGATE_CONN_CONFIG_DLG_CAPTION_TOK);
    SetTitleTok(RELAYGATE_CONN_CONFIG_DLG_TITLE_TOK);
    SetHelpTok(RELAYGATE_CONN_CONFIG_DLG_HELP_TOK);
    SetColonPosLong(RELAYGATE_CONN_CONFIG_DLG_COLON_POSITION);
    (void)InsertEmptyLine();
    m_poProfileCtrl = NewRelaygateChoiceLine(P_PROFILE_TOK);
    Expect(AddCtrl(m_poProfileCtrl), __FILE__, __LINE__, "AddCtrl( m_poProfileCtrl )");
    (void)InsertEmptyLineHalf();
    // Shows the number of the profile chosen above. It cannot take the focus, so the user changes
    // it only through the profile list. Empty is allowed because there is no number to show when
    // the device does not answer.
    m_poProfileNoCtrl = ABL::NewValueLine(0, P_PROFILE_NO_TOK, GUI::ComboLineCtrlC::IC_Integer, 0, 255, 0);
    m_poProfileNoCtrl->SetEmptyAllowed(true);
    Expect(m_poProfileNoCtrl->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable), __FILE__, __LINE__,
           "m_poProfileNoCtrl->SetCtrlState( CS_FocusUnable )");
    Expect(AddCtrl(m_poProfileNoCtrl), __FILE__, __LINE__, "AddCtrl( m_poProfileNoCtrl )");
    (void)InsertEmptyLine();
    (void)InsertEmptyLineHalf();
    m_poRefSelectCtrl = NewRelaygateChoiceLine(P_REF_SELECT_TOK);
    for (const SelectionItemT& item : SELECTIONS) {
        Expect(m_poRefSelectCtrl->GetComboBoxCtrl()->AddItemTok(item.token, 0, item.id) >= 0, __FILE__, __LINE__,
               "m_poRefSelectCtrl->AddItemTok( ... ) >= 0");
    }
    Expect(AddCtrl(m_poRefSelectCtrl), __FILE__, __LINE__, "AddCtrl( m_poRefSelectCtrl )");
    // Attached after the selection entries are in, so filling that list does not run the handlers
    // on a half-built dialog.
    m_oProfileObserver.Attach(m_poProfileCtrl->GetSubject());
    m_oSelectionObserver.Attach(m_poRefSelectCtrl->GetSubject());
    SetFunctionKey(GUI::FK_F1, FKDef(RELAYGATE_CONN_CONFIG_DLG_CONT_TOK, this));
}

RelaygateConnConfigDlgC::~RelaygateConnConfigDlgC()
{
    // The observers call into this object, so they are released before its members go. After a
    // missing answer the profile observer was already detached, so Detach has to bear a second
    // call.
    m_oProfileObserver.Detach();
    m_oSelectionObserver.Detach();
}

void RelaygateConnConfigDlgC::OnDialogActivated()
{
    // The flag is set before the read, so a device that failed to answer is not asked again on the
    // next activation either.
    if (!m_bRead) {
        m_bRead = true; // the device is asked once; coming back keeps what the user set
        RefreshControls();
    }
    StandardDialogC::OnDialogActivated();
}

void RelaygateConnConfigDlgC::RefreshControls()
{
    GUI::ComboBoxCtrlC* profiles = m_poProfileCtrl->GetComboBoxCtrl();
    profiles->RemoveAllItems();
    std::vector<CCF::ITF::RelaygateProxyC::ProfileEntryT> list;
    // A null proxy is treated like a device that does not answer; the null test must come first.
    if (!m_poProxy || m_poProxy->getProfileList(list) != CPI::RC_OK) {
        Expect(profiles->AddItemTok(V_NONE_TOK, 0, NO_PROFILE) >= 0 && profiles->SetSelectedId(NO_PROFILE), __FILE__,
               __LINE__, "m_poProfileCtrl->AddItemTok( V_NONE_TOK ) >= 0");
        m_poProfileNoCtrl->GetValueInputCtrl()->SetEmpty();
        OnRefSelectChanged(RELAYGATE_CONN_CONFIG_DLG_SELECTION_CHANGED, 0);
        // F1 stays usable only if the creator of the dialog allowed going on without an answer; it
        // then closes without storing.
        if (!m_bContinueWithoutAnswer) {
            DisableFunctionKey(GUI::FK_F1);
        }
        // The list now holds only the entry for none. With the observer still attached, choosing
        // it would send -1 to a line that takes 0 to 255.
        m_oProfileObserver.Detach();
        m_bNoAnswer = true;
        ShowMsgTok(RELAYGATE_CONN_CONFIG_DLG_NO_RESPONSE_TOK);
        ABL::LogMessage(ABL::szLogNoResponseFromDevice);
        return;
    }
    // The profile number serves as the entry's id. Profile 7, for instance, is read back as 7 by
    // OnProfileChanged and StoreSettings, wherever it stands in the list.
    for (const auto& entry : list) {
        Expect(profiles->AddItemStr(UTL::AsciiToUnicode(entry.name), entry.profileNumber) >= 0, __FILE__, __LINE__,
               "m_poProfileCtrl->AddItemStr( ... ) >= 0");
    }
    const unsigned char current = m_poProxy->getCurrentProfileNumber();
    Expect(profiles->SetSelectedId(current), __FILE__, __LINE__,
           "m_poProfileCtrl->SetSelectedId( m_poProxy->getCurrentProfileNumber() )");
    ABL::ShowValue(m_poProfileNoCtrl, current);
    Expect(m_poRefSelectCtrl->GetComboBoxCtrl()->SetSelectedId(m_poProxy->getSelection()), __FILE__, __LINE__,
           "m_poRefSelectCtrl->SetSelectedId( m_poProxy->getSelection() )");
    // Called directly so that the input line exists even if setting the selection raised no event.
    // A second run does no harm, since the handler removes the previous line first.
    OnRefSelectChanged(RELAYGATE_CONN_CONFIG_DLG_SELECTION_CHANGED, 0);
    StandardDialogC::RefreshControls();
}

void RelaygateConnConfigDlgC::OnProfileChanged(unsigned short event, unsigned long)
{
    if (event == RELAYGATE_CONN_CONFIG_DLG_SELECTION_CHANGED) {
        ABL::ShowValue(m_poProfileNoCtrl, static_cast<double>(m_poProfileCtrl->GetComboBoxCtrl()->GetSelectedId()));
    }
}

void RelaygateConnConfigDlgC::OnRefSelectChanged(unsigned short event, unsigned long)
{
    if (event != RELAYGATE_CONN_CONFIG_DLG_SELECTION_CHANGED) {
        return;
    }
    // The old line is taken out of the dialog before it is deleted, so the dialog does not keep a
    // dangling pointer. Clearing the member matters for a selection without an input line, where
    // no new one is assigned.
    if (m_poRefInputCtrl != nullptr) {
        Expect(RemoveCtrl(m_poRefInputCtrl), __FILE__, __LINE__, "RemoveCtrl( m_poRefInputCtrl )");
        delete m_poRefInputCtrl;
        m_poRefInputCtrl = nullptr;
    }
    const bool proxy = bool(m_poProxy);
    switch (m_poRefSelectCtrl->GetComboBoxCtrl()->GetSelectedId()) {
    case Device::SELECTION_PHONE_NUMBER: {
        // Zeroed first, so without a proxy the line starts out empty; && keeps the call from a
        // null proxy.
        char number[Device::PHONE_NUMBER_SIZE] = {};
        Expect(proxy && m_poProxy->getPhoneNumber(number) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == m_poProxy->getPhoneNumber( szPhoneNo )");
        m_poRefInputCtrl = NewRelaygateTextLine(P_PHONE_NO_TOK, PHONE_NO_LEN_MAX, number);
        break;
    }
    case Device::SELECTION_SERVER_ADDRESS: {
        char address[Device::SERVER_ADDRESS_SIZE] = {};
        Expect(proxy && m_poProxy->getServerAdress(address) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == m_poProxy->getServerAdress( szServerAdr )");
        m_poRefInputCtrl = NewRelaygateTextLine(P_SERVER_ADR_TOK, SERVER_ADR_LEN_MAX, address);
        break;
    }
    case Device::SELECTION_FREQUENCY:
        m_poRefInputCtrl = ABL::NewValueLine(0, P_FREQUENCY_TOK, GUI::ComboLineCtrlC::IC_Value, 0.0, FREQUENCY_MAX, 4);
        m_poRefInputCtrl->GetValueInputCtrl()->SetUnitStr(u"MHz");
        ABL::ShowValue(m_poRefInputCtrl, proxy ? m_poProxy->getFrequency() : 0.0);
        break;
    case Device::SELECTION_STATION_NUMBER:
        m_poRefInputCtrl =
            ABL::NewValueLine(0, P_STATION_NO_TOK, GUI::ComboLineCtrlC::IC_Integer, 0, STATION_NUMBER_MAX, 0);
        ABL::ShowValue(m_poRefInputCtrl, proxy ? m_poProxy->getStationNumber() : 0);
        break;
    default:
        // Leaves m_poRefInputCtrl null. Code that uses the line must rule this case out first, as
        // the switch in StoreSettings does.
        return; // no input line
    }
    Expect(AddCtrl(m_poRefInputCtrl), __FILE__, __LINE__, "AddCtrl( m_poRefInputCtrl )");
}

// Needs a proxy; OnF1Pressed checks that. Returns false only for an empty phone number or server
// address. A setter that fails is reported through Expect, but the remaining steps still run and
// the result is true.
bool RelaygateConnConfigDlgC::StoreSettings()
{
    const long selection = m_poRefSelectCtrl->GetComboBoxCtrl()->GetSelectedId();
    switch (selection) {
    case Device::SELECTION_PHONE_NUMBER:
        // Tested before the first setter, so a refusal leaves the device's settings untouched.
        if (m_poRefInputCtrl->IsEmpty()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, P_PHONE_NO_TOK))); // acknowledged only
            (void)m_poRefInputCtrl->SetFocus();
            return false;
        }
        Expect(m_poProxy->setPhoneNumber(LineAscii(m_poRefInputCtrl).c_str()) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == m_poProxy->setPhoneNumber( szPhoneNo )");
        break;
    case Device::SELECTION_SERVER_ADDRESS:
        if (m_poRefInputCtrl->IsEmpty()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, SERVER_ADDRESS_NAME_TOK))); // acknowledged
            (void)m_poRefInputCtrl->SetFocus();
            return false;
        }
        Expect(m_poProxy->setServerAdress(LineAscii(m_poRefInputCtrl).c_str()) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == m_poProxy->setServerAdress( szServerAdr )");
        break;
    case Device::SELECTION_FREQUENCY:
        Expect(m_poProxy->setFrequency(ABL::ValueOf(m_poRefInputCtrl)) == CPI::RC_OK, __FILE__, __LINE__,
               "RC_OK == m_poProxy->setFrequency( dFrequency )");
        break;
    case Device::SELECTION_STATION_NUMBER:
        // Rounded, because the line delivers a floating-point value: 41.9999 becomes 42, where a
        // plain cast would give 41.
        Expect(m_poProxy->setStationNumber(static_cast<unsigned short>(std::lround(ABL::ValueOf(m_poRefInputCtrl)))) ==
                   CPI::RC_OK,
               __FILE__, __LINE__, "RC_OK == m_poProxy->setStationNumber( usStationNo )");
        break;
    default:
        break;
    }
    // Reached for every selection, including the one without a value, which stores nothing but
    // itself and the profile.
    Expect(m_poProxy->setSelection(static_cast<SelectionT>(selection)) == CPI::RC_OK, __FILE__, __LINE__,
           "RC_OK == m_poProxy->setSelection( eSelection )");
    Expect(m_poProxy->setProfile(static_cast<unsigned char>(m_poProfileCtrl->GetComboBoxCtrl()->GetSelectedId())) ==
               CPI::RC_OK,
           __FILE__, __LINE__, "RC_OK == m_poProxy->setProfile( ucProfile )");
    // Comes last, after value, selection and profile have been handed over, so that they are
    // activated together.
    Expect(m_poProxy->activateChanges() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == m_poProxy->activateChanges()");
    return true;
}

void RelaygateConnConfigDlgC::OnF1Pressed()
{
    // The order counts: StoreSettings runs only with an answer and a proxy. If either is missing,
    // the dialog closes with nothing written.
    if (!m_bNoAnswer && m_poProxy && !StoreSettings()) {
        return; // said; the dialog stays
    }
    Expect(Close(GUI::EC_KEY_CONT), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

} // namespace GBL
