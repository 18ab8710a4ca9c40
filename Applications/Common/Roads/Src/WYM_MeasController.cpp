#include "WYM_MeasController.h"

#include "WYM_BaseMeasDialog.h"
#include "WYM_ConfigContainer.h"
#include "WYM_MeasTabbedDialog.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadInfoMeasDialog.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "GBL_MeasResults.h"
#include "GBL_SurveyModel.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_IdGenerator.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <optional>

namespace WYM {

namespace {

constexpr unsigned short MEAS_TOK_TAB_GENERAL = 139, MEAS_TOK_TAB_STAKE = 2, MEAS_TOK_TAB_INFO = 165, MEAS_TOK_TAB_PLOT = 22;
constexpr unsigned short MEAS_TOK_CONF = 5630, MEAS_TOK_EXTRAS = 254, MEAS_TOK_INCREMENT = 3;
constexpr unsigned short MEAS_TOK_OCCUPY = 7414, MEAS_TOK_STOP = 6616, MEAS_TOK_STORE = 6497;
constexpr long MEAS_SETOUT_CHECK_WITHOUT_PLOT = 507;
constexpr long MEAS_CODE_QUIT = 3;
constexpr long MEAS_APPL_SOURCE = 110;
constexpr unsigned long MEAS_APPL_KIND = 3;
constexpr const char* MEAS_STAKED_ROLE = "staked";
constexpr unsigned short MEAS_STAKED_FLAG = 0x2;
constexpr unsigned long MEAS_POINT_DELETED = 0x1; // technical point status

} // namespace

BaseMeasControllerC::BaseMeasControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    if (auto* tabs = new TabbedDialogC(); !AddDialog(TABS_ID, tabs, true)) {
        delete tabs;
    }
}

void BaseMeasControllerC::GetDlgId(unsigned short index, long& dialogId, unsigned short& titleToken)
{
    struct PageT {
        long id;
        unsigned short title;
    };
    static constexpr PageT STAKE[] = {{PAGE_GENERAL, MEAS_TOK_TAB_GENERAL},
                                      {PAGE_STAKE, MEAS_TOK_TAB_STAKE},
                                      {PAGE_INFO, MEAS_TOK_TAB_INFO},
                                      {PAGE_PLOT, MEAS_TOK_TAB_PLOT}};
    static constexpr PageT CHECK[] = {
        {PAGE_GENERAL, MEAS_TOK_TAB_GENERAL}, {PAGE_INFO, MEAS_TOK_TAB_INFO}, {PAGE_PLOT, MEAS_TOK_TAB_PLOT}};
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    const bool check = configs->IsCheckSetoutActive();
    std::size_t count = check ? std::size(CHECK) : std::size(STAKE);
    if (check && configs->GetActiveSetoutType() == MEAS_SETOUT_CHECK_WITHOUT_PLOT) {
        --count;
    }
    dialogId = 0;
    titleToken = 0;
    if (index >= 1 && index <= count) {
        const PageT& page = check ? CHECK[index - 1] : STAKE[index - 1];
        dialogId = page.id;
        titleToken = page.title;
    }
}

GUI::BaseDialogC* BaseMeasControllerC::CreateDlg(long dialogId)
{
    switch (dialogId) {
    case PAGE_GENERAL:
        return new RoadGeneralMeasDialogC();
    case PAGE_STAKE:
        return new RoadStakeMeasDialogC();
    case PAGE_INFO:
        return new RoadInfoMeasDialogC();
    default:
        return nullptr; // the plot page is not part of this screen yet
    }
}

void BaseMeasControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(0, MEAS_TOK_CONF, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF5, GUI::FKDef(ROADS_TEXT_APP, MEAS_TOK_EXTRAS, GUI::FKDef::FLAG_ENABLED, this));
    if (!ConfigContainerC::Instance()->IsCheckSetoutActive()) {
        SetFunctionKey(GUI::FK_F4, GUI::FKDef(ROADS_TEXT_APP, MEAS_TOK_INCREMENT, GUI::FKDef::FLAG_ENABLED, this));
    }
}

unsigned long BaseMeasControllerC::GetApplicationType() const
{
    switch (ConfigContainerC::Instance()->GetActiveSetoutType()) {
    case 1:
    case 501:
        return 10041;
    case 3:
    case 503:
        return 10042;
    case 2:
    case 4:
    case 502:
    case 504:
        return 10043;
    case 507:
        return 10044;
    case 6:
    case 506:
        return 10045;
    case 5:
    case 505:
        return 10046;
    case 7:
    case 508:
        return 10048;
    default:
        return 0;
    }
}

GUI::TabbedDialogC* BaseMeasControllerC::GetTabbedDialog() const
{
    return dynamic_cast<GUI::TabbedDialogC*>(GetDialog(TABS_ID));
}

GUI::BaseDialogC* BaseMeasControllerC::GetPage(long dialogId) const
{
    int index = 0;
    const GUI::TabbedDialogC* tabs = GetTabbedDialog();
    return tabs != nullptr ? tabs->GetDialogForId(dialogId, index) : nullptr;
}

RoadModelC* BaseMeasControllerC::GetRoadModel() const { return GetRegisteredModel<RoadModelC>(MODEL_ROAD); }

void BaseMeasControllerC::OnInitController()
{
    RoadModelC* road = GetRoadModel();
    GBL::SurveyModelC* survey = GetMeasSurveyModel();
    if (road != nullptr && survey != nullptr && road->SetSurveyModel(survey)) {
        (void)SetModel(road);
    }
    if (GUI::TabbedDialogC* tabs = GetTabbedDialog()) {
        tabs->SetTitleStr(GetDialogTitleStr(TABS_ID));
        long id = 0;
        unsigned short title = 0;
        for (unsigned short index = 1; GetDlgId(index, id, title), id != 0; ++index) {
            GUI::BaseDialogC* page = CreateDlg(id);
            if (page == nullptr) {
                continue;
            }
            page->SetId(id);
            if (!tabs->AddPage(page, title)) {
                UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "Dialog not added; dialog with given id already exists\n");
                delete page;
            }
        }
        (void)SetActiveDialog(TABS_ID, false); // added by the constructor
    }
    SetFunctionKeys();
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        (void)method->Activate(); // a method of another type stays inactive
    }
    GUI::ControllerC::OnInitController();
}

void BaseMeasControllerC::OnControllerActivated()
{
    if (RoadModelC* road = dynamic_cast<RoadModelC*>(GetModel())) {
        road->AttachPositionObserver();
        m_beep.Start();
    }
    GUI::ControllerC::OnControllerActivated();
}

void BaseMeasControllerC::OnControllerClosed(long code)
{
    m_beep.Stop();
    if (RoadModelC* road = dynamic_cast<RoadModelC*>(GetModel())) {
        road->DetachPositionObserver();
        if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
            method->Deactivate();
        }
    }
    GUI::ControllerC::OnControllerClosed(code);
}

void BaseMeasControllerC::OnSHF6Pressed() { (void)Close(MEAS_CODE_QUIT, true); }

MeasControllerC::MeasControllerC()
{
    SetSurveyModel(new GBL::SurveyModelC());
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        gsm->UseRealTimeConfigForPort();
        gsm->SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT{1});
        gsm->SetControledFk(GUI::FK_SHF3, this);
    }
}

void MeasControllerC::CreateDbApplication()
{
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (setout == nullptr || project == nullptr) {
        return;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    results->SetApplicationSource(MEAS_APPL_SOURCE);
    const ODM::DbApplicationRefC application =
        CreateApplication(u"ApplWaymaker", ODM::DbApplicationC::ApplDomainKindT{MEAS_APPL_KIND}, GetApplicationType(),
                          project->GetConfigVersionNumber());
    results->SetApplication(application);
    setout->SetDbApplication(application);
}

void MeasControllerC::InitPointResult()
{
    GBL::SurveyModelC* survey = GetSurveyModel();
    if (survey != nullptr && survey->GetPointResultTemplate() == nullptr) {
        ODM::DbPointResultC staked;
        staked.SetRoleName(MEAS_STAKED_ROLE);
        staked.ModifyPointResultFlag(MEAS_STAKED_FLAG, 0);
        survey->SetPointResultTemplate(staked);
    }
}

void MeasControllerC::OnControllerActivated()
{
    if (GBL::SurveyModelC* survey = GetSurveyModel(); survey != nullptr && survey->GetPointId().IsEmpty()) {
        GetIdGenerator()->GenerateFirstPointId();
        survey->SetPointId(GetIdGenerator()->GetCurrentPointId(), true);
    }
    GetMeasResults()->SetPointAveragingAllowed(true);
    ActivateMeasurement();
    InitPointResult();
    (void)RetrieveLastPoint(); // a job without points leaves the to-point as configured
    BaseMeasControllerC::OnControllerActivated();
    UpdateDisplay(GetSurveyState());
}

void MeasControllerC::OnControllerClosed(long code)
{
    DeactivateMeasurement();
    BaseMeasControllerC::OnControllerClosed(code);
}

void MeasControllerC::UpdateDisplay(GBL::SurveyStateT state)
{
    switch (state) {
    case GBL::SS_Ready:
        SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, MEAS_TOK_OCCUPY, GUI::FKDef::FLAG_ENABLED, this));
        break;
    case GBL::SS_Occupying:
        SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, MEAS_TOK_STOP, GUI::FKDef::FLAG_ENABLED, this));
        break;
    case GBL::SS_Stopped:
        SetFunctionKey(GUI::FK_F1, GUI::FKDef(0, MEAS_TOK_STORE, GUI::FKDef::FLAG_ENABLED, this));
        break;
    default:
        break;
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

void MeasControllerC::OnF1Pressed()
{
    switch (GetSurveyState()) {
    case GBL::SS_Ready:
        (void)StartOccupation(); // a refusal is shown by the mixin
        break;
    case GBL::SS_Occupying:
        (void)StopOccupation();
        break;
    case GBL::SS_Stopped:
        (void)Store(); // a refused point tells why itself
        break;
    default:
        break;
    }
}

bool MeasControllerC::Store()
{
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (setout == nullptr) {
        return false;
    }
    if (setout->IsOutOfTolerance()) {
        SetSurveyState(GBL::SS_Ready); // the user keeps nothing of it
        return false;
    }
    // Without an id to go from the empty id below refuses the store.
    (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr);
    if (IsPointIdEmpty() || !GBL::MeasurementC::Store()) {
        return false;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    if (!setout->StoreMeasuredPoint(*results)) {
        return false; // nothing of the point was kept: F1 stores it again
    }
    (void)RetrieveLastPoint(); // the point just stored: found unless the job went meanwhile
    (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user typed stays as it is
    SetSurveyState(GBL::SS_Ready);
    if (results->IsPointAveragingAllowed()) {
        HandlePointAveraging();
    }
    return true;
}

bool MeasControllerC::RetrieveLastPoint()
{
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const auto forget = [setout] {
        if (setout != nullptr) {
            for (const long id : {SV_ORIENT_POINT_E, SV_ORIENT_POINT_N, SV_ORIENT_POINT_H}) {
                setout->InitValue(id);
            }
        }
    };
    ODM::DbDatabaseC* job = GetRoadJobContext()->GetMeasJobDatabase();
    if (job == nullptr) {
        forget(); // no measurement job: no stored point
        return false;
    }
    SDI::PositionC position;
    StringC pointId;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        ODM::DbTechPointStatusFilterC notDeleted(0, MEAS_POINT_DELETED);
        ODM::DbTechnicalPointSortCriterionC newestFirst(ODM::SO_Descending, ODM::DbTechnicalPointC::SC_TimeStamp);
        const ODM::DbTechnicalPointRefC last =
            ODM::DbTechnicalPointExtentC(job, true).SelectElement(&notDeleted, &newestFirst, nullptr);
        const ODM::DbAbstractPointRefC owner = last.IsNull() ? ODM::DbAbstractPointRefC() : last->GetAbstractPoint();
        if (!owner.IsNull()) { // a point without an id names no to-point
            position = last->GetPosition();
            pointId = StringC(owner->GetPointId());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
        return false;
    }
    if (pointId.IsEmpty()) {
        forget(); // no point stored: nothing to orient to
        return false;
    }
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (config == nullptr) {
        return false;
    }
    config->SetToPoint(pointId);
    if (setout == nullptr) {
        return false;
    }
    SDI::PositionC local;
    try {
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, local);
    } catch (const CVT::ErrorC&) {
        forget();
        return false;
    }
    const SDI::CoordinatePointC& grid = local.GetCoords();
    setout->SetDouble(SV_ORIENT_POINT_E, DoubleC(grid.GetOrd2(), true));
    setout->SetDouble(SV_ORIENT_POINT_N, DoubleC(grid.GetOrd1(), true));
    setout->SetDouble(SV_ORIENT_POINT_H, DoubleC(grid.GetOrd3(), true));
    return true;
}

bool MeasControllerC::ConfirmClose(bool user)
{
    if (!BaseMeasControllerC::ConfirmClose(user)) {
        return false;
    }
    if (const std::optional<bool> measuring = ConfirmCloseWhileMeasuring(user)) {
        return *measuring; // an occupation keeps the screen; 1650 offers a finished one to be stored
    }
    if (user && GetSurveyState() == GBL::SS_Ready) {
        if (GBL::SurveyModelC* survey = GetSurveyModel()) {
            survey->Restore();
        }
    }
    return true;
}

} // namespace WYM
