/*
 * Shows the from and to point lines with seven result lines and keeps them in step with the shared
 * InverseModelC. UpdateData carries the lines' selections into the model, and RefreshControls
 * carries the model's points and results back to the lines. No arithmetic is done here: when the
 * page is shown, it notifies the from line's subject, and its observers compute. The model also
 * remembers the active input, so the focus follows a point picked on the map page. Validate judges
 * the ids in the model, so UpdateData has to run before it.
 */
#include "COG_InverseInput.h"

#include "COG_ConfigModel.h"
#include "COG_InputLines.h"
#include "COG_Inverse.h"
#include "COG_Texts.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <iterator>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short INV_TOK_FROM = 6;
constexpr unsigned short INV_TOK_TO = 7;
constexpr unsigned short INV_TOK_TITLE = 10;
constexpr unsigned short INV_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned short INV_TOK_HELP = 35;
constexpr unsigned long INV_MSG_NO_POINT = 5510;
constexpr long INV_FORMAT_GON_BEARING = 3;
constexpr short INV_COLON_POSITION = 150; // pixels: room for the longest label
constexpr int INV_SURVEY_MODE = 2;
constexpr int INV_SURVEY_MODE_MODIFIED = 3;

// The result lines: id, input kind and label, in the order shown (the
// coordinate differences as the coordinate order has them).
struct InvResultRowT {
    InverseInputDialogC::LineT id;
    GUI::ComboLineCtrlC::InputControlT kind;
    unsigned short label;
};
// The index in this table is also the index in m_results, so the two must keep one length and
// order. BuildDialog adds indices 0 to 4 as a block, and AddDifferenceLines names 5 (easting) and
// 6 (northing) directly; a row inserted earlier shifts both.
constexpr InvResultRowT INV_RESULTS[] = {
    {InverseInputDialogC::LINE_BEARING, GUI::ComboLineCtrlC::IC_Bearing, TXT::BEARING},
    {InverseInputDialogC::LINE_HORIZ_DIST, GUI::ComboLineCtrlC::IC_Distance, TXT::DISTANCE_LABELS[0]},
    {InverseInputDialogC::LINE_DIFF_HEIGHT, GUI::ComboLineCtrlC::IC_Distance, 15},
    {InverseInputDialogC::LINE_SLOPE_DIST, GUI::ComboLineCtrlC::IC_Distance, 16},
    {InverseInputDialogC::LINE_GRADE, GUI::ComboLineCtrlC::IC_Grade, 20},
    {InverseInputDialogC::LINE_DIFF_EASTING, GUI::ComboLineCtrlC::IC_Distance, 18},
    {InverseInputDialogC::LINE_DIFF_NORTHING, GUI::ComboLineCtrlC::IC_Distance, 19},
};

void invEmpty(GUI::ComboLineCtrlC* line) { line->GetValueInputCtrl()->SetEmpty(); }

} // namespace

InverseInputDialogC::InverseInputDialogC()
    : m_coordOrder(&InverseInputDialogC::OnCoordOrderChanged, this),
      m_angleFormat(&InverseInputDialogC::OnHorizAngleFormatChanged, this),
      m_surveyClosed(&InverseInputDialogC::OnSurveyClosed, this)
{
    m_coordOrder.Attach(GUI::ConfigC::GetCoordOrderSubject());
    m_angleFormat.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(INV_TOK_HELP);
    SetColonPosLong(INV_COLON_POSITION);
    BuildDialog();
}

// Makes all the lines once. The survey set up here is only a start in mode 2; OfferSurvey sets it
// again from the settings each time the page is shown.
void InverseInputDialogC::BuildDialog()
{
    m_from = INP::PointLine(CCF_FROM, INV_TOK_FROM);
    m_to = INP::PointLine(CCF_TO, INV_TOK_TO);
    // New lines with ids of their own: never refused.
    (void)AddCtrlFix(m_from);
    (void)AddCtrlFix(m_to);
    for (ABL::DataManagementPointCtrlC* line : {m_from, m_to}) {
        line->SurveyOnF5(this, INV_SURVEY_MODE, true, nullptr);
        // One observer serves both lines, so OnSurveyClosed runs whichever line's measuring screen
        // closed.
        m_surveyClosed.AddSubject(line->GetSurveyCloseSubject());
    }
    (void)InsertEmptyLineFix(GetDefaultCtrlHeight() / 2);
    for (std::size_t i = 0; i < std::size(INV_RESULTS); ++i) {
        const InvResultRowT& row = INV_RESULTS[i];
        GUI::ComboLineCtrlC* line = ABL::NewShownLine(row.id, row.label, TXT::APP, row.kind, true);
        invEmpty(line);
        m_results[i] = line;
    }
    // Called by hand for the first bearing label. It finds the line through m_results, so it has
    // to come after the loop that fills the array.
    OnHorizAngleFormatChanged(0, 0);
    for (std::size_t i = 0; i < 5; ++i) {
        (void)AddCtrl(m_results[i]);
    }
    (void)InsertEmptyLineHalf();
    AddDifferenceLines();
}

// A grid format other than 0 puts the northing first: indices 6, 5 instead of 5, 6. Both lines go
// to the end of the page, so they must not be on it already.
void InverseInputDialogC::AddDifferenceLines()
{
    const bool northFirst = GUI::ConfigC::GetFormatGrid() != 0;
    (void)AddCtrl(m_results[northFirst ? 6 : 5]); // lines of this page, not shown now
    (void)AddCtrl(m_results[northFirst ? 5 : 6]);
}

void InverseInputDialogC::OnCoordOrderChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    // The same two line objects are taken off and put back in the new order, so their values need
    // no new calculation. The drawing bracket keeps the half-built page from being shown.
    BeginDraw();
    (void)RemoveCtrl(GetResultLine(LINE_DIFF_EASTING)); // both are lines of this page
    (void)RemoveCtrl(GetResultLine(LINE_DIFF_NORTHING));
    AddDifferenceLines();
    EndDraw();
}

void InverseInputDialogC::OnHorizAngleFormatChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    const bool fromSouth = GUI::ConfigC::GetFormatAngleHoriz() == INV_FORMAT_GON_BEARING;
    GetResultLine(LINE_BEARING)->SetTextTok(fromSouth ? INV_TOK_BEARING_FROM_SOUTH : TXT::BEARING, TXT::APP);
}

InverseModelC* InverseInputDialogC::Model() const { return dynamic_cast<InverseModelC*>(GetModel()); }

// Gives null for an id outside the table. The callers here use the result unchecked, which holds
// because each passes an id that has a row.
GUI::ComboLineCtrlC* InverseInputDialogC::GetResultLine(LineT line) const
{
    for (std::size_t i = 0; i < std::size(INV_RESULTS); ++i) {
        if (INV_RESULTS[i].id == line) {
            return m_results[i];
        }
    }
    return nullptr;
}

OBS::SubjectC* InverseInputDialogC::GetFromChangeSubject() const { return m_from->GetSubject(); }
OBS::SubjectC* InverseInputDialogC::GetToChangeSubject() const { return m_to->GetSubject(); }

ConfigModelC* InverseInputDialogC::GetConfigModel() const
{
    InverseModelC* model = Model();
    if (model == nullptr) {
        return nullptr;
    }
    // Although the method is const, the first call changes the model: later calls, and others
    // using the model, get these same settings.
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return model->GetConfigModel();
}

void InverseInputDialogC::OfferSurvey()
{
    const ConfigModelC* config = GetConfigModel();
    const int mode = config != nullptr && config->m_bSurveyModifierBit0 ? INV_SURVEY_MODE_MODIFIED : INV_SURVEY_MODE;
    m_from->SurveyOnF5(this, mode, true, nullptr);
    m_to->SurveyOnF5(this, mode, true, nullptr);
}

void InverseInputDialogC::OnSurveyClosed(unsigned short /*event*/, unsigned long /*code*/)
{
    m_from->RefreshList();
    m_to->RefreshList();
    UpdateData(); // shown again next: the lines show the model's points
}

void InverseInputDialogC::ChangePrompDistanceType()
{
    // A distance kind beyond the label table leaves the label as it was, at first the one for kind
    // 0.
    const ConfigModelC* config = GetConfigModel();
    if (config != nullptr && config->m_usDistanceKind < std::size(TXT::DISTANCE_LABELS)) {
        GetResultLine(LINE_HORIZ_DIST)->SetTextTok(TXT::DISTANCE_LABELS[config->m_usDistanceKind], TXT::APP);
    }
}

void InverseInputDialogC::ResetResultControls()
{
    for (GUI::ComboLineCtrlC* line : m_results) {
        invEmpty(line);
    }
}

// Selects the model's points, empties all results and then fills in only the valid ones, so no
// value of an earlier calculation stays visible. Grade and slope distance need both heights and
// positions; the height difference needs only heights.
void InverseInputDialogC::RefreshControls()
{
    (void)GetConfigModel();
    const InverseModelC* model = Model();
    if (model != nullptr) {
        (void)m_from->SelectedPoint(model->m_fromId, false); // an id the job lacks leaves the line
        (void)m_to->SelectedPoint(model->m_toId, false);
        ResetResultControls();
        // A quarter circle in radians, about 1.5708, shown as the grade when both points share one
        // position: with a horizontal distance of 0 there is no slope ratio to take an angle from.
        const double upright = std::numbers::pi / 2;
        if (model->m_heightsValid) {
            ABL::ShowValue(GetResultLine(LINE_DIFF_HEIGHT), model->m_heightDiff);
            if (model->m_positionsValid) {
                ABL::ShowValue(GetResultLine(LINE_GRADE), model->m_samePosition ? upright : model->m_grade);
                ABL::ShowValue(GetResultLine(LINE_SLOPE_DIST), model->m_slopeDist);
            }
        }
        if (model->m_positionsValid) {
            ABL::ShowValue(GetResultLine(LINE_BEARING), model->m_bearing);
            ABL::ShowValue(GetResultLine(LINE_HORIZ_DIST), model->m_horizDist);
            ABL::ShowValue(GetResultLine(LINE_DIFF_NORTHING), model->m_diffNorthing);
            ABL::ShowValue(GetResultLine(LINE_DIFF_EASTING), model->m_diffEasting);
        }
        // Has to follow the block above, which has just shown the bearing. Two points in one place
        // have no direction, so the bearing is emptied again, and the upright grade appears even
        // when the heights are not valid.
        if (model->m_samePosition) {
            invEmpty(GetResultLine(LINE_BEARING));
            ABL::ShowValue(GetResultLine(LINE_GRADE), upright);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Takes id and reference from the same line together, so that the model's pairs stay matched. A
// line without a selection overwrites the model's point too.
void InverseInputDialogC::UpdateData()
{
    InverseModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->m_fromId = m_from->GetSelectedPointStr(false);
    model->m_from = m_from->GetSelectedPoint();
    model->m_toId = m_to->GetSelectedPointStr(false);
    model->m_to = m_to->GetSelectedPoint();
}

void InverseInputDialogC::MoveFocusToCtrl(long focus)
{
    if (focus == CCF_FROM || focus == CCF_TO) {
        (void)SetFocusCtrl(focus == CCF_FROM ? m_from : m_to); // a line of this page
    }
}

void InverseInputDialogC::OnChildFocusGot(unsigned short id)
{
    // Any id other than CCF_FROM counts as the to line, so m_focus holds just 100 or 101.
    m_focus = id == CCF_FROM ? CCF_FROM : CCF_TO;
    if (InverseModelC* model = Model()) {
        model->m_activeInput = m_focus;
    }
}

void InverseInputDialogC::OnShown(bool shown)
{
    if (shown) {
        ChangePrompDistanceType();
        // Must precede the notification: the lines may still show points from before a pick on the
        // map, and an UpdateData at that moment would write those old points over the picked ones.
        RefreshControls(); // the points the model holds (picked on the map, say)
        m_from->GetSubject()->Notify(INP::EV_COMPUTE_AGAIN, 0); // and show
        if (const InverseModelC* model = Model()) {
            MoveFocusToCtrl(model->m_activeInput);
        }
        OfferSurvey();
    }
    GUI::StandardDialogC::OnShown(shown);
}

InverseInputControllerC::InverseInputControllerC() : m_dialog(new InverseInputDialogC)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, INV_TOK_TITLE);
    SetRunInTabbedDialog();
    (void)AddDialog(DLG_INPUT, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_INPUT, false);
}

bool InverseInputControllerC::SetModel(GUI::ModelC* model)
{
    // The dialog gets the model only after the controller has accepted it. If either refuses, the
    // lines are not refreshed.
    if (!GUI::ControllerC::SetModel(model) || !m_dialog->SetModel(model)) {
        return false;
    }
    m_dialog->RefreshControls();
    return true;
}

long InverseInputControllerC::Validate()
{
    const auto* model = dynamic_cast<const InverseModelC*>(GetModel());
    if (model == nullptr) {
        return IVE_OK;
    }
    // The from point is tested first, so with both ids empty the result is IVE_NO_FROM. Only the
    // ids are looked at, not the point references.
    const long result = model->m_fromId.IsEmpty() ? IVE_NO_FROM : (model->m_toId.IsEmpty() ? IVE_NO_TO : IVE_OK);
    if (result != IVE_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(INV_MSG_NO_POINT, TXT::APP)); // a notice
        m_dialog->MoveFocusToCtrl(InverseInputDialogC::CCF_FROM);
    }
    return result;
}

void InverseInputControllerC::UpdateData() { m_dialog->UpdateData(); }

void InverseInputControllerC::InitFromModel(bool reset)
{
    if (reset) {
        m_dialog->ResetResultControls();
    } else {
        m_dialog->RefreshControls();
    }
}

void InverseInputControllerC::OnControllerActivated()
{
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // A caption that is already there is kept, such as one set by a calculation that opened the
    // inverse.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

} // namespace COG
