/*
 * Builds the difference check page, fills it from the stake-out model and turns the user's key
 * into a result code. Activation lays out the lines and then fills them; a change of coordinate
 * order repeats both steps, because the layout depends on it. Values flow from the model to the
 * lines, and only the store id flows back, through UpdateData into the survey model. The
 * controller reaches the model through its page, so a derived controller has to call SetPage
 * before GetModel can return one.
 */
#include "STO_DiffCheck.h"

#include "STO_ConfigController.h"

#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_FunctionKey.h"

#include <cmath>

namespace STO {

namespace {

constexpr unsigned short TOK_DESIGN_POINT = 18;
constexpr unsigned short TOK_STORE_ID = 133;
constexpr unsigned short TOK_DELTA_2D = 134;
constexpr unsigned short TOK_DELTA_3D = 135;
constexpr unsigned short TOK_LIMIT_EXCEEDED = 136;
constexpr unsigned short TOK_CUT = 156;
constexpr unsigned short TOK_FILL = 157;
constexpr unsigned short TOK_TITLE = 131;
constexpr unsigned short TOK_HELP = 132;
// Its first character marks a line whose limit is exceeded.
constexpr unsigned short TOK_MARKER = 150;
constexpr unsigned short TOK_BACK = 129;
constexpr unsigned short DIFF_CHECK_TOK_STORE = 101;
constexpr unsigned short TOK_SKIP = 130;

} // namespace

// Builds no lines here: BuildDialog calls the pure virtual CreateLine3 and CreateLine4, which a
// derived page can answer only once it is fully constructed.
DiffCheckDialogC::DiffCheckDialogC(unsigned long applicationId, StakeoutModelC* model)
    : m_model(model), m_coordOrder(&DiffCheckDialogC::OnCoordOrderChange, this)
{
    SetTxtApplicationId(static_cast<unsigned short>(applicationId));
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    // When the cast fails, only the plain pointer m_model is kept, and the model must then outlive
    // the page.
    if (auto* counted = dynamic_cast<GUI::ModelC*>(model)) {
        (void)SetModel(counted); // a model of the screens: held while the page lives
    }
    m_coordOrder.Attach(GUI::ConfigC::GetCoordOrderSubject());
}

// The observer calls back into this page, so it is detached before the members go.
DiffCheckDialogC::~DiffCheckDialogC()
{
    m_coordOrder.Detach();
}

void DiffCheckDialogC::OnDialogActivated()
{
    BuildDialog();
    ShowMsgTok(TOK_LIMIT_EXCEEDED);
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void DiffCheckDialogC::OnCoordOrderChange(unsigned short, unsigned long)
{
    BuildDialog();
    RefreshControls();
}

// Returns a line that is not yet part of the page; the caller adds it with AddCtrl. It starts
// empty, so nothing is shown until a valid value arrives.
GUI::ExtendedComboLineCtrlC* DiffCheckDialogC::NewValueLine(long id, GUI::ComboLineCtrlC::InputControlT kind,
                                                            unsigned short token)
{
    auto* line = new GUI::ExtendedComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(token, static_cast<unsigned short>(GetTxtApplicationId()));
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // display only
    line->GetInputCtrl()->SetEmpty();
    return line;
}

// Lays out the whole page from scratch and can be called repeatedly. It leaves the lines unfilled,
// so RefreshControls has to follow.
void DiffCheckDialogC::BuildDialog()
{
    BeginDraw();
    DestroyAll();
    // The old lines are gone after DestroyAll. Those that may not be rebuilt are set to null,
    // which is how RefreshControls knows to skip them.
    m_line3 = m_line4 = m_height = m_delta2D = m_delta3D = nullptr;
    const unsigned short app = static_cast<unsigned short>(GetTxtApplicationId());
    const ConfigModelC* config = m_model != nullptr ? m_model->GetConfigModel() : nullptr;
    // Without a model or configuration the full layout is used; only DTM_ONLY drops the plane
    // lines.
    const bool plane = config == nullptr || config->GetDtmUse() != DTM_ONLY;

    m_designId = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    m_designId->SetId(LINE_DESIGN_ID);
    m_designId->SetTextTok(TOK_DESIGN_POINT, app);
    (void)m_designId->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    m_designId->GetStringInputCtrl()->SetCharsCountMax(MAX_ID_CHARS);
    (void)AddCtrl(m_designId);
    m_storeId = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    m_storeId->SetId(LINE_STORE_ID);
    m_storeId->SetTextTok(TOK_STORE_ID, app);
    // The store id keeps its default control state, unlike the design id, because the user may
    // edit it.
    m_storeId->GetStringInputCtrl()->SetCharsCountMax(MAX_ID_CHARS);
    (void)AddCtrl(m_storeId);
    (void)InsertEmptyLine();
    if (plane) {
        m_line3 = CreateLine3();
        m_line4 = CreateLine4();
        (void)AddCtrl(m_line3);
        (void)AddCtrl(m_line4);
    }
    m_height = NewValueLine(LINE_HEIGHT, GUI::ComboLineCtrlC::IC_Distance, TOK_FILL);
    (void)AddCtrl(m_height);
    if (plane) {
        (void)InsertEmptyLine();
        m_delta2D = NewValueLine(LINE_2D, GUI::ComboLineCtrlC::IC_Distance, TOK_DELTA_2D);
        m_delta3D = NewValueLine(LINE_3D, GUI::ComboLineCtrlC::IC_Distance, TOK_DELTA_3D);
        (void)AddCtrl(m_delta2D);
        (void)AddCtrl(m_delta3D);
    }
    EndDraw();
}

// Takes just the first character of the marker text: a text "*abc" would give "*".
StringC DiffCheckDialogC::Marker(bool exceeded) const
{
    if (!exceeded) {
        return StringC();
    }
    const StringC text(static_cast<unsigned short>(GetTxtApplicationId()), TOK_MARKER);
    return StringC(text.View().substr(0, 1));
}

// An invalid value clears the line, so a missing difference is not mistaken for zero or for an
// earlier value.
void DiffCheckDialogC::ShowValue(GUI::ComboLineCtrlC* line, const ValueC& value)
{
    GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    if (!value.IsValid()) {
        input->SetEmpty();
        return;
    }
    input->SetValueStd(value.GetValue());
}

void DiffCheckDialogC::RefreshControls()
{
    if (m_model != nullptr) {
        ABL::SurveyModelC* survey = m_model->GetSurveyModel();
        if (m_designId != nullptr) {
            m_designId->GetStringInputCtrl()->SetValueStr(m_model->GetStakePtId());
        }
        if (m_storeId != nullptr && survey != nullptr) {
            m_storeId->GetStringInputCtrl()->SetValueStr(survey->GetPointId());
        }
        if (m_height != nullptr) {
            const ValueC height = m_model->GetDeltaHt();
            // The sign moves from the number to the label: -0.125 shows as 0.125 under TOK_CUT,
            // and +0.125 as 0.125 under TOK_FILL. Zero and an invalid height also get TOK_FILL,
            // the latter with an empty line.
            ShowValue(m_height, height.IsValid() ? ValueC::Of(std::fabs(height.GetValue())) : height);
            m_height->SetTextTok(height.IsValid() && height.GetValue() < 0.0 ? TOK_CUT : TOK_FILL,
                                 static_cast<unsigned short>(GetTxtApplicationId()));
            // Set on each refresh, also with an empty marker, so a marker from an earlier refresh
            // disappears once the limit is met.
            m_height->SetSecondAddOn(Marker(height.IsValid() && m_model->IsHeightLimitExceeded()));
        }
        const ValueC planar = m_model->GetDelta2D();
        if (m_delta2D != nullptr) {
            ShowValue(m_delta2D, planar);
            m_delta2D->SetSecondAddOn(Marker(planar.IsValid() && m_model->IsPosLimitExceeded(false)));
        }
        if (m_delta3D != nullptr) {
            // The 3D difference is shown for information and gets no limit marker.
            ShowValue(m_delta3D, m_model->GetDelta3D());
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Passes the edited store id to the survey model. Without a survey model the edit is not
// transferred.
void DiffCheckDialogC::UpdateData()
{
    ABL::SurveyModelC* survey = m_model != nullptr ? m_model->GetSurveyModel() : nullptr;
    if (m_storeId != nullptr && survey != nullptr) {
        survey->SetPointId(m_storeId->GetStringInputCtrl()->GetValueStr(), true);
    }
    GUI::StandardDialogC::UpdateData();
}

// Without a parent, the texts come from the stake-out's own application number. The application
// must be set first, since the key labels below are looked up with it.
DiffCheckControllerC::DiffCheckControllerC(GUI::ControllerC* parent)
{
    SetTxtApplicationId(parent != nullptr ? parent->GetTxtApplicationId()
                                          : static_cast<long>(ConfigControllerC::APPLICATION_NUMBER));
    const long app = GetTxtApplicationId();
    SetFunctionKey(GUI::FK_F1, FKDef(app, TOK_BACK, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(app, DIFF_CHECK_TOK_STORE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(app, TOK_SKIP, FKDef::FLAG_ENABLED, this));
}

StakeoutModelC* DiffCheckControllerC::GetModel() const
{
    return m_page != nullptr ? m_page->GetModel() : nullptr;
}

// m_page is set first, so GetModel already answers while the page is being added and activated. A
// page that AddDialog refuses is not activated.
void DiffCheckControllerC::SetPage(DiffCheckDialogC* page)
{
    m_page = page;
    if (AddDialog(DLG_PAGE, page)) {
        (void)SetActiveDialog(DLG_PAGE, false); // added just above
    }
}

void DiffCheckControllerC::OnF1Pressed()
{
    (void)Close(RESULT_BACK, false);
}

// The id must reach the survey model before Close reports RESULT_STORE, so that the point is
// stored under the edited id. Back and skip do not call UpdateData.
void DiffCheckControllerC::OnF3Pressed()
{
    if (GUI::BaseDialogC* page = GetDialog(DLG_PAGE)) {
        page->UpdateData();
    }
    (void)Close(RESULT_STORE, false);
}

void DiffCheckControllerC::OnF4Pressed()
{
    (void)Close(RESULT_SKIP, false);
}

} // namespace STO
