/*
 * Works out an angle offset as the azimuth from one job point to another and stores it in the
 * hidden-point model. A change on either point line makes the dialog recompute: it reads both
 * positions, reduces them to the plane and shows the azimuth, or leaves the line empty when there
 * is none. Store then takes what the azimuth line holds. The controller runs Store on F1, and on
 * F5 opens a survey screen for the focused point line, with one controller slot per line so that
 * the result finds its way back.
 */
#include "GBL_HPntDeviceDeviation.h"

#include "GBL_Assert.h"
#include "GBL_HPntPlane.h"
#include "GBL_HPntPointSurvey.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"

#include <numbers>

namespace GBL {

namespace {

constexpr unsigned short TOK_DEVIATION_POINT_A = 5211;
constexpr unsigned short TOK_DEVIATION_POINT_B = 5210;
constexpr unsigned short TOK_DEVIATION_AZIMUTH = 5543;
constexpr SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DEVIATION_DATUM_WGS84{0};

// The position of the point a line has chosen; false without one.
bool chosenPosition(const ABL::DataManagementPointCtrlC* line, SDI::PositionC& position)
{
    // Reads the database, so the caller has to have a transaction open and handle its errors.
    const ODM::DbTechnicalPointRefC point = line->GetSelectedPoint();
    return !point.IsNull() && ABL::DBCommonFunctionsC::GetPosition(point, position);
}

} // namespace

DeviceDeviationDlgC::DeviceDeviationDlgC(HiddenPtModelC* model)
    : m_pointA(nullptr), m_pointB(nullptr),
      m_azimuth(ABL::NewValueLine(LINE_AZIMUTH, TOK_DEVIATION_AZIMUTH, GUI::ComboLineCtrlC::IC_Angle, 0.0,
                                  2.0 * std::numbers::pi, -1)),
      m_pointAObserver(&DeviceDeviationDlgC::OnPointChanged, this),
      m_pointBObserver(&DeviceDeviationDlgC::OnPointChanged, this)
{
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    (void)GUI::ModelHandlerC::SetModel(model); // a hidden-point model always takes
    (void)m_job.Open(ABL::JobHelperC::USAGE_MEAS_JOB); // without a job the point lines list nothing
    // Both point lines need the job's database, which is why they are made after the job is
    // opened.
    m_pointA = newPointLine(LINE_POINT_A, TOK_DEVIATION_POINT_A);
    m_pointB = newPointLine(LINE_POINT_B, TOK_DEVIATION_POINT_B);
    m_azimuth->GetValueInputCtrl()->SetEmpty();
    (void)Expect(AddCtrl(m_pointA), __FILE__, __LINE__, "AddCtrl( m_poPointACtrl )");
    (void)Expect(AddCtrl(m_pointB), __FILE__, __LINE__, "AddCtrl( m_poPointBCtrl )");
    (void)Expect(AddCtrl(m_azimuth), __FILE__, __LINE__, "AddCtrl( m_poAzimuthCtrl )");
    // Attached last, because a notification runs Recompute, which uses all three lines.
    m_pointAObserver.Attach(m_pointA->GetSubject());
    m_pointBObserver.Attach(m_pointB->GetSubject());
}

DeviceDeviationDlgC::~DeviceDeviationDlgC()
{
    m_pointAObserver.Detach();
    m_pointBObserver.Detach();
}

ABL::DataManagementPointCtrlC* DeviceDeviationDlgC::newPointLine(long line, unsigned short label)
{
    auto* points = new ABL::DataManagementPointCtrlC(m_job.GetDatabase(), nullptr);
    points->SetId(line);
    points->SetTextTok(label);
    return points;
}

ABL::DataManagementPointCtrlC* DeviceDeviationDlgC::GetPointLine(long line) const
{
    // Any other id gives null. The controller relies on this to tell whether the focus is on a
    // point line.
    return line == LINE_POINT_A ? m_pointA : line == LINE_POINT_B ? m_pointB : nullptr;
}

void DeviceDeviationDlgC::OnPointChanged(unsigned short, unsigned long)
{
    Recompute();
}

void DeviceDeviationDlgC::Recompute()
{
    // Emptied first, so that each early return below leaves no azimuth of earlier points standing.
    // Store refuses an empty line.
    m_azimuth->GetValueInputCtrl()->SetEmpty();
    SDI::PositionC a;
    SDI::PositionC b;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // Point B is not read when A has no position. The transaction is committed before the
        // result is looked at, so it is closed on either way out.
        const bool both = chosenPosition(m_pointA, a) && chosenPosition(m_pointB, b);
        transaction.Commit();
        if (!both) {
            return;
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return;
    }
    // Taken from the positions as read, before they are handed to Reduce.
    const bool bothWgs84 = a.GetCRS().GetDatumKind() == DEVIATION_DATUM_WGS84 &&
                           b.GetCRS().GetDatumKind() == DEVIATION_DATUM_WGS84;
    HPntPlaneC plane(*static_cast<HiddenPtModelC*>(GetModel()));
    HPntPlaneC::RefusalT refusal = HPntPlaneC::PR_None;
    long errorKind = 0;
    if (!plane.Reduce(a, refusal, errorKind) || !plane.Reduce(b, refusal, errorKind)) {
        // The message is kept for two WGS84 points without a local grid. Other failures just leave
        // the azimuth line empty, as this runs on every change of a point.
        if (refusal == HPntPlaneC::PR_NoLocalGrid && bothWgs84) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_COMPUTABLE, 0)); // an information
        }
        return;
    }
    double azimuth = 0.0, grade = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
    const long code = MAT::Inverse(azimuth, grade, slope, horizontal, height, a, b, MAT::DIST_GRID, 0.0, 0.0, 0);
    // The same two codes as on the bearing-point page count as a result. Here any other code ends
    // quietly with the line still empty.
    if (code != MAT::RC_PLANE && code != MAT::RC_PLANE_AND_HEIGHT) {
        return;
    }
    // Turned by the convergence at point A, where the azimuth starts. The sum may pass a full
    // turn, so it is reduced before it is shown.
    azimuth += plane.Convergence(a);
    (void)MAT::AdjustAngle(azimuth, 0.0, 2.0 * std::numbers::pi); // reduced in place
    ABL::ShowValue(m_azimuth, azimuth);
}

bool DeviceDeviationDlgC::refuse(unsigned long message, GUI::BaseCtrlC* focus)
{
    m_message = message;
    (void)ABL::ShowMessage(ABL::MsgDefC(message, 0)); // an information
    // Null leaves the focus where it is, as for the missing azimuth.
    if (focus != nullptr) {
        (void)SetFocusCtrl(focus); // the line is shown
    }
    return false;
}

bool DeviceDeviationDlgC::Store()
{
    // A database error returns false without setting a message, so 0 together with false means
    // that the database failed.
    m_message = 0;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const bool hasA = !m_pointA->GetSelectedPoint().IsNull();
        const bool hasB = !m_pointB->GetSelectedPoint().IsNull();
        // Committed before any refusal, so that no transaction is open while the message is shown.
        transaction.Commit();
        if (!hasA) {
            return refuse(MSG_POINT_MISSING, m_pointA);
        }
        if (!hasB) {
            return refuse(MSG_POINT_MISSING, m_pointB);
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    // Both points can be chosen and the line still be empty, when Recompute could not get an
    // azimuth from them.
    if (m_azimuth->IsEmpty()) {
        return refuse(MSG_NO_AZIMUTH, nullptr);
    }
    // The value comes from the line and is not computed again.
    static_cast<HiddenPtModelC*>(GetModel())->SetAngleOffset(ABL::ValueOf(m_azimuth));
    return true;
}

long DeviceDeviationDlgC::GetFocusedLine() const
{
    const GUI::BaseCtrlC* focus = GetFocusCtrl();
    // 0 stands for no focused line.
    return focus != nullptr ? focus->GetId() : 0;
}

void DeviceDeviationDlgC::OnChildFocusGot(unsigned short id)
{
    // Passed on synchronously, so the controller has updated F5 by the time this returns.
    m_focusSubject.NotifySync(id, 0);
}

DeviceDeviationCtrlC::DeviceDeviationCtrlC(HiddenPtModelC* model)
    : m_dialog(new DeviceDeviationDlgC(model)), m_focusObserver(&DeviceDeviationCtrlC::OnFocusChanged, this)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // The dialog already exists from the initializer list, so its subject can be followed before
    // the dialog is added to the controller.
    m_focusObserver.Attach(m_dialog->GetFocusSubject());
}

void DeviceDeviationCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_DEVIATION, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_DEVIATION), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
    // Sets F5 for the starting focus without waiting for a first event.
    OnFocusChanged(0, 0);
}

void DeviceDeviationCtrlC::OnFocusChanged(unsigned short, unsigned long)
{
    if (m_dialog->GetPointLine(m_dialog->GetFocusedLine()) != nullptr) {
        SetFunctionKey(GUI::FK_F5, FKDef(TOK_MEASURE_POINT, this));
    } else {
        HideFunctionKey(GUI::FK_F5);
    }
}

void DeviceDeviationCtrlC::OnF5Pressed()
{
    // Read once, so that the check and the slot below refer to the same line even if the focus
    // moves later.
    const long line = m_dialog->GetFocusedLine();
    if (m_dialog->GetPointLine(line) == nullptr) {
        return;
    }
    GUI::ControllerC* survey = HPntPointSurveyC::NewSurveyScreen();
    // The slot remembers which line asked. OnActiveControllerClosed gets it back as the id and
    // picks the point line from it.
    const long slot = line == DeviceDeviationDlgC::LINE_POINT_A ? CTRL_SURVEY_A : CTRL_SURVEY_B;
    if (survey == nullptr ||
        !Expect(AddController(slot, survey), __FILE__, __LINE__, "AddController( lSlot, poSurveyCtrl )")) {
        // The screen was not handed over, so it is deleted here; for null this does nothing.
        delete survey;
        return;
    }
    // The survey screen's keys alone.
    (void)Expect(SetActiveController(slot, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, "SetActiveController( lSlot )");
}

void DeviceDeviationCtrlC::OnActiveControllerClosed(long id, long code)
{
    // Only the survey screens of the two point lines measure a point here.
    ABL::DataManagementPointCtrlC* pointLine =
        id == CTRL_SURVEY_A   ? m_dialog->GetPointLine(DeviceDeviationDlgC::LINE_POINT_A)
        : id == CTRL_SURVEY_B ? m_dialog->GetPointLine(DeviceDeviationDlgC::LINE_POINT_B)
                              : nullptr;
    // An id from neither slot is logged, and no point is taken from it. The controller is
    // destroyed all the same.
    if (pointLine == nullptr) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "Device deviation: closed controller %d measures no point line, nothing taken\n",
                                 static_cast<int>(id));
    } else if (HPntPointSurveyC::TakeMeasuredPoint(GetController(id), code, *pointLine)) {
        // Runs when a point was really taken, so the azimuth matches the new choice. Otherwise the
        // line and its azimuth stay as they were.
        m_dialog->Recompute();
    }
    (void)DestroyController(id); // the closed screen goes
}

void DeviceDeviationCtrlC::OnF1Pressed()
{
    // A refusal keeps the page open with its lines unchanged.
    if (m_dialog->Store()) {
        (void)Close(1, false); // refused only when closed already
    }
}

} // namespace GBL
