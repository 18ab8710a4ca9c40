#include "REF_GPS_StakeoutController.h"

#include "REF_GPS_ConfigController.h"
#include "REF_GPS_SurveyModel.h"
#include "REF_RefLineAppl.h"
#include "REF_StakeSurveySettings.h"
#include "REF_StakeoutResultRecord.h"

#include "STO_DiffCheck.h"
#include "STO_StakedPointStore.h"

#include "GBL_MeasResults.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_IdGenerator.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/RSC_Beep.h"

namespace REF::GPS {

namespace {

constexpr int BEEP_STORED = 1;
constexpr auto MSG_DB_STAKEOUT_RESULT = static_cast<STO::DbMessageT>(10010010);
constexpr unsigned long APPL_KIND_STAKEOUT = 3;
constexpr unsigned short STAKEOUT_TEXTS = 10005;
constexpr auto REFLINE_TEXTS = static_cast<unsigned short>(REF::RefLineApplC::APPLICATION_NUMBER);

} // namespace

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application, RefLineModelC* reference,
                                         ConfigModelC* configuration, StakeoutModelC* model)
    : STO::GPS::StakeoutControllerC(application, configuration, model, true, false, true),
      REF::StakeoutControllerC(model, model)
{
    (void)reference; // the model's reference: one reference per run
    SetManualStakeout(true);
    auto* settings = new ConfigControllerC(this, configuration, false);
    if (!AddController(CONFIG_CONTROLLER_ID, settings, false)) {
        delete settings;
    }
}

void StakeoutControllerC::SetGridTitle(const StringC& title)
{
    if (GUI::BaseDialogC* dialog = GetDialog(STAKEOUT_DIALOG_ID)) {
        dialog->SetTitleStr(title);
    }
}

void StakeoutControllerC::SetSurveyPointId(const StringC& id)
{
    GetModel()->SetPointId(id, true);
}

void StakeoutControllerC::OnControllerActivated()
{
    m_savedPointId = GetModel()->GetPointId();
    SetGridConverter(GetRefLineModel()->GetGridConverter());
    InitStakeout();
    // A design height typed (edit height yes) drives the height difference.
    const REF::ConfigModelC* settings = GetRefLineModel()->GetConfiguration();
    REF::StakeoutControllerC::SetHeightSource(settings != nullptr && settings->GetEditHeight() == STO::YES ? HS_MANUAL
                                                                                                : HS_STAKE_POINT);
    if (IsGridTask() && GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_RUNNING) {
        GetModel()->SetPointId(GetIdGenerator()->GetCurrentPointId(), true);
    } else if (!IsGridTask()) {
        GetIdGenerator()->UpdateModel();
    }
    SetSurveyState(GBL::SS_Inactive);
    STO::GPS::StakeoutControllerC::OnControllerActivated();
    // The measuring's activation hands out a running id: a grid point is
    // named by its station and offset all the same.
    if (IsGridTask() && GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_STATION_OFFSET) {
        SetGridPointId();
    }
}

void StakeoutControllerC::OnControllerClosed(long code)
{
    if (IsGridTask()) {
        GetModel()->SetPointId(m_savedPointId, true);
    }
    STO::GPS::StakeoutControllerC::OnControllerClosed(code);
}

void StakeoutControllerC::CreateDbApplication()
{
    GBL::MeasResultsC* results = GetMeasResults();
    const bool grid = IsGridTask();
    results->SetPointAveragingAllowed(true);
    results->SetApplicationSource(grid ? 13 : 12);
    const ConfigModelC* config = dynamic_cast<const ConfigModelC*>(GetModel()->GetConfigModel());
    const unsigned long version = config != nullptr ? config->GetConfigVersionNumber() : 0;
    const ODM::DbApplicationRefC application = CreateApplication(
        u"ApplRefLine", ODM::DbApplicationC::ApplDomainKindT{APPL_KIND_STAKEOUT}, grid ? APPL_GRID : APPL_SINGLE_POINTS,
        version);
    results->SetApplication(application);
    SetStoringApplication(application);
    (void)StoreRefLineSettings(GetRefLineModel(), application); // a job error is shown; the task goes on without
}

void StakeoutControllerC::CalcResults()
{
    const STO::GPS::ConfigModelC* config = GetModel()->GetConfigModel();
    if (config != nullptr && config->GetOrientation() == STO::GPS::ORI_LINE_STORE) {
        // Oriented along the reference: the line's direction, or the arc's at its start.
        GetModel()->SetOriLineAngle(ReferenceOrientation());
    }
    STO::GPS::StakeoutControllerC::CalcResults();
    SDI::PositionC measured = GetModel()->GetPosition();
    if (!GetGridConverter()->Convert(measured)) {
        measured = SDI::PositionC(); // without a grid position nothing relates to the reference
    } else if (GetSurveyState() == GBL::SS_Ready || GetSurveyState() == GBL::SS_Stopped) {
        ReduceToStaticAntenna(*GetModel(), measured);
    }
    const SDI::PositionC& stake = GetModel()->GetStakePos();
    if (GetRefLineModel()->IsLineTask()) {
        CalcLineResults(measured, stake);
    } else {
        CalcArcResults(measured, stake);
    }
    CalcHeightResults(measured, stake);
}

void StakeoutControllerC::ToNextGridPoint(bool keepSaved)
{
    NextGridPoint(keepSaved);
    if (GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_STATION_OFFSET) {
        SetGridPointId();
    } else {
        (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
    }
}

bool StakeoutControllerC::Store()
{
    STO::GPS::StakeoutModelC* model = GetModel();
    const bool grid = IsGridTask();
    if (!grid || GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_RUNNING) {
        // Without an id to go from the empty id below refuses the store.
        (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr);
    }
    if (model->GetPointId().IsEmpty()) {
        return false;
    }
    if (GetSkipDiffCheck()) {
        SetSkipDiffCheck(false);
    } else if (CheckDifferences()) {
        model->SetStakePtId(model->GetPointId());
        (void)SetActiveController(DIFF_CHECK_CONTROLLER_ID, true); // made with the controller
        return false;
    }
    if (!GBL::MeasurementC::Store()) {
        return false;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    STO::StakedPointStoreC::UnitT unit = StakedPoint(*results);
    unit.moreRecords = [this](ODM::DbPointResultC& result) {
        DbStakeoutResultAccessorC record;
        record.AttachPointResult(&result);
        WriteStakeoutResult(record);
    };
    unit.moreRecordsMessage = MSG_DB_STAKEOUT_RESULT;
    if (!STO::StakedPointStoreC::Store(unit)) {
        return false;
    }
    RSC::Beep(BEEP_STORED);
    if (results->IsPointAveragingAllowed()) {
        HandlePointAveraging();
    }
    (void)RetrieveLastPoint(true); // the point just stored: found unless the job went meanwhile
    if (grid) {
        ToNextGridPoint(false);
    } else {
        (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
    }
    SetSurveyState(GBL::SS_Ready);
    return true;
}

void StakeoutControllerC::OnF1Pressed()
{
    if (GetSurveyState() != GBL::SS_Stopped) {
        STO::GPS::StakeoutControllerC::OnF1Pressed();
        return;
    }
    if (Store() && !IsGridTask()) {
        (void)Close(CODE_STORED, false); // stored: the next point is entered
    }
}

void StakeoutControllerC::OnF4Pressed()
{
    if (IsGridTask() && GetSurveyState() == GBL::SS_Ready) {
        NextGridPoint(true);
        if (GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_STATION_OFFSET) {
            SetGridPointId();
        }
    }
}

void StakeoutControllerC::OnF5Pressed()
{
    if (GetSurveyState() != GBL::SS_Ready) {
        return;
    }
    if (IsGridTask()) {
        NextGridRow();
    } else {
        (void)Close(CODE_TO_SURVEY, false); // leaving for the measuring step
    }
}

void StakeoutControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != DIFF_CHECK_CONTROLLER_ID) {
        STO::GPS::StakeoutControllerC::OnActiveControllerClosed(id, code);
        if (id == AVERAGING_CONTROLLER_ID && !IsGridTask()) {
            (void)Close(code, false);
        }
        return;
    }
    const bool grid = IsGridTask();
    bool stored = false;
    if (code == STO::DiffCheckControllerC::RESULT_STORE) {
        SetSkipDiffCheck(true);
        stored = Store(); // a refusal is shown by the step that refused
    } else if (code == STO::DiffCheckControllerC::RESULT_SKIP) {
        if (grid) {
            ToNextGridPoint(true);
        } else {
            (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
        }
        (void)SaveCanceledPointToMdb(); // without a raw-data log there is nothing to mark
    }
    SetSurveyState(GBL::SS_Ready);
    STO::StakeoutControllerC::OnActiveControllerClosed(id, code);
    if (!grid && (stored || code == STO::DiffCheckControllerC::RESULT_SKIP)) {
        (void)Close(stored ? CODE_STORED_AFTER_CHECK : CODE_SKIPPED_AFTER_CHECK, false);
    }
}

void StakeoutControllerC::UpdateDisplay(GBL::SurveyStateT state)
{
    STO::GPS::StakeoutControllerC::UpdateDisplay(state);
    if (state != GBL::SS_Ready && state != GBL::SS_Occupying && state != GBL::SS_Stopped) {
        return;
    }
    const bool ready = state == GBL::SS_Ready;
    const bool grid = IsGridTask();
    HideFunctionKey(GUI::FK_F2);
    if (ready && grid) {
        SetFunctionKey(GUI::FK_F4, FKDef(REFLINE_TEXTS, TOK_NEXT_STATION, FKDef::FLAG_ENABLED, nullptr));
        SetFunctionKey(GUI::FK_F5, FKDef(REFLINE_TEXTS, TOK_NEXT_ROW, FKDef::FLAG_ENABLED, nullptr));
    } else if (ready) {
        HideFunctionKey(GUI::FK_F4);
        SetFunctionKey(GUI::FK_F5, FKDef(STAKEOUT_TEXTS, TOK_SURVEY, FKDef::FLAG_ENABLED, nullptr));
    } else {
        HideFunctionKey(GUI::FK_F4);
        HideFunctionKey(GUI::FK_F5);
    }
    const GBL::SurveyModelC* survey = GetModel();
    SetFunctionKey(GUI::FK_SHF5,
                   FKDef(0, survey->GetPointIdMode() == 1 ? TOK_ID_MODE_1 : TOK_ID_MODE_OTHER, FKDef::FLAG_ENABLED,
                         nullptr));
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

} // namespace REF::GPS
