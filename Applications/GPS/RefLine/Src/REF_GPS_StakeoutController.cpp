#include "REF_GPS_StakeoutController.h"

#include "REF_GPS_ConfigController.h"
#include "REF_GPS_StakeoutDialog.h"
#include "REF_ReferenceMap.h"
#include "REF_GPS_SurveyModel.h"
#include "REF_RefLineAppl.h"
#include "REF_StakeSurveySettings.h"
#include "REF_StakeoutResultRecord.h"

#include "STO_CrsKinds.h"
#include "STO_DbErrorReport.h"
#include "STO_DiffCheck.h"
#include "STO_StakedPointStore.h"

#include "GBL_MeasResults.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Symbol.h"
#include "uikit/RSC_Beep.h"

#include <memory>
#include <utility>

namespace REF::GPS {

namespace {

constexpr int BEEP_STORED = 1;
constexpr auto MSG_DB_STAKEOUT_RESULT = static_cast<STO::DbMessageT>(10010010);
constexpr unsigned long APPL_KIND_STAKEOUT = 3;
constexpr unsigned short STAKEOUT_TEXTS = 10005;
constexpr auto STAKEOUT_CONTROLLER_REFLINE_TEXTS = static_cast<unsigned short>(REF::RefLineApplC::APPLICATION_NUMBER);
// The stake point's label beside its symbol (pixels).
constexpr int STAKE_LABEL_X = 8;
constexpr int STAKE_LABEL_Y = -15;

} // namespace

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application, RefLineModelC* reference,
                                         ConfigModelC* configuration, StakeoutModelC* model)
    : STO::GPS::StakeoutControllerC(application, configuration, model, true, false, true, &StakeoutDialogC::Make),
      REF::StakeoutControllerC(model, model)
{
    (void)reference; // the model's reference: one reference per run
    HasDataJob(false); // the stake points come from the reference, the map shows the measurement job
    SetManualStakeout(true);
    auto* settings = new ConfigControllerC(configuration, false);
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
    if (IsGridTask() && GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_RUNNING) {
        GetModel()->SetPointId(GetIdGenerator()->GetCurrentPointId(), true);
    } else if (!IsGridTask()) {
        GetIdGenerator()->UpdateDataFromModel(); // the point typed on the entry page is the one stored
    }
    SetSurveyState(GBL::SS_Inactive);
    STO::GPS::StakeoutControllerC::OnControllerActivated();
    // The measuring's activation hands out a running id: a grid point is
    // named by its station and offset all the same.
    if (IsGridTask() && GetRefStakeoutModel()->GetGridPointIdMode() == REF::StakeoutModelC::GID_STATION_OFFSET) {
        SetGridPointId();
    }
    PrepareMap();
}

void StakeoutControllerC::OnInitController()
{
    // The stake-out's start hands out a first id: the point typed on the
    // entry page keeps its own.
    const StringC typed = GetModel()->GetPointId();
    GetIdGenerator()->UpdateDataFromModel();
    STO::GPS::StakeoutControllerC::OnInitController();
    GetModel()->SetPointId(typed, true);
    ABL::MapDialogC* map = GetMapDialog();
    if (map != nullptr && map->GetGraphicsLayer()) {
        map->GetGraphicsLayer()->IgnoreExtent(true); // the map fits the points, not the reference's continuation
    }
}

void StakeoutControllerC::OnControllerClosed(long code)
{
    (void)RemoveTrackObject(TRACK_TO_REFERENCE); // not drawn yet: nothing to remove
    m_referencePoints.clear();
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
        (void)GetModel()->ReduceToStaticAntenna(measured);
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
        // Made with the controller; the stake page's keys are not the check's.
        (void)SetActiveController(DIFF_CHECK_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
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
    (void)ShowPointInMap(results->GetTechPointRef(), true); // stored all the same when the map cannot show it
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
        SetFunctionKey(GUI::FK_F4, FKDef(STAKEOUT_CONTROLLER_REFLINE_TEXTS, TOK_NEXT_STATION, FKDef::FLAG_ENABLED, nullptr));
        SetFunctionKey(GUI::FK_F5, FKDef(STAKEOUT_CONTROLLER_REFLINE_TEXTS, TOK_NEXT_ROW, FKDef::FLAG_ENABLED, nullptr));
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

bool StakeoutControllerC::ConfirmClose(bool ask)
{
    if (ask && GetSurveyState() == GBL::SS_Ready) {
        GetModel()->Restore();
        return true;
    }
    return STO::GPS::StakeoutControllerC::ConfirmClose(ask);
}

void StakeoutControllerC::OnStakeoutConfigChanged(unsigned short event, unsigned long param)
{
    // The orientation along the reference is the reference itself: no line
    // of the job is looked up, and the map keeps showing the reference.
    if (event == STO::EV_ORIENT_LINE) {
        STO::StakeoutControllerC::OnStakeoutConfigChanged(event, param);
    } else if (event == STO::EV_ORIENTATION) {
        if (param == STO::GPS::ORI_KNOWN_POINT_STAKE || param == STO::GPS::ORI_KNOWN_POINT_STORE) {
            (void)RetrieveKnownPoint(); // a point it cannot find falls back to north
        }
        UpdateDisplay(GetSurveyState());
        STO::StakeoutControllerC::OnStakeoutConfigChanged(event, param);
    } else {
        STO::GPS::StakeoutControllerC::OnStakeoutConfigChanged(event, param);
    }
}

void StakeoutControllerC::PrepareMap()
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr) {
        return;
    }
    if (const GMP::RefCountPtrC<ABL::SurveyPointLayerC> points = map->GetSurveyPointLayer()) {
        points->SetDatabase(GetMeasJob().GetDatabase());
        points->SetSelectable(false);
        if (points->GetFilterSetting() == nullptr) {
            points->SetFilterSetting(std::make_unique<ABL::DMPointFilterSettingC>());
        }
        points->SetSpatialReference(map->GetMapView()->GetSpatialReference());
    }
    for (const ODM::DbTechnicalPointRefC& point : ReferenceMapC::ReferencePoints(*GetRefLineModel())) {
        (void)ShowPointInMap(point, false); // a point the map cannot show is left off it
    }
    DrawReference();
    DrawStakePoint();
}

bool StakeoutControllerC::ShowPointInMap(const ODM::DbTechnicalPointRefC& point, bool stored)
{
    ABL::MapDialogC* map = GetMapDialog();
    const GMP::RefCountPtrC<ABL::SurveyPointLayerC> points = map != nullptr ? map->GetSurveyPointLayer() : nullptr;
    ABL::DMPointFilterSettingC* filter = points ? points->GetFilterSetting() : nullptr;
    if (point.IsNull() || filter == nullptr) {
        return false;
    }
    if (stored) {
        (void)RemoveTrackObject(STO::TO_CURRENT_POSITION); // drawn again with the next position
        (void)map->RedrawChanges(); // answers 0
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        (stored ? m_storedPoints : m_referencePoints).push_back(point->GetUniqueId());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false); // logged just above; the map shows what it showed
        return false;
    }
    std::vector<unsigned long> shown(m_storedPoints);
    shown.insert(shown.end(), m_referencePoints.begin(), m_referencePoints.end());
    ReferenceMapC::ShowOnly(*filter, std::move(shown));
    return true;
}

void StakeoutControllerC::DrawReference()
{
    ABL::MapDialogC* map = GetMapDialog();
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = map != nullptr ? map->GetGraphicsLayer() : nullptr;
    if (layer) {
        (void)ReferenceMapC::DrawReference(*layer, *GetRefLineModel()); // without a reference the map shows none
    }
}

void StakeoutControllerC::DrawStakePoint()
{
    ABL::MapDialogC* map = GetMapDialog();
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = map != nullptr ? map->GetGraphicsLayer() : nullptr;
    const SDI::PositionC& stake = GetModel()->GetStakePos();
    if (!layer || stake.GetCRS().GetSystemKind() == STO::SYSTEM_NONE) {
        return;
    }
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> frame = ReferenceMapC::Frame(*GetRefLineModel());
    const auto at = [&stake, &frame] {
        auto* point = new GMP::Point3DC(stake.GetCoords().GetOrd2(), stake.GetCoords().GetOrd1(), 0.0);
        (void)point->SetSpatialReference(frame); // the reference's frame, as the stake point was made in
        return point;
    };
    auto* label = new GUI::TextSymbolC;
    label->SetText(GetModel()->GetStakePtId());
    label->SetOffsetX(STAKE_LABEL_X);
    label->SetOffsetY(STAKE_LABEL_Y);
    ReferenceMapC::AddElement(*layer, at(), new GUI::PointSymbolIconC);
    ReferenceMapC::AddElement(*layer, at(), label);
}

void StakeoutControllerC::FollowGridPoint()
{
    ABL::MapDialogC* map = GetMapDialog();
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = map != nullptr ? map->GetGraphicsLayer() : nullptr;
    if (!layer) {
        return;
    }
    const SDI::PositionC& stake = GetModel()->GetStakePos();
    const GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> last = layer->GetElement(layer->GetElementCount() - 1);
    const auto* label = last ? dynamic_cast<const GUI::TextSymbolC*>(last->GetSymbol().Get()) : nullptr;
    const auto* point = last ? dynamic_cast<const GMP::Point3DC*>(last->GetGeometry().Get()) : nullptr;
    if (label != nullptr && point != nullptr && label->GetText() == GetModel()->GetStakePtId() &&
        point->GetX() == stake.GetCoords().GetOrd2() && point->GetY() == stake.GetCoords().GetOrd1()) {
        return;
    }
    DrawReference();
    DrawStakePoint();
}

void StakeoutControllerC::RefreshTrackPos()
{
    if (IsGridTask()) {
        FollowGridPoint();
    }
    // The rover's line to its foot on the reference.
    SDI::PositionC here = GetModel()->GetPosition();
    const GMP::RefCountPtrC<GMP::LineC> toReference =
        GetGridConverter()->Convert(here) ? ReferenceMapC::FootLine(*GetRefLineModel(), here) : nullptr;
    if (toReference) {
        GMP::RefCountPtrC<GUI::LineSymbolC> symbol = new GUI::LineSymbolC;
        symbol->SetStyle(ReferenceMapC::LINE_STYLE_DASHED);
        (void)UpdateTrackObject(TRACK_TO_REFERENCE, ABL::TrackLayerC::GeometryPtrT(toReference.Get()),
                                ABL::TrackLayerC::SymbolPtrT(symbol.Get()), ABL::TrackLayerC::TSP_NoPath, true);
    } else {
        (void)RemoveTrackObject(TRACK_TO_REFERENCE); // on the reference, or no position: no line
    }
    STO::GPS::StakeoutControllerC::RefreshTrackPos();
}

} // namespace REF::GPS
