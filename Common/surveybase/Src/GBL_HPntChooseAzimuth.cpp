/*
 * Turns a job point chosen by the user into one of the two bearings of a hidden-point model. The
 * dialog's Store reads the point and direction lines, puts the point into the model, reduces it
 * and the set's auxiliary point to the plane and writes the azimuth between them. The controller
 * runs Store on F1 and closes when it succeeds; F5 opens a survey screen whose measured point
 * comes back into the point line. The dialog's focus subject tells the controller when to offer
 * F5. The auxiliary point has to be in the model before Store can succeed.
 */
#include "GBL_HPntChooseAzimuth.h"

#include "GBL_Assert.h"
#include "GBL_HPntCalculation.h"
#include "GBL_HPntPlane.h"
#include "GBL_HPntPointSurvey.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"

#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short H_PNT_CHOOSE_AZIMUTH_TOK_POINT = 5190;
constexpr unsigned short TOK_DIRECTION = 5191;
constexpr ABL::ChoiceItemsT DIRECTIONS = {{5189, ChooseAzimuthDlgC::DIRECTION_TOWARDS},
                                          {5188, ChooseAzimuthDlgC::DIRECTION_REVERSED}};
constexpr long BEARING_FROM_POINT = 1;
constexpr long BEARING_FROM_POINT_REVERSED = 3;

} // namespace

ChooseAzimuthDlgC::ChooseAzimuthDlgC(HiddenPtModelC* model, long set)
    : m_set(set), m_point(nullptr), m_direction(ABL::NewChoiceLine(LINE_DIRECTION, TOK_DIRECTION, DIRECTIONS))
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    (void)m_job.Open(ABL::JobHelperC::USAGE_MEAS_JOB); // without a job the line lists nothing
    // The line is made here and not in the initializer list because it takes the job's database,
    // so the job has to be opened first.
    m_point = new ABL::DataManagementPointCtrlC(m_job.GetDatabase(), nullptr);
    m_point->SetId(LINE_POINT);
    m_point->SetTextTok(H_PNT_CHOOSE_AZIMUTH_TOK_POINT);
    // Set 0 means bearing point 1, any other value bearing point 2. Store makes the same choice,
    // so the two must stay in step.
    const HiddenPtModelC::PointT which = set == 0 ? HiddenPtModelC::PT_Bearing1 : HiddenPtModelC::PT_Bearing2;
    if (!model->GetPointRef(which).IsNull()) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            (void)m_point->SelectedPointRef(model->GetPointRef(which)); // a point gone: the line's first choice
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true); // the line keeps its first choice
        }
    }
    ABL::SelectChoice(m_direction, model->GetSet(set).bearingDirection);
    (void)Expect(AddCtrl(m_point), __FILE__, __LINE__, "AddCtrl( m_poPointCtrl )");
    (void)Expect(AddCtrl(m_direction), __FILE__, __LINE__, "AddCtrl( m_poDirectionCtrl )");
}

bool ChooseAzimuthDlgC::refuse(unsigned long message)
{
    m_message = message;
    (void)ABL::ShowMessage(ABL::MsgDefC(message, 0)); // an information
    (void)SetFocusCtrl(m_point); // the line is shown
    return false;
}

bool ChooseAzimuthDlgC::Store()
{
    // Cleared first, so that a database error, which returns false without going through refuse,
    // leaves no message of an earlier try.
    m_message = 0;
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    const StringC id = m_point->GetSelectedPointStr(false);
    if (id.IsEmpty()) {
        return refuse(MSG_POINT_MISSING);
    }
    const HiddenPtModelC::PointT which = m_set == 0 ? HiddenPtModelC::PT_Bearing1 : HiddenPtModelC::PT_Bearing2;
    SDI::PositionC target;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = m_point->GetSelectedPoint();
        if (!point.IsNull() && ABL::DBCommonFunctionsC::GetPosition(point, target)) {
            model->SetPoint(which, id, target);
            model->SetPointRef(which, point);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    StringC auxId;
    SDI::PositionC from;
    // Set 0 starts from auxiliary point A, the other set from B. An empty name is taken as no
    // start point, and without one there is no bearing.
    model->GetPoint(m_set == 0 ? HiddenPtModelC::PT_AuxA : HiddenPtModelC::PT_AuxB, auxId, from);
    if (auxId.IsEmpty()) {
        return refuse(MSG_NOT_COMPUTABLE);
    }
    StringC ignored;
    model->GetPoint(which, ignored, target);
    HPntPlaneC plane(*model);
    HPntPlaneC::RefusalT refusal = HPntPlaneC::PR_None;
    long errorKind = 0;
    // The start point goes first and the test stops at the first failure, so refusal and errorKind
    // belong to the point that failed.
    if (!plane.Reduce(from, refusal, errorKind) || !plane.Reduce(target, refusal, errorKind)) {
        return refuse(refusal == HPntPlaneC::PR_Conversion ? HPntCalculationC::ConversionMessage(errorKind)
                                                           : MSG_NOT_COMPUTABLE);
    }
    double azimuth = 0.0, grade = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
    const long code = MAT::Inverse(azimuth, grade, slope, horizontal, height, from, target, MAT::DIST_GRID, 0.0, 0.0, 0);
    // Any other code means that no azimuth came out, and its message is looked up from the code.
    if (code != MAT::RC_PLANE && code != MAT::RC_PLANE_AND_HEIGHT) {
        return refuse(HPntCalculationC::ResultMessage(code));
    }
    const long direction = ABL::SelectedChoice(m_direction);
    // Reversing adds or takes off half a turn, whichever stays within one turn: 1.0 becomes about
    // 4.14, and 4.0 becomes about 0.86.
    if (direction == DIRECTION_REVERSED) {
        azimuth = azimuth < std::numbers::pi ? azimuth + std::numbers::pi : azimuth - std::numbers::pi;
    }
    // The convergence at the start point can push the sum past a full turn: 6.2 + 0.1 gives 6.3,
    // which the next step brings back to about 0.017.
    azimuth += plane.Convergence(from);
    (void)MAT::AdjustAngle(azimuth, 0.0, 2.0 * std::numbers::pi); // reduced in place
    // The set is written after the last check, so a refusal leaves its earlier bearing, direction
    // and kind as they were.
    HiddenPtSetT& set = model->GetSet(m_set);
    set.bearing = azimuth;
    set.bearingDirection = direction;
    set.bearingKind = direction == DIRECTION_REVERSED ? BEARING_FROM_POINT_REVERSED : BEARING_FROM_POINT;
    return true;
}

bool ChooseAzimuthDlgC::IsPointLineFocused() const
{
    return GetFocusCtrl() == m_point;
}

void ChooseAzimuthDlgC::OnChildFocusGot(unsigned short id)
{
    m_focusSubject.NotifySync(id, 0);
}

ChooseAzimuthCtrlC::ChooseAzimuthCtrlC(HiddenPtModelC* model, long set)
    : m_dialog(new ChooseAzimuthDlgC(model, set)), m_focusObserver(&ChooseAzimuthCtrlC::OnFocusChanged, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    m_focusObserver.Attach(m_dialog->GetFocusSubject());
}

void ChooseAzimuthCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_AZIMUTH, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_AZIMUTH), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
    // No focus event may have come yet, so F5 is set up once by hand; both arguments are ignored.
    OnFocusChanged(0, 0);
}

void ChooseAzimuthCtrlC::OnFocusChanged(unsigned short, unsigned long)
{
    if (m_dialog->IsPointLineFocused()) {
        SetFunctionKey(GUI::FK_F5, FKDef(TOK_MEASURE_POINT, this));
    } else {
        HideFunctionKey(GUI::FK_F5);
    }
}

void ChooseAzimuthCtrlC::OnF5Pressed()
{
    // Repeats the test that shows or hides the key, so a press arriving with the focus elsewhere
    // does nothing.
    if (!m_dialog->IsPointLineFocused()) {
        return;
    }
    GUI::ControllerC* survey = HPntPointSurveyC::NewSurveyScreen();
    if (survey == nullptr ||
        !Expect(AddController(CTRL_SURVEY, survey), __FILE__, __LINE__, "AddController( 0, poSurveyCtrl )")) {
        // A screen that was not added still belongs to this method. Deleting null is harmless when
        // none was made.
        delete survey;
        return;
    }
    // The survey screen's keys alone.
    (void)Expect(SetActiveController(CTRL_SURVEY, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, "SetActiveController( 0 )");
}

void ChooseAzimuthCtrlC::OnActiveControllerClosed(long id, long code)
{
    // The measured point is the one F1 takes the bearing towards.
    (void)HPntPointSurveyC::TakeMeasuredPoint(GetController(id), code, *m_dialog->GetPointLine()); // else the choice stays
    (void)DestroyController(id); // the closed survey screen goes
}

void ChooseAzimuthCtrlC::OnF1Pressed()
{
    // After a refusal the page stays open for another choice.
    if (m_dialog->Store()) {
        (void)Close(1, false); // refused only when closed already
    }
}

} // namespace GBL
