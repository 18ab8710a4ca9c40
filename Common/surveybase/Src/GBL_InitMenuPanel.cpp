/*
 * Lets the user pick one of three initialisation modes and keeps the choice for the caller to
 * read. F1 and a choice in the menu both lead to ChooseMode, which may ask for confirmation first.
 * Two modes close the screen at once; the known-point mode opens a point selection instead, and
 * when that closes, TakeKnownPoint reads the point and converts its position. The results lie in
 * m_data and count only after a close with EC_KEY_CONT.
 */
#include "GBL_InitMenuPanel.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementController.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

namespace GBL {

namespace {

constexpr unsigned short INIT_MENU_PANEL_TOK_TITLE = 6091;
constexpr unsigned short INIT_MENU_PANEL_TOK_HELP = 6090;
constexpr unsigned short INIT_MENU_PANEL_TOK_MOVING = 6112;
constexpr unsigned short INIT_MENU_PANEL_TOK_STATIC = 6111;
constexpr unsigned short TOK_KNOWN_POINT = 6110;
// Asked before an initialisation would give up fixed ambiguities.
constexpr unsigned long MSG_FIXED = 1653;
constexpr unsigned long TOK_FIXED = 6109;
constexpr long INIT_MENU_PANEL_BOX_QUERY = 2;
constexpr long ANSWERS_YES_NO = 12;
constexpr long INIT_MENU_PANEL_ANSWER_NO = 8;
constexpr unsigned long MSG_CONVERSION_FAILED = 1654;
// The receiver's position kind that includes an older position.
constexpr unsigned char INIT_MENU_PANEL_POSITION_KIND_LAST = 1;
// The coordinate sub-class of a position with fixed ambiguities.
constexpr long SUB_CLASS_FIXED = 4;
// The menu's subject: an item was chosen.
constexpr unsigned short EVENT_CHOSEN = 7;

// The receiver's last position; empty when there is none.
SDI::PositionC lastPosition()
{
    SDI::PositionC position;
    CSC::CommonStatusControllerC* status = StatusController();
    // A missing status controller and a failed read both end in a fresh empty position, so a
    // partly filled one is not passed on.
    if (status == nullptr ||
        status->getPosition(status->getPositionHandleLast(INIT_MENU_PANEL_POSITION_KIND_LAST), position.GetImpl(), nullptr) != CPI::RC_OK) {
        return SDI::PositionC();
    }
    return position;
}

} // namespace

class InitMenuPanelControllerDataC {
public:
    // GetInitMode returns this value until a mode has been chosen.
    SurveyInitMenuC::InitModeT initMode = SurveyInitMenuC::IM_Moving;
    std::unique_ptr<SDI::PositionC> initPosition; // made when first needed
    // Also empty when the chosen technical point has no abstract point to take an id from.
    StringC initPointId;
    unsigned long uniqueId = 0;
    // Holds the job the point selection lists while the sub-screen lives.
    ABL::JobHelperC job;
};

SurveyInitMenuC::SurveyInitMenuC()
{
    SetTitleTok(INIT_MENU_PANEL_TOK_TITLE);
    SetHelpTok(INIT_MENU_PANEL_TOK_HELP);
    // The mode goes in as the item's id, so that GetSelected and the chosen event can both be
    // passed to ChooseMode without a translation table.
    for (const auto& [token, mode] : {std::pair{INIT_MENU_PANEL_TOK_MOVING, IM_Moving}, std::pair{INIT_MENU_PANEL_TOK_STATIC, IM_Static},
                                     std::pair{TOK_KNOWN_POINT, IM_KnownPoint}}) {
        (void)Expect(AddItemTok(token, 0, mode), __FILE__, __LINE__, "AddItemTok( usToken, 0, lMode )");
    }
}

InitMenuPanelControllerC::InitMenuPanelControllerC()
    : m_data(std::make_unique<InitMenuPanelControllerDataC>()), m_menu(new SurveyInitMenuC),
      m_menuObserver(&InitMenuPanelControllerC::OnSelectionDone, this)
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)Expect(AddDialog(DLG_MENU, m_menu), __FILE__, __LINE__, "AddDialog( 0, poMenu )");
    (void)SetActiveDialog(DLG_MENU, false); // added just above
    ActivateFunctionKeys();
    m_menuObserver.Attach(m_menu->GetSubject());
}

InitMenuPanelControllerC::~InitMenuPanelControllerC()
{
    // Detached while m_data and the other members still exist, so a late menu event cannot reach a
    // half-destroyed controller.
    m_menuObserver.Detach();
}

SurveyInitMenuC::InitModeT InitMenuPanelControllerC::GetInitMode() const
{
    return m_data->initMode;
}

const SDI::PositionC& InitMenuPanelControllerC::GetInitPosition() const
{
    // The function returns a reference, so the empty position must outlive the call; a local one
    // would dangle.
    static const SDI::PositionC none;
    return m_data->initPosition ? *m_data->initPosition : none;
}

const StringC& InitMenuPanelControllerC::GetInitPointID() const
{
    return m_data->initPointId;
}

unsigned long InitMenuPanelControllerC::GetUniqueID() const
{
    return m_data->uniqueId;
}

void InitMenuPanelControllerC::OnF1Pressed()
{
    ChooseMode(m_menu->GetSelected());
}

void InitMenuPanelControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
}

void InitMenuPanelControllerC::OnSelectionDone(unsigned short event, unsigned long id)
{
    if (event == EVENT_CHOSEN) {
        ChooseMode(static_cast<long>(id));
    }
}

void InitMenuPanelControllerC::ChooseMode(long mode)
{
    // Ids outside 1 to 3 are dropped here, which keeps the later cast to InitModeT within the
    // named modes: 0 and 4 return, 3 goes on.
    if (mode < SurveyInitMenuC::IM_Moving || mode > SurveyInitMenuC::IM_KnownPoint) {
        return;
    }
    // The query appears only for sub-class 4, because the && skips ShowMessage for any other.
    // Answering no closes the screen with EC_KEY_BACK and leaves the stored mode as it was.
    if (lastPosition().GetCoordinateSubClass() == SUB_CLASS_FIXED &&
        ABL::ShowMessage(ABL::MsgDefC(INIT_MENU_PANEL_BOX_QUERY, MSG_FIXED, ABL::MsgDefC::FRAMEWORK_TEXT_APP, TOK_FIXED, 0,
                                      ANSWERS_YES_NO)) == INIT_MENU_PANEL_ANSWER_NO) {
        (void)Close(GUI::EC_KEY_BACK, false); // refused only when closed already
        return;
    }
    // Stored before the point selection opens, so the mode already reads IM_KnownPoint while the
    // user is still choosing a point.
    m_data->initMode = static_cast<SurveyInitMenuC::InitModeT>(mode);
    if (mode != SurveyInitMenuC::IM_KnownPoint) {
        (void)Close(GUI::EC_KEY_CONT, false); // as above
        return;
    }
    auto* selection = new ABL::DataManagementControllerC(m_data->job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
    if (!Expect(AddController(CTRL_POINT_SELECTION, selection), __FILE__, __LINE__,
                "AddController( 1, poSelection )")) {
        // The refused selection still belongs to this method and is freed here; once added, it is
        // ended through DestroyController.
        delete selection;
        return;
    }
    (void)SetActiveController(CTRL_POINT_SELECTION, true); // added just above
}

void InitMenuPanelControllerC::OnActiveControllerClosed(long id, long result)
{
    if (id != CTRL_POINT_SELECTION) {
        return;
    }
    // TakeKnownPoint finds the selection through GetController, so it has to run before
    // DestroyController. Any result but EC_KEY_CONT skips it and leaves the stored point
    // untouched.
    const bool taken = result == GUI::EC_KEY_CONT && TakeKnownPoint();
    (void)DestroyController(CTRL_POINT_SELECTION); // the selection that just closed
    // Without a usable point the menu stays open, and the user can choose again.
    if (taken) {
        (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
    }
}

bool InitMenuPanelControllerC::TakeKnownPoint()
{
    const auto* selection = dynamic_cast<ABL::DataManagementControllerC*>(GetController(CTRL_POINT_SELECTION));
    const ABL::DataManagementModelC* model = selection != nullptr ? selection->GetDataManagementModel() : nullptr;
    if (model == nullptr || model->GetPointListIterator() == nullptr) {
        return false;
    }
    SDI::PositionC position;
    ABL::TransactionManagerC transaction; // read only: ended unwritten

    // Database errors are handled apart from conversion errors, since they go through the
    // transaction while the others only show a message. The position is copied to a local, so the
    // conversion below needs no further access to the point.
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointC* point = model->GetPointListIterator()->GetCurrentPointRef().Ptr();
        if (point == nullptr) {
            return false;
        }
        position = point->GetPosition();
        m_data->uniqueId = point->GetUniqueId();
        const ODM::DbAbstractPointC* abstractPoint = point->GetAbstractPoint().Ptr();
        m_data->initPointId = abstractPoint != nullptr ? StringC(abstractPoint->GetPointId()) : StringC();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    // Made on the first known point and overwritten by later ones, so GetInitPosition refers to
    // the same object from then on.
    if (!m_data->initPosition) {
        m_data->initPosition = std::make_unique<SDI::PositionC>();
    }
    try {
        CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(position, *m_data->initPosition);
    } catch (const CVT::ErrorC&) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_CONVERSION_FAILED, 0));
        return false;
    }
    return true;
}

} // namespace GBL
