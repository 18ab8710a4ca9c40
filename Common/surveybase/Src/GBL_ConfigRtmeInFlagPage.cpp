/*
 * Shows a yes/no choice for one bit of the flags byte in the first real-time input entry and
 * stores it. The page description passed to the controller supplies the bit, the texts and the
 * setter to call on the real-time mode model. On activation the controller loads the item through
 * that model's set and refreshes the line. On F1 the choice goes into the page's own model, then
 * into the set and, if it changed, into the real-time mode model, which therefore has to be
 * supplied before the page is activated.
 */
#include "GBL_ConfigRtmeInFlagPage.h"

#include "GBL_Assert.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_RTME_IN_FLAG_PAGE_TOK_CAPTION = 7546;
constexpr short CONFIG_RTME_IN_FLAG_PAGE_COLON_POSITION = 171;
constexpr unsigned short TOK_YES = 6431;
constexpr unsigned short TOK_NO = 6432;
constexpr long LINE_FLAG = 1;

} // namespace

void ConfigRtmeInFlagModelC::SetRtmeIn(const QCF::RtmeInConfigC& rtmeIn)
{
    m_rtmeIn = rtmeIn;
    // IsFlagSet and SetFlag use front(), which is undefined on an empty vector, so at least one
    // entry has to exist.
    if (m_rtmeIn.m_vecItems.empty()) {
        m_rtmeIn.m_vecItems.emplace_back();
    }
}

// The member is a mask, not a bit number. With mask 2, switching on turns flags 5 into 7 and
// switching off turns 7 back into 5; the other bits stay.
void ConfigRtmeInFlagModelC::SetFlag(bool on)
{
    uint8_t& flags = m_rtmeIn.m_vecItems.front().m_ucEngineFlags;
    flags = static_cast<uint8_t>(on ? flags | m_bit : flags & ~m_bit);
}

ConfigRtmeInFlagDlgC::ConfigRtmeInFlagDlgC(const RtmeInFlagPageT& page)
    : m_flag(ABL::NewChoiceLine(LINE_FLAG, page.label, {{TOK_YES, ID_YES}, {TOK_NO, ID_NO}}))
{
    SetCaptionTok(CONFIG_RTME_IN_FLAG_PAGE_TOK_CAPTION);
    SetTitleTok(page.title);
    SetHelpTok(page.help);
    SetColonPosLong(CONFIG_RTME_IN_FLAG_PAGE_COLON_POSITION);
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_flag), __FILE__, __LINE__, "AddCtrl( m_poFlag )");
}

// Refuses models of another type because GetFlagModel casts without a check. Null is accepted, and
// the refresh and update methods test for it.
bool ConfigRtmeInFlagDlgC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<ConfigRtmeInFlagModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

void ConfigRtmeInFlagDlgC::RefreshControls()
{
    if (const ConfigRtmeInFlagModelC* model = GetFlagModel()) {
        (void)Expect(m_flag->GetComboBoxCtrl()->SetSelectedId(model->IsFlagSet() ? ID_YES : ID_NO), __FILE__,
                     __LINE__, "m_poFlag->GetComboBoxCtrl()->SetSelectedId( lId )");
    }
    // While the configuration is locked, the flag is still shown but can't be changed.
    if (IsRealTimeConfigLocked()) {
        (void)m_flag->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfigRtmeInFlagDlgC::UpdateData()
{
    ConfigRtmeInFlagModelC* model = GetFlagModel();
    const bool on = ABL::SelectedChoice(m_flag) == ID_YES;
    // Marks the model only on a real change, since OnF1Pressed uses that mark to decide whether
    // the real-time mode model is touched.
    if (model != nullptr && on != model->IsFlagSet()) {
        model->SetFlag(on);
        model->Modified(true);
    }
}

ConfigRtmeInFlagControllerC::ConfigRtmeInFlagControllerC(const RtmeInFlagPageT& page)
    : m_page(page), m_dialog(new ConfigRtmeInFlagDlgC(page))
{
    auto* model = new ConfigRtmeInFlagModelC(page.bit);
    // Passing an empty item creates the default entry, so the flag can be read before the first
    // load.
    model->SetRtmeIn(QCF::RtmeInConfigC());
    // A refused model has no other owner and is deleted here.
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
    }
    (void)Expect(m_dialog->SetModel(GetModel()), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    (void)Expect(AddDialog(DLG_FLAG, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)SetActiveDialog(DLG_FLAG, false); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void ConfigRtmeInFlagControllerC::SetRtmModel(ConfigRealTimeModeModelC* model)
{
    (void)Expect(m_rtmModel.SetModel(model), __FILE__, __LINE__, "m_oRtmModelHandler.SetModel(poRtmModel)");
}

// False means there is no real-time mode model. A failed read goes to Expect, and the item is then
// taken as it stands.
bool ConfigRtmeInFlagControllerC::LoadConfigData()
{
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    if (rtm == nullptr) {
        return false;
    }
    QCF::RtmeInConfigC rtmeIn;
    (void)Expect(rtmeIn.get(rtm->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRtmeIn.get(poRtmModel->GetConfigSetProxy())");
    GetFlagModel()->SetRtmeIn(rtmeIn);
    return true;
}

bool ConfigRtmeInFlagControllerC::StoreConfigData()
{
    const ConfigRealTimeModeModelC* rtm = GetRtmModel();
    if (rtm == nullptr) {
        return false;
    }
    QCF::RtmeInConfigC rtmeIn = GetFlagModel()->GetRtmeIn();
    (void)Expect(rtmeIn.activate(rtm->GetConfigSetProxy(), true) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oRtmeIn.activate(poRtmModel->GetConfigSetProxy())");
    return true;
}

void ConfigRtmeInFlagControllerC::OnControllerActivated()
{
    (void)Expect(LoadConfigData(), __FILE__, __LINE__, "LoadConfigData()");
    // Has to follow the load, or the line would show the flag from before this activation.
    m_dialog->RefreshControls();
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigRtmeInFlagControllerC::OnF1Pressed()
{
    m_dialog->UpdateData();
    ConfigRtmeInFlagModelC* model = GetFlagModel();
    const bool modified = model->IsModified(); // the store below clears it
    (void)Expect(SaveChanges(false), __FILE__, __LINE__, "SaveChanges(false)");
    ConfigRealTimeModeModelC* rtm = GetRtmModel();
    // An unchanged flag leaves the real-time mode model unmarked, so merely visiting this page
    // gives it nothing to save.
    if (rtm != nullptr && modified) {
        (rtm->*m_page.copyToRtm)(model->IsFlagSet());
        rtm->Modified(true);
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
