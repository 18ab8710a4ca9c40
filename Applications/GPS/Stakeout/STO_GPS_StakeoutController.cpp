/*
 * Drives a GNSS stake-out from building its model, dialogs and child controllers to storing points
 * and moving on to the next one. F1 walks through the survey states: occupy, stop, store. Store
 * may hand over to the difference check and return without storing; the check's answer then
 * arrives in OnActiveControllerClosed, which stores again with the check skipped, moves on, or
 * stays at the point. CalcResults passes the calculator the grid, the terrain heights and the last
 * recorded point, while RetrieveKnownPoint and RetrieveOriLine fetch what the orientation refers
 * to. The orientation in the configuration model decides which of these are read, so a change of
 * it has to pass through OnStakeoutConfigChanged.
 */
#include "STO_GPS_StakeoutController.h"

#include "STO_GPS_ConfigController.h"
#include "STO_GPS_DiffCheck.h"
#include "STO_GPS_StakePageDialog.h"
#include "STO_GPS_StakeoutDialog.h"
#include "STO_CrsKinds.h"
#include "STO_DbErrorReport.h"
#include "STO_JobPointLookup.h"
#include "STO_StakedPointStore.h"
#include "STO_TerrainHeight.h"

#include "GBL_ConnectGsmImpl.h"
#include "GBL_InitMenuPanel.h"
#include "GBL_RealTimePredictionCheckCmd.h"
#include "GBL_MeasResults.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MapDrawing.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_GridConverter.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Symbol.h"
#include "uikit/RSC_Beep.h"
#include "utilkit/UTL_Command.h"

#include <algorithm>
#include <memory>

namespace STO::GPS {

namespace {

constexpr long STAKEOUT_TEXTS = 10005;
constexpr int BEEP_STORED = 1;
constexpr long APPL_SOURCE_STAKEOUT = 10;
constexpr unsigned long APPL_KIND_STAKEOUT = 3;
constexpr GUI::ColorT ORI_LINE_COLOR{0, 15, 0};

} // namespace

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application, ConfigModelC* config,
                                         StakeoutModelC* model, bool withStakeDialog,
                                         bool withConfigController, bool withDiffCheckController,
                                         StakeDialogFactoryT makeStakeDialog)
    : STO::StakeoutControllerC(application)
{
    // A model handed over without a separate configuration brings its own, so the model and the
    // settings screen work on one object.
    if (config == nullptr && model != nullptr) {
        config = model->GetConfigModel();
    }
    if (config == nullptr) {
        config = new ConfigModelC;
    }
    // Held here until the model and the configuration screen hold it.
    config->AddRef();
    if (model == nullptr) {
        model = new StakeoutModelC(config);
    }
    (void)STO::StakeoutControllerC::SetModel(model); // a stake-out model is always taken
    SetSurveyModel(model);
    SetDtmModel();

    auto* map = new ABL::MapDialogC(GetMapModel());
    map->SetHelpTok(TOK_MAP_HELP);
    if (withStakeDialog) {
        // The stake dialog holds the map as its page; the controller keeps
        // the page only once the dialog is its own.
        StakeoutDialogC* dialog = makeStakeDialog != nullptr ? makeStakeDialog(this, model, map)
                                                             : new StakeoutDialogC(STAKEOUT_TEXTS, this, model, map);
        if (AddDialog(STAKEOUT_DIALOG_ID, dialog, true)) {
            (void)SetMapPage(map); // the first map page: taken
            (void)SetActiveDialog(STAKEOUT_DIALOG_ID, false); // added just now
            // Done only once the dialog has been accepted, because the subject comes from the
            // dialog and the other branch deletes it.
            EnableQuickCode(dialog->GetQuickCodeSubject());
        } else {
            delete dialog; // the map page with it: the map controller makes a map of its own
        }
    } else if (!SetMapDialog(map)) { // no dialog to hold the map: the controller shows it as its own
        delete map; // refused: the map controller makes a map of its own
    }
    // A child controller that AddController refuses still belongs to this constructor and is
    // deleted here; an accepted one is left alone. The same holds for the difference check below.
    if (withConfigController) {
        auto* configController = new ConfigControllerC(config, false); // inside the stake-out: no defaults
        if (!AddController(CONFIG_CONTROLLER_ID, configController, false)) {
            delete configController;
        }
    }
    if (withDiffCheckController) {
        auto* diffCheck = new DiffCheckControllerC(this, model);
        if (!AddController(DIFF_CHECK_CONTROLLER_ID, diffCheck, false)) {
            delete diffCheck;
        }
    }
    (void)config->Release(); // whoever took it holds it now
    // The connection is optional. When there is one, its state is tied to SHIFT F3, the key
    // OnSHF3Pressed answers.
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        gsm->SetControledFk(GUI::FK_SHF3, this);
        gsm->UseRealTimeConfigForPort();
        gsm->SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT{1});
    }
}

StakeoutControllerC::~StakeoutControllerC() = default;

StakeoutDialogC* StakeoutControllerC::GetStakeoutDialog() const
{
    return dynamic_cast<StakeoutDialogC*>(GetDialog(STAKEOUT_DIALOG_ID));
}

// Null when there is no stake page or it is of another type, so callers test the result before
// using it.
StakePageDialogC* StakeoutControllerC::GetStakeDlgPage() const
{
    return dynamic_cast<StakePageDialogC*>(STO::StakeoutControllerC::GetStakeDlgPage());
}

void StakeoutControllerC::UpdateRates()
{
    // The position rate is set first because the next line reads it back. Both are intervals in
    // milliseconds, so the maximum slows the display down: a position interval shorter than
    // DISPLAY_RATE_MIN is raised to it for the display, a longer one is kept. The calculator takes
    // the display rate as the time between two positions when it works out the walking speed.
    SetPositionUpdateRate(GetPosUpdateRate());
    SetDisplayUpdateRate(std::max<unsigned long>(GetPositionUpdateRate(), DISPLAY_RATE_MIN));
}

void StakeoutControllerC::OnInitController()
{
    STO::StakeoutControllerC::OnInitController();
    GetIdGenerator()->GenerateFirstPointId();
    UpdateRates();
    StakeoutModelC* model = GetModel();
    ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config == nullptr) {
        return;
    }
    // Values handed over by the caller replace those of the configuration; one that was not handed
    // over leaves the setting as it is.
    long value = 0;
    if (model->GetValue(HandOver::STAKE_MODE, value)) {
        config->SetStakeMode(static_cast<StakeModeT>(value));
    }
    if (model->GetValue(HandOver::ORIENTATION, value)) {
        config->SetOrientation(static_cast<OrientationT>(value));
    }
    // Reads the orientation from the configuration, so it has to come after the hand-over values.
    ShowOriLineOnMap();
}

// The orientation's points, the database application and the survey modifier are prepared before
// ActivateMeasurement, so that the first position already finds them. The function keys come last,
// when the survey state is known.
void StakeoutControllerC::OnControllerActivated()
{
    (void)RetrieveKnownPoint(); // a point it cannot find falls back to north
    (void)RetrieveLastPoint(false); // a job without points leaves no last point
    InitPointResult();
    CreateDbApplication();
    // The survey settings' modifier without its bits 1 to 4, which the
    // stake-out's occupation does not take.
    if (GBL::SurveyModelC* survey = GetModel()) {
        survey->LoadSurveyModifierFromConfig();
        survey->SetSurveyModifier(survey->GetSurveyModifier() & ~SURVEY_MODIFIER_NOT_STAKED);
    }
    ActivateMeasurement();
    STO::StakeoutControllerC::OnControllerActivated();
    UpdateDisplay(GetSurveyState());
}

void StakeoutControllerC::OnControllerClosed(long code)
{
    // The measurement ends before the log file is generated, and the log is asked for with the
    // application that CreateDbApplication put into the measurement results.
    DeactivateMeasurement();
    STO::StakeoutControllerC::OnControllerClosed(code);
    if (const StakeoutModelC* model = GetModel(); model != nullptr && model->GetConfigModel() != nullptr) {
        ABL::JobHelperC job;
        // Not written: the reason is in the trace log; the job holds every result the log lists.
        (void)model->GetConfigModel()->GenerateLogfile(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB),
                                                       GetMeasResults()->GetApplication());
    }
}

// A stake-out on a terrain model only has no list of design points, so moving on means a new point
// id there. Otherwise the next point of the list is selected.
void StakeoutControllerC::ToNextPoint()
{
    const StakeoutModelC* model = GetModel();
    if (model != nullptr && model->GetConfigModel()->GetDtmUse() == DTM_ONLY) {
        (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
        // A height the user entered serves one point only; the next one starts from the terrain
        // model again.
        SetHeightSource(HS_DTM_AT_POSITION);
    } else {
        (void)SelectNextPoint(); // none left: the list says so
    }
}

void StakeoutControllerC::CreateDbApplication()
{
    GBL::MeasResultsC* results = GetMeasResults();
    results->SetPointAveragingAllowed(true);
    results->SetApplicationSource(APPL_SOURCE_STAKEOUT);
    const ConfigModelC* config = GetModel() != nullptr ? GetModel()->GetConfigModel() : nullptr;
    const unsigned long version = config != nullptr ? config->GetConfigVersionNumber() : 0;
    const ODM::DbApplicationRefC application =
        CreateApplication(u"ApplStakeout", ODM::DbApplicationC::ApplDomainKindT{APPL_KIND_STAKEOUT},
                          ConfigControllerC::APPLICATION_NUMBER, version);
    // The results and the storing side get the same application, so that stored points and the log
    // file refer to one record. A null application is passed on as well, but gets no settings.
    results->SetApplication(application);
    SetStoringApplication(application);
    if (!application.IsNull()) {
        (void)CreateDbApplSettings(application); // a refusal is shown by it
    }
}

void StakeoutControllerC::OnActiveControllerClosed(long id, long code)
{
    switch (id) {
    case AVERAGING_CONTROLLER_ID:
        // Averaging needs two points at least. With fewer, the key shows that there is no average,
        // and state 2 makes OnSHF2Pressed go to the base class instead of the averaging page.
        if (GetMeasResults()->GetAverageHelper()->GetNumOfPoints() < 2) {
            SetKey(GUI::FK_SHF2, static_cast<unsigned short>(STAKEOUT_TEXTS), TOK_AVERAGE_NONE, true);
            GUI::DesktopC::Instance()->UpdateFunctionKeys();
            GetMeasResults()->SetPointAveragingState(2);
        }
        break;
    case DIFF_CHECK_CONTROLLER_ID:
        if (code == DiffCheckControllerC::RESULT_STORE) {
            // Set before Store, which would otherwise open the same check again; Store clears the
            // flag itself, so it holds for this one attempt.
            SetSkipDiffCheck(true);
            (void)Store(); // a refusal is shown by the step that refused
        } else if (code == DiffCheckControllerC::RESULT_SKIP) {
            // Moves on without storing. The canceled point is marked in the raw data here and also
            // when the check is left in some other way, but in that case the same design point
            // stays selected.
            ToNextPoint();
            (void)SetDlgPageActive(PAGE_STAKE);
            (void)SaveCanceledPointToMdb(); // without a raw-data log there is nothing to mark
        } else {
            (void)SaveCanceledPointToMdb();
        }
        // Whatever the answer was, the occupation is over, and the next F1 starts a new one.
        SetSurveyState(GBL::SS_Ready);
        break;
    case INIT_MENU_CONTROLLER_ID:
        // The choice is read from the menu controller, so this must come before that controller is
        // destroyed.
        InitAmbChosen(GetController(id), code);
        (void)DestroyController(id); // made again on the next SHIFT F4
        break;
    case SURVEY_CONTROLLER_ID:
        GetIdGenerator()->UpdateModel();
        break;
    default:
        break;
    }
    STO::StakeoutControllerC::OnActiveControllerClosed(id, code);
}

void StakeoutControllerC::ShowAveraging()
{
    ShowPointAveragingPage(*this, AVERAGING_CONTROLLER_ID, GetMeasJob().GetDatabase());
}

void StakeoutControllerC::HandlePointAveraging()
{
    if (ReportPointAveraging()) {
        ShowAveraging();
    }
}

bool StakeoutControllerC::ConfirmClose(bool ask)
{
    // During a measurement that question may decide alone; only an empty answer leads on to the
    // quit question below.
    if (const std::optional<bool> decided = ConfirmCloseWhileMeasuring(ask)) {
        return *decided;
    }
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_QUIT, 0)) != GUI::MessageDialogC::MBR_YES) {
        DrawSelected(); // the map as it was
        return false;
    }
    // Reached only after a yes, so a refused quit leaves the model as it is.
    GetModel()->Restore();
    return true;
}

void StakeoutControllerC::OnSHF2Pressed()
{
    // State 2 stands for no average to show, so the key is left to the base class.
    if (GetMeasResults()->GetPointAveragingState() == 2) {
        STO::StakeoutControllerC::OnSHF2Pressed();
        return;
    }
    ShowAveraging();
}

void StakeoutControllerC::OnSHF4Pressed()
{
    // A new menu is made on each press, and OnActiveControllerClosed destroys it after use. If the
    // id is still taken the new one is refused and deleted, and the open menu stays.
    auto* menu = new GBL::InitMenuPanelControllerC;
    if (!AddController(INIT_MENU_CONTROLLER_ID, menu, false)) {
        delete menu; // a menu open already
        return;
    }
    // Added just now; the screen's keys are not the menu's.
    (void)SetActiveController(INIT_MENU_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void StakeoutControllerC::SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled)
{
    // A disabled key keeps its label; taking a key away altogether is done with HideFunctionKey.
    SetFunctionKey(key, FKDef(appId, token, enabled ? FKDef::FLAG_ENABLED : 0, nullptr));
}

void StakeoutControllerC::UpdateDisplay(GBL::SurveyStateT state)
{
    const StakeoutModelC* model = GetModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    // In other survey states the keys keep their assignment and are only redrawn.
    if (config == nullptr || (state != GBL::SS_Ready && state != GBL::SS_Occupying && state != GBL::SS_Stopped)) {
        GUI::DesktopC::Instance()->UpdateFunctionKeys();
        return;
    }
    const auto appId = static_cast<unsigned short>(STAKEOUT_TEXTS);
    const bool predicting = GBL::RealTimePredictionCheckCmdC::IsPredicting();
    const long averaging = GetMeasResults()->GetPointAveragingState();
    // State 0 offers averaging and state 1 the difference; any other value, such as the 2 set when
    // fewer than two points are left, shows that there is none.
    const unsigned short averageLabel = averaging == 0 ? TOK_AVERAGE : averaging == 1 ? TOK_AVERAGE_DIFFERENCE
                                                                                        : TOK_AVERAGE_NONE;
    const bool ready = state == GBL::SS_Ready;
    const bool dtmOnly = config->GetDtmUse() == DTM_ONLY;
    // The label follows the same three states as OnF1Pressed: occupy when ready, stop while
    // occupying, store once stopped. The two have to be changed together.
    SetKey(GUI::FK_F1, appId, ready ? TOK_OCCUPY : state == GBL::SS_Occupying ? TOK_STOP : TOK_STORE, true);
    // On a terrain model only there are no design points among which a nearest one could be found.
    if (!dtmOnly) {
        SetKey(GUI::FK_F2, appId, TOK_NEAREST, ready);
    }
    // Turning the graphics makes sense only on the stake page and with a design point, and the
    // direction of travel ignores the turn; in other cases the key is hidden. The active page
    // counts here, so the keys depend on it as well as on the state.
    if (!dtmOnly && config->GetOrientation() != ORI_TRAVEL && IsDlgPageActive(PAGE_STAKE)) {
        SetKey(GUI::FK_F3, appId, TOK_TURN, true);
    } else {
        HideFunctionKey(GUI::FK_F3);
    }
    SetKey(GUI::FK_F5, appId, TOK_SURVEY, ready);
    SetKey(GUI::FK_SHF2, appId, averageLabel, ready);
    if (predicting) {
        SetKey(GUI::FK_SHF4, appId, TOK_INIT, ready);
    } else {
        HideFunctionKey(GUI::FK_SHF4);
    }
    // Point ids matter most on a terrain model only, where ToNextPoint generates them; the label
    // shows the id mode in force.
    if (dtmOnly) {
        const GBL::SurveyModelC* survey = GetModel();
        SetKey(GUI::FK_SHF5, 0, survey->GetPointIdMode() == 1 ? TOK_ID_MODE_1 : TOK_ID_MODE_OTHER, true);
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

void StakeoutControllerC::CalcResults()
{
    StakeoutModelC* model = GetModel();
    if (model == nullptr) {
        return;
    }
    StakeoutContextT context;
    context.grid = GetGridConverter();
    context.heightSource = GetHeightSource();
    // Captures this and the model by pointer, which is sound because the context lives no longer
    // than this call. Besides giving the height, each lookup notes whether the terrain model
    // covered the position.
    context.dtmLevel = [this, model](SDI::PositionC& position, bool heightOnly) {
        const bool found = TerrainHeightC::Level(model->GetTerrainModel().Get(), position, heightOnly);
        NoteDtmHeightFound(found);
        return found;
    };
    context.lastRecordedPoint = GetLastRecPtPos();
    context.displayUpdateRate = GetDisplayUpdateRate();
    if (m_calculator.CalcResults(*model, context)) {
        // The grid was laid at this position: what depends on it is read again.
        const ConfigModelC* config = model->GetConfigModel();
        StakePageDialogC* page = GetStakeDlgPage();
        // The offset from the line and its bearing depend on the grid, so the page works them out
        // again once the grid has been laid. Other orientations do not use the line.
        if (page != nullptr && config != nullptr &&
            (config->GetOrientation() == ORI_LINE_STAKE || config->GetOrientation() == ORI_LINE_STORE)) {
            page->CalcOriLine();
        }
    }
}

bool StakeoutControllerC::RetrieveOriLine()
{
    StakeoutModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // Emptied first, so that each early return and each failure leaves no line rather than the one
    // of an earlier orientation.
    model->SetOriLine(GMP::LineC());
    const auto* config = dynamic_cast<const ConfigModelC*>(model->GetConfigModel());
    if (config == nullptr) {
        return false;
    }
    const OrientationT orientation = config->GetOrientation();
    if (orientation != ORI_LINE_STAKE && orientation != ORI_LINE_STORE) {
        return false;
    }
    // The stake kind takes both the line's name and its job from the data side, the store kind
    // both from the measurement job. Mixing them would look up a name in the wrong job.
    const bool ofDataJob = orientation == ORI_LINE_STAKE;
    const StringC& name = ofDataJob ? config->GetOrientLineStake() : config->GetOrientLineStore();
    ODM::DbDatabaseC* job = (ofDataJob ? GetDataJob() : GetMeasJob()).GetDatabase();
    if (name.IsEmpty() || job == nullptr) {
        return false;
    }
    // The reference line management stores a line as a polyline of one
    // straight segment; anything else orients nothing.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbFeatureRefC feature = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(name, job, false);
        bool found = false;
        if (!feature.IsNull()) {
            const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = feature->GetGeometry();
            const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
            GMP::RefCountPtrC<GMP::SegmentC> first;
            // Only the first segment is looked at, and it must be a straight line; an arc, an
            // empty polyline or another geometry leaves found false.
            if (polyline != nullptr && polyline->GetSegmentCount() > 0 &&
                GMP::Succeeded(polyline->GetSegment(0, first))) {
                if (const auto* line = dynamic_cast<const GMP::LineC*>(first.Get())) {
                    model->SetOriLine(*line);
                    found = true;
                }
            }
        }
        // Reached with and without a line, so the transaction is closed before the result is
        // returned.
        transaction.Commit();
        return found;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false); // without a line the orientation gives no results
        return false;
    }
}

void StakeoutControllerC::ShowOriLineOnMap()
{
    ABL::MapDialogC* map = GetMapDialog();
    const StakeoutModelC* model = GetModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = map != nullptr ? map->GetGraphicsLayer() : nullptr;
    if (config == nullptr || !layer) {
        return;
    }
    // Cleared before the orientation is tested, so that changing from a line to another
    // orientation takes the old line off the map.
    layer->RemoveAllElements();
    const OrientationT orientation = config->GetOrientation();
    // RetrieveOriLine also puts the line into the model, from which the drawing below takes it.
    if ((orientation != ORI_LINE_STAKE && orientation != ORI_LINE_STORE) || !RetrieveOriLine()) {
        return;
    }
    GMP::RefCountPtrC<GUI::LineSymbolC> symbol = new GUI::LineSymbolC;
    symbol->SetWidth(1);
    symbol->SetColor(ORI_LINE_COLOR);
    symbol->SetStyle(GUI::LineSymbolC::LS_Solid);
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element = new ABL::GraphicsSimpleElementC;
    // The element gets a copy, so a later change of the model's line does not reach into the map.
    element->SetGeometry(ABL::GraphicsSimpleElementC::GeometryPtrT(new GMP::LineC(model->GetOriLine())));
    element->SetSymbol(ABL::GraphicsSimpleElementC::SymbolPtrT(symbol.Get()));
    (void)layer->AddElement(element); // not null
}

bool StakeoutControllerC::InitGridConverterWithStakeOut()
{
    // With a GNSS instrument the grid is laid at the first measured position, in the calculator,
    // so there is nothing to do here. Other instruments lay it at the start point of the
    // orientation line and need a line for that.
    if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS) {
        return true;
    }
    const StakeoutModelC* model = GetModel();
    return model != nullptr && !model->GetOriLine().IsEmpty() &&
           GetGridConverter()->Initialize(*model->GetOriLine().GetFromPoint());
}

bool StakeoutControllerC::ConvertStakeOut2LocalGrid()
{
    StakeoutModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    const GMP::LineC& line = model->GetOriLine();
    if (line.IsEmpty() || !line.GetSpatialReference()) {
        model->SetOriLine(GMP::LineC());
        return false;
    }
    // A line of a local datum is in the stake-out's grid already; a WGS84
    // line (the reference lines' geographic frame) is projected into it.
    if (line.GetSpatialReference()->GetDatumKind() != DATUM_WGS84) {
        return true;
    }
    const ABL::GridConverterC* grid = GetGridConverter();
    // Without a laid grid there is no transformation to project with. The line is emptied, because
    // a geographic line left in the model would be taken for grid coordinates.
    if (!grid->IsInitialized()) {
        model->SetOriLine(GMP::LineC());
        return false;
    }
    const GMP::GeoTransformationSetC transformations(grid->GetTransformationSet());
    // Projected as a copy, so the model receives either the complete result or an empty line, but
    // not one that failed halfway.
    GMP::LineC projected(line);
    if (GMP::Failed(projected.Project(transformations.GetToSpatialReference(), transformations))) {
        model->SetOriLine(GMP::LineC());
        return false;
    }
    model->SetOriLine(projected);
    return true;
}

// Stores the occupied point and moves on. False can mean a refusal, but also that the difference
// check has opened and will decide later, so a caller must not take it for a final failure.
bool StakeoutControllerC::Store()
{
    StakeoutModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // Read once at the start, because the flag is cleared below. On the second pass, after the
    // check, the id of the first pass is kept and no new one is generated.
    const bool skipCheck = GetSkipDiffCheck();
    if (!skipCheck) {
        // Without an id to go from the empty id below refuses the store.
        (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr);
    }
    if (model->GetPointId().IsEmpty()) {
        return false;
    }
    if (skipCheck) {
        SetSkipDiffCheck(false);
    } else if (CheckDifferences()) {
        // Made with the controller; the stake page's keys are not the check's.
        (void)SetActiveController(DIFF_CHECK_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
        return false;
    }
    if (!GBL::MeasurementC::Store()) {
        return false;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    // Set before the point is stored, so that the time goes into the database with it.
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    if (!StakedPointStoreC::Store(StakedPoint(*results))) {
        return false;
    }
    RSC::Beep(BEEP_STORED);
    // The state returns to ready only after both stores have succeeded; a failure above leaves it
    // as it was, and F1 can try again.
    SetSurveyState(GBL::SS_Ready);
    if (results->IsPointAveragingAllowed()) {
        HandlePointAveraging();
    }
    (void)RetrieveLastPoint(true); // the point just stored: found unless the job went meanwhile
    // Comes after the last point is read again, so that an orientation to the last point already
    // refers to the one just stored.
    ToNextPoint();
    if (IsDlgPageActive(PAGE_DISPLAY)) {
        (void)SetDlgPageActive(PAGE_STAKE);
    }
    return true;
}

void StakeoutControllerC::OnPosStateChanged(bool valid)
{
    // The current position, the direction arrow and the third tracking object appear and vanish
    // together with the validity of the position.
    ShowTrackingObjects({long{TO_CURRENT_POSITION}, long{TO_DIRECTION_ARROW}, TRACK_THIRD}, valid);
}

void StakeoutControllerC::OnMapSHF4Pressed()
{
    const StakeoutModelC* model = GetModel();
    ABL::MapDialogC* map = GetMapDialog();
    // System kind none means there is no position yet, so there is nothing to center on.
    if (model == nullptr || map == nullptr || model->GetPosition().GetCRS().GetSystemKind() == SYSTEM_NONE) {
        return;
    }
    GMP::Point3DC here;
    GUI::MapPointT shown;
    // The position is first turned into a geographic point and then into the map's own reference;
    // the map moves only if both steps succeed.
    if (ABL::DBCommonFunctionsC::MapPosition2GeoPoint(model->GetPosition(), here) &&
        ABL::MapDrawingC(map->GetMapView()->GetSpatialReference()).ToMap(here, here.GetSpatialReference(), shown)) {
        map->Center(shown, true);
    }
}

StakedPointStoreC::UnitT StakeoutControllerC::StakedPoint(GBL::MeasResultsC& results)
{
    StakeoutModelC* model = GetModel();
    StakedPointStoreC::UnitT unit;
    unit.results = &results;
    unit.model = model;
    // A terrain height is recorded only when the configuration uses a terrain model and a terrain
    // job is really there.
    unit.dtmHeight = model->GetConfigModel()->GetDtmUse() != DTM_NONE && !IsNoneDtmJob();
    StakePageDialogC* page = GetStakeDlgPage();
    ABL::DataManagementPointCtrlC* list = page != nullptr ? page->GetDmPointCtrl() : nullptr;
    // A manual stake-out ignores the list even if a point is still selected in it.
    if (!GetManualStakeout() && list != nullptr) {
        unit.designPoint = list->GetSelectedPoint();
    }
    if (unit.designPoint.IsNull()) {
        // A typed or handed-over position: the stored point is its own design point.
        unit.design = {model->GetPointId(), model->GetStakePos(), false};
        return unit;
    }
    SDI::PositionC position;
    // The list cannot be null here: a design point comes from it alone, and without one the method
    // has already returned.
    unit.design.id = list->GetSelectedPointStr(false);
    unit.design.fromDataJob = true;
    if (ABL::DBCommonFunctionsC::GetPosition(unit.designPoint, position)) {
        unit.design.position = position;
    }
    return unit;
}

void StakeoutControllerC::OnF1Pressed()
{
    const StakeoutModelC* model = GetModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config == nullptr) {
        return;
    }
    // Checked before an occupation can start. Manual positions and a terrain model only need no
    // selected point, so they pass.
    if (!GetManualStakeout() && config->GetDtmUse() != DTM_ONLY && model->GetStakePtId().IsEmpty()) {
        ABL::ShowMessage(ABL::MsgDefC(MSG_NO_DESIGN_POINT, GetTxtApplicationId()));
        return;
    }
    switch (GetSurveyState()) {
    case GBL::SS_Ready:
        (void)StartOccupation(); // a refusal is shown by the measurement
        break;
    case GBL::SS_Occupying:
        (void)StopOccupation();
        break;
    case GBL::SS_Stopped: {
        bool storeClose = false;
        // Closes only after a real store and only when the caller asked for it in the hand-over.
        // If the difference check has opened, Store returns false and the stake-out stays open.
        if (Store() && model->GetValue(HandOver::STORE_CLOSE, storeClose) && storeClose) {
            (void)Close(STORE_CLOSE_CODE, false);
        }
        break;
    }
    default:
        break;
    }
}

void StakeoutControllerC::OnF2Pressed()
{
    StakeoutModelC* model = GetModel();
    if (model == nullptr || GetStakeDlgPage() == nullptr) {
        return;
    }
    // Zero dimensions mean nothing has been measured yet, so no distance to a design point can be
    // formed.
    if (model->GetPosition().GetNumOfDimensions() == 0) {
        ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, GetTxtApplicationId()));
        return;
    }
    StringC id;
    // The point found is selected in the list first, and the map then follows that selection. With
    // nothing found both stay as they are.
    if (FindClosestStakePoint(model->GetPosition(), false, true, id)) {
        (void)GetStakeDlgPage()->SelectPointId(id, true);
        (void)SelectDesignPointInMap();
    }
}

void StakeoutControllerC::OnF3Pressed()
{
    if (StakePageDialogC* page = GetStakeDlgPage()) {
        page->ReverseGraphics();
    }
}

void StakeoutControllerC::OnSHF3Pressed()
{
    GBL::ConnectGsmC* gsm = GetGsmConnection();
    if (gsm == nullptr) {
        return;
    }
    // One key for both directions: it ends an existing connection and starts one otherwise.
    if (gsm->IsConnected()) {
        (void)gsm->Disconnect(); // the key's label follows the connection's state
    } else {
        (void)gsm->Connect();
    }
}

void StakeoutControllerC::OnSHF5Pressed()
{
    if (TogglePointIdMode()) {
        UpdateDisplay(GetSurveyState());
    }
}

void StakeoutControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, true); // asked first; a refusal keeps the stake-out
}

void StakeoutControllerC::OnStakeoutConfigChanged(unsigned short event, unsigned long param)
{
    if (event == EV_POS_UPDATE_RATE) {
        UpdateRates();
    } else if (event == EV_ORIENT_POINT) {
        (void)RetrieveKnownPoint(); // a point it cannot find falls back to north
    } else if (event == EV_ORIENT_LINE) {
        ShowOriLineOnMap();
    } else if (event == EV_ORIENTATION) {
        // The parameter carries the new orientation. Only the two known-point kinds need a point
        // from a job; the line is handled by ShowOriLineOnMap, which also removes it when it is no
        // longer wanted.
        if (param == ORI_KNOWN_POINT_STAKE || param == ORI_KNOWN_POINT_STORE) {
            (void)RetrieveKnownPoint(); // a point it cannot find falls back to north
        }
        ShowOriLineOnMap();
        UpdateDisplay(GetSurveyState());
    }
    // The base class is told last, when the point, the line and the keys already fit the new
    // setting.
    STO::StakeoutControllerC::OnStakeoutConfigChanged(event, param);
}

void StakeoutControllerC::OnBeep(unsigned short event, unsigned long param)
{
    if (GetSurveyState() == GBL::SS_Ready) {
        STO::StakeoutControllerC::OnBeep(event, param); // no beeping into an occupation
    }
}

bool StakeoutControllerC::RetrieveKnownPoint()
{
    StakeoutModelC* model = GetModel();
    auto* config = model != nullptr ? dynamic_cast<ConfigModelC*>(model->GetConfigModel()) : nullptr;
    if (config == nullptr) {
        return false;
    }
    const OrientationT orientation = config->GetOrientation();
    if (orientation != ORI_KNOWN_POINT_STAKE && orientation != ORI_KNOWN_POINT_STORE) {
        // Nothing to fetch for other orientations, which counts as success.
        return true;
    }
    const bool ofDataJob = orientation == ORI_KNOWN_POINT_STAKE;
    const StringC& id = ofDataJob ? config->GetOrientPointStake() : config->GetOrientPointStore();
    // No point chosen yet: the orientation stays, and the calculator keeps the known point it had.
    if (id.IsEmpty()) {
        return false;
    }
    ODM::DbDatabaseC* job = (ofDataJob ? GetDataJob() : GetMeasJob()).GetDatabase();
    SDI::PositionC position;
    switch (JobPointLookupC::PointById(job, id, position)) {
    case JobPointLookupC::FoundT::POINT: break;
    // Only a point that is certainly missing resets the orientation to north. After a database
    // error below the setting stays, since the point may still exist and be found on the next
    // attempt.
    case JobPointLookupC::FoundT::NONE: config->SetOrientation(ORI_NORTH); return false;
    case JobPointLookupC::FoundT::DB_ERROR: return false;
    }
    (void)GetGridConverter()->Convert(position); // outside the grid it stays as stored
    // Handed over after the conversion, because the calculator takes the bearing to this point in
    // the grid.
    m_calculator.SetKnownPointPos(position);
    return true;
}

} // namespace STO::GPS
