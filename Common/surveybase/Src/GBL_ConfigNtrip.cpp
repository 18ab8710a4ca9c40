/*
 * Shows and edits the NTRIP login and mountpoint settings, as a page for a client or a server, and
 * lets the client pick the mountpoint from the caster's source table. The dialog copies texts
 * between its lines and the options model; the controller passes them on to the real-time mode
 * model on F1. F5 only sends a notification, while RequestSourceTable activates the settings,
 * loads the table and opens the list. The picked mountpoint goes into the dialog's line and
 * reaches the models with the next F1. A flag keeps the return from the list from refreshing that
 * line away.
 */
#include "GBL_ConfigNtrip.h"

#include "GBL_Assert.h"
#include "GBL_ConfigMountpnt.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_NTRIP_HELP_TOK = 8281;
constexpr short CONFIG_NTRIP_COLON_POSITION = 81;
constexpr unsigned short CONFIG_NTRIP_P_USER_ID_TOK = 7569;
constexpr unsigned short CONFIG_NTRIP_P_CONTINUE_TOK = 5431;
constexpr unsigned short CONFIG_NTRIP_P_PASSWORD_TOK = 8253;
constexpr unsigned short P_MOUNTPNT_TOK = 8280;
constexpr unsigned short SOURCE_TABLE_KEY_TOK = 8254;
constexpr unsigned long MSG_NO_SOURCE_TABLE = 978;
// The source table's close code that keeps the typed mountpoint.
constexpr long SOURCE_TABLE_LEFT = 2;

// Creates one text line with the shared length limit. The caller still has to add it to the
// dialog.
GUI::ComboLineCtrlC* NewNtripLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->SetTextTok(label);
    line->GetStringInputCtrl()->SetCharsCountMax(ConfigNTripDlgC::ucNTRIP_CHARS_COUNT_MAX);
    line->SetEmptyAllowed(true); // incomplete settings are said by the screen's CONT
    return line;
}

// Gives an empty text for a null line. The server page has no user id lines, so this and ShowText
// let shared code run in both modes.
StringC TextOf(const GUI::ComboLineCtrlC* line)
{
    return line != nullptr ? line->GetStringInputCtrl()->GetValueStr() : StringC();
}

void ShowText(GUI::ComboLineCtrlC* line, const StringC& text)
{
    if (line != nullptr) {
        line->GetStringInputCtrl()->SetValueStr(text);
    }
}

} // namespace

ConfigNTripDlgC::ConfigNTripDlgC(ConfigAddOptionsModelC* model, ModeT mode) : m_mode(mode)
{
    SetHelpTok(CONFIG_NTRIP_HELP_TOK);
    SetColonPosLong(CONFIG_NTRIP_COLON_POSITION);
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // On the server page both user id pointers stay null, and the methods below test them before
    // use.
    if (mode == NM_Client) {
        m_pUserIdCtrl = NewNtripLine(LID_UserId, CONFIG_NTRIP_P_USER_ID_TOK);
        m_pUserIdContCtrl = NewNtripLine(LID_UserIdCont, CONFIG_NTRIP_P_CONTINUE_TOK);
    }
    m_pPasswordCtrl = NewNtripLine(LID_Password, CONFIG_NTRIP_P_PASSWORD_TOK);
    m_pPasswordCtrl->GetStringInputCtrl()->SetPasswordMode(true);
    m_pMountpntCtrl = NewNtripLine(LID_Mountpnt, P_MOUNTPNT_TOK);

    // The server's lines sit at the height of the client's password and
    // mountpoint lines.
    const int emptyLinesAbove = mode == NM_Client ? 1 : 3;
    for (int i = 0; i < emptyLinesAbove; ++i) {
        (void)InsertEmptyLine();
    }
    if (mode == NM_Client) {
        (void)Expect(AddCtrl(m_pUserIdCtrl), __FILE__, __LINE__, "AddCtrl( m_pUserIdCtrl )");
        (void)Expect(AddCtrl(m_pUserIdContCtrl), __FILE__, __LINE__, "AddCtrl( m_pUserIdContCtrl )");
    }
    (void)Expect(AddCtrl(m_pPasswordCtrl), __FILE__, __LINE__, "AddCtrl( m_pPasswordCtrl )");
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_pMountpntCtrl), __FILE__, __LINE__, "AddCtrl( m_pMountpntCtrl )");
}

bool ConfigNTripDlgC::SetModel(GUI::ModelC* model)
{
    // A model of another type is refused and the handler keeps the one it had. Null is let through
    // to the base class.
    if (model != nullptr && dynamic_cast<ConfigAddOptionsModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

void ConfigNTripDlgC::EnableNtripCtrls(bool enable)
{
    for (GUI::ComboLineCtrlC* line : {m_pUserIdCtrl, m_pUserIdContCtrl, m_pPasswordCtrl, m_pMountpntCtrl}) {
        if (line != nullptr) {
            ABL::SetLineEditable(line, enable);
        }
    }
}

void ConfigNTripDlgC::RefreshControls()
{
    const ConfigAddOptionsModelC* model = GetOptionsModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        GUI::StandardDialogC::RefreshControls();
        return;
    }
    const bool locked = IsRealTimeConfigLocked();
    // The lines can be edited only while the caster type is 1 and the real-time configuration is
    // not locked. The texts below are filled in either way, so a locked page still shows its
    // settings.
    EnableNtripCtrls(model->GetCasterType() == 1 && !locked);
    if (m_pUserIdCtrl != nullptr && m_pUserIdContCtrl != nullptr) {
        // This copy has to outlive the view below, which points into its characters.
        const StringC userId = model->GetNtripUserId();
        const std::u16string_view user = userId.View();
        // Splits the user id at the length limit of one line. An id one character longer than the
        // limit puts its last character on the second line; a shorter one leaves the second line
        // empty, as substr at the very end is valid.
        const std::size_t first = std::min<std::size_t>(user.size(), ucNTRIP_CHARS_COUNT_MAX);
        ShowText(m_pUserIdCtrl, StringC(user.substr(0, first)));
        ShowText(m_pUserIdContCtrl, StringC(user.substr(first)));
    }
    ShowText(m_pPasswordCtrl, model->GetNtripPassword());
    ShowText(m_pMountpntCtrl, model->GetNtripMountPnt());
    GUI::StandardDialogC::RefreshControls();
}

void ConfigNTripDlgC::UpdateData()
{
    ConfigAddOptionsModelC* model = GetOptionsModel();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return;
    }
    // Joins the two parts without a separator, the reverse of the split in RefreshControls. "ab"
    // and "cd" are stored as "abcd", and a later refresh fills the first line before using the
    // second. On the server page the stored user id is left as it is.
    if (m_pUserIdCtrl != nullptr && m_pUserIdContCtrl != nullptr) {
        model->SetNtripUserId(TextOf(m_pUserIdCtrl) + TextOf(m_pUserIdContCtrl));
    }
    model->SetNtripPassword(TextOf(m_pPasswordCtrl));
    model->SetNtripMountPnt(TextOf(m_pMountpntCtrl));
    model->Modified(true);
}

// Checks the lines from top to bottom and returns the first one without text, or null when the
// settings are complete.
GUI::ComboLineCtrlC* ConfigNTripDlgC::GetFirstEmptyCtrl() const
{
    // The two lines hold one user id, so it counts as missing only when both are empty.
    if (m_mode == NM_Client && TextOf(m_pUserIdCtrl).IsEmpty() && TextOf(m_pUserIdContCtrl).IsEmpty()) {
        return m_pUserIdCtrl;
    }
    if (TextOf(m_pPasswordCtrl).IsEmpty()) {
        return m_pPasswordCtrl;
    }
    if (TextOf(m_pMountpntCtrl).IsEmpty()) {
        return m_pMountpntCtrl;
    }
    return nullptr;
}

StringC ConfigNTripDlgC::GetMountpntText() const
{
    return TextOf(m_pMountpntCtrl);
}

void ConfigNTripDlgC::SetMountpntText(const StringC& text)
{
    ShowText(m_pMountpntCtrl, text);
}

ConfigNtripControllerC::ConfigNtripControllerC(ConfigAddOptionsModelC* model, ConfigNTripDlgC::ModeT mode)
    : m_mode(mode)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    (void)Expect(AddDialog(AROD_Ntrip, new ConfigNTripDlgC(model, mode)), __FILE__, __LINE__,
                 "AddDialog( AROD_Ntrip, poDialog )");
    (void)SetActiveDialog(AROD_Ntrip, false); // added just above
    // The source table key exists on the client page only, which is why UpdateSourceTableKey
    // returns early for a server.
    if (mode == ConfigNTripDlgC::NM_Client) {
        SetFunctionKey(GUI::FK_F5, FKDef(0, SOURCE_TABLE_KEY_TOK, FKDef::FLAG_ENABLED, this));
    }
}

// Prepares the source table list without showing it; RequestSourceTable activates it once there
// are entries.
void ConfigNtripControllerC::OnInitController()
{
    auto* mountpnts = new ConfigMountpntModelC;
    if (!Expect(m_oConfigMountpntModelHandler.SetModel(mountpnts), __FILE__, __LINE__,
                "m_oConfigMountpntModelHandler.SetModel( poMountpntModel )")) {
        // The handler did not take the model, so it is deleted here. The list controller is not
        // created, as it would have no model to work on.
        delete mountpnts;
        return;
    }
    // Gets the same model pointer as the handler, so the index chosen in the list can be read back
    // in OnActiveControllerClosed.
    auto* table = new NtripSrcTableControllerC(mountpnts);
    if (!Expect(AddController(MC_NtripSrcTable, table), __FILE__, __LINE__,
                "AddController( MC_NtripSrcTable, poSrcTableController )")) {
        delete table;
    }
    ABL::ConfigControllerC::OnInitController();
}

ConfigMountpntModelC* ConfigNtripControllerC::GetMountpntModel() const
{
    return static_cast<ConfigMountpntModelC*>(m_oConfigMountpntModelHandler.GetModel());
}

// This model receives the texts on F1 and supplies the activation data in RequestSourceTable.
// While it is null, F1 stores the options only and a source table request does nothing.
void ConfigNtripControllerC::SetRtmModel(ConfigRealTimeModeModelC* model)
{
    (void)Expect(m_oRtmModelHandler.SetModel(model), __FILE__, __LINE__, "m_oRtmModelHandler.SetModel( poRtmModel )");
}

// Follows the same two conditions as the page's lines, so that the key is off whenever the
// mountpoint line cannot be edited.
void ConfigNtripControllerC::UpdateSourceTableKey(bool useNtrip)
{
    if (m_mode != ConfigNTripDlgC::NM_Client) {
        return;
    }
    if (useNtrip && !IsRealTimeConfigLocked()) {
        EnableFunctionKey(GUI::FK_F5);
    } else {
        DisableFunctionKey(GUI::FK_F5);
    }
}

// Expects the current page texts to be in the real-time mode model already, since it reads the
// activation data from there and not from the lines.
void ConfigNtripControllerC::RequestSourceTable()
{
    ConfigRealTimeModeModelC* rtm = GetRtmModel();
    ConfigMountpntModelC* mountpnts = GetMountpntModel();
    const ConfigNTripDlgC* dialog = GetNtripDialog();
    if (rtm == nullptr || mountpnts == nullptr || dialog == nullptr) {
        return;
    }
    // The correction input asks the caster: it runs with the settings the
    // page pair has just handed to the real-time mode model.
    QCF::RtmeInConfigC rtmeIn;
    QCF::RtmeOutConfigC rtmeOut;
    rtm->GetActivationData(rtmeIn, rtmeOut);
    const CCF::ConfigSetProxyPtrT proxy = rtm->GetConfigSetProxy();
    // Both parts are checked before either is activated, so an inconsistent output does not leave
    // a new input running with it. If a check fails the table is still requested, with the
    // settings active until then.
    if (rtmeIn.checkConsistency(proxy) == CPI::RC_OK && rtmeOut.checkConsistency(proxy) == CPI::RC_OK) {
        (void)Expect(rtmeIn.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == oRtmeIn.activate(poConfigSetProxy)");
        (void)Expect(rtmeOut.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == oRtmeOut.activate(poConfigSetProxy)");
    }
    // Taken from the line and not from the stored options, so text typed but not saved is also
    // found. It has to be set before the list is activated, because the list looks for its row at
    // that moment.
    mountpnts->m_oMountpntText = dialog->GetMountpntText();
    if (!mountpnts->LoadSourceTable()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_SOURCE_TABLE, 0));
        return;
    }
    // Remembered only if the list really opened; otherwise the next activation would skip a
    // refresh that is due.
    m_sourceTableShown = Expect(SetActiveController(MC_NtripSrcTable, true), __FILE__, __LINE__,
                                "SetActiveController( MC_NtripSrcTable, true )");
}

void ConfigNtripControllerC::OnControllerActivated()
{
    // Coming back from the list, the lines stay as they are. A refresh would put the stored
    // mountpoint over the one just picked, or over text not yet saved.
    if (m_sourceTableShown) {
        m_sourceTableShown = false;
    } else if (ConfigNTripDlgC* dialog = GetNtripDialog()) {
        dialog->RefreshControls();
        // The General tab reads the set when it is first shown, after the
        // screen set this key: the key follows the choice read.
        if (const ConfigAddOptionsModelC* model = GetOptionsModel()) {
            UpdateSourceTableKey(model->GetCasterType() == 1);
        }
    }
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigNtripControllerC::OnActiveControllerClosed(long id, long code)
{
    ConfigMountpntModelC* mountpnts = GetMountpntModel();
    if (!Expect(mountpnts != nullptr, __FILE__, __LINE__, "NULL != poMountpntModel")) {
        return;
    }
    // Other child controllers and the close code 2 leave the mountpoint line as typed. Any other
    // code takes the selected entry.
    if (id != MC_NtripSrcTable || code == SOURCE_TABLE_LEFT) {
        return;
    }
    const std::vector<ConfigMountpntModelC::EntryT>& entries = mountpnts->GetEntries();
    const auto index = static_cast<std::size_t>(mountpnts->m_sSelectedIndex);
    // The sign is tested on the short itself, as the cast turns a negative index into a huge one.
    // An index past the end, or an empty table, leaves the line unchanged.
    if (mountpnts->m_sSelectedIndex < 0 || index >= entries.size()) {
        return;
    }
    const StringC picked = UTL::AsciiToUnicode(entries[index].szMountpoint, sizeof entries[index].szMountpoint);
    if (ConfigNTripDlgC* dialog = GetNtripDialog();
        Expect(dialog != nullptr, __FILE__, __LINE__, "NULL != poNtripDialog")) {
        // Changes the line only. The options model gets the new mountpoint from UpdateData when F1
        // is pressed.
        dialog->SetMountpntText(picked);
    }
    mountpnts->m_oMountpntText = picked;
}

void ConfigNtripControllerC::OnF1Pressed()
{
    ConfigNTripDlgC* dialog = GetNtripDialog();
    ConfigAddOptionsModelC* model = GetOptionsModel();
    if (dialog == nullptr || model == nullptr) {
        return;
    }
    // Has to come before SaveChanges and the copying below, as both work from the options model
    // and not from the lines.
    dialog->UpdateData();
    (void)Expect(SaveChanges(false), __FILE__, __LINE__, "SaveChanges(false)");
    // Without a real-time mode model the options are already saved at this point, and only the
    // hand-over is left out.
    ConfigRealTimeModeModelC* rtm = GetRtmModel();
    if (rtm == nullptr) {
        return;
    }
    // UpdateData has just marked the options model modified: the page's
    // texts always reach the real-time mode model, also when the store
    // above has cleared the mark.
    if (m_mode == ConfigNTripDlgC::NM_Client) {
        // Skipped for a server, whose page has no user id lines; the id already in the real-time
        // mode model stays as it is.
        rtm->SetNtripUserId(model->GetNtripUserId());
    }
    rtm->SetNtripPassword(model->GetNtripPassword());
    rtm->SetNtripMountPnt(model->GetNtripMountPnt());
    rtm->Modified(true);
}

// Tells the observers that the table is wanted and does not call RequestSourceTable itself, which
// leaves room to hand the page's settings to the real-time mode model first.
void ConfigNtripControllerC::OnF5Pressed()
{
    m_sourceTableSubject.Notify(NE_SourceTableRequested, 0);
}

} // namespace GBL
