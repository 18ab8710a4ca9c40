/*
 * Runs the measuring screen as a cycle of survey states: F1 starts, stops or stores depending on
 * the state, and a successful Store returns to SS_Ready. Position events pass through
 * OnPositionChanged to CalcSurveyResults, which relates the position to the reference and
 * refreshes page and map. The constructor builds model, dialog and page observers, while the
 * position observer and the application record come with activation, so nothing is related before
 * that by an event. m_heightSource links the height line handlers, the calculation and Store.
 * UpdateDisplay has to run after whatever changes state, averaging or id mode, because the key
 * labels are derived from them.
 */
#include "REF_GPS_SurveyController.h"

#include "REF_GPS_ConfigController.h"
#include "REF_GPS_SurveyDialog.h"
#include "REF_RefLineAppl.h"
#include "REF_StakeSurveySettings.h"
#include "REF_SurveyCalculator.h"
#include "REF_SurveyPage.h"
#include "REF_SurveyPointStore.h"

#include "STO_DtmTerrainModel.h"

#include "GBL_InitMenuPanel.h"
#include "GBL_MeasResults.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_MapDrawing.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/RSC_Beep.h"

namespace REF::GPS {

namespace {

constexpr auto SURVEY_TEXTS = static_cast<unsigned short>(REF::RefLineApplC::APPLICATION_NUMBER);
constexpr unsigned short TOK_MAP_HELP = 108;
constexpr unsigned short TOK_OCCUPY = 111;
constexpr unsigned short TOK_STOP = 92;
constexpr unsigned short TOK_STORE = 112;
constexpr unsigned short TOK_BACK = 85;
constexpr unsigned short TOK_TO_STAKE = 86;
constexpr unsigned short TOK_SETTINGS = 67;
constexpr unsigned short TOK_AVERAGE = 87;
constexpr unsigned short TOK_AVERAGE_DIFFERENCE = 88;
constexpr unsigned short TOK_INIT = 115;
// These two tokens are looked up under text application 0, unlike the other keys, which use
// SURVEY_TEXTS.
constexpr unsigned short TOK_ID_MODE_RUNNING = 6615;
constexpr unsigned short TOK_ID_MODE_OTHER = 6613;
constexpr unsigned long APPL_KIND_SURVEY = 3;
constexpr long APPL_SOURCE_SURVEY_TO_REFERENCE = 11;
constexpr int SURVEY_CONTROLLER_BEEP_STORED = 1;
// The measured points' results: role "measured", flag 2 cleared.
constexpr const char* MEASURED_ROLE = "measured";
constexpr unsigned short MEASURED_FLAG = 0x2;

} // namespace

// The observers are only bound to their handlers in the initialiser list. Three attach to the page
// once the dialog has been taken, the fourth to the model's position at each activation.
SurveyControllerC::SurveyControllerC(GUI::ApplicationC* application, RefLineModelC* reference)
    : ABL::MapControllerC(-1, nullptr, nullptr, 26),
      m_positionObserver(&SurveyControllerC::OnPositionChanged, this),
      m_referenceHeightObserver(&SurveyControllerC::OnReferenceHeightChanged, this),
      m_antennaHeightObserver(&SurveyControllerC::OnAntennaHeightEntered, this),
      m_quickCodeObserver(&SurveyControllerC::OnCodeChanged, this)
{
    if (application != nullptr) {
        SetTxtApplicationId(application->GetTxtApplicationId());
    }
    SetTitleTok(SURVEY_TEXTS, REF::SurveyDialogC::TOK_TITLE);
    // One object serves both bases: the controller hands it out through GetModel, the measuring
    // part through GetSurveyModel.
    auto* model = new SurveyModelC(reference);
    (void)SetModel(model); // a controller takes any model
    SetSurveyModel(model);
    // Must follow SetModel: LoadTerrainModel goes through GetModel and would drop the terrain
    // while that is still null.
    LoadTerrainModel();
    auto* map = new ABL::MapDialogC(GetMapModel());
    map->SetHelpTok(TOK_MAP_HELP);
    // The dialog holds the map as its page; the controller keeps the page
    // only once the dialog is its own.
    auto* dialog = new SurveyDialogC(SURVEY_TEXTS, this, model, map);
    // The page's subjects exist only as long as the dialog does, so a refused dialog leaves the
    // three page observers unattached.
    if (AddDialog(DLG_SURVEY, dialog, true)) {
        (void)SetMapPage(map); // the first map page: taken
        m_referenceHeightObserver.Attach(dialog->GetSurveyPage()->GetReferenceHeightSubject());
        m_antennaHeightObserver.Attach(dialog->GetSurveyPage()->GetAntennaHeightSubject());
        m_quickCodeObserver.Attach(dialog->GetQuickCodeSubject());
        (void)SetActiveDialog(DLG_SURVEY, false); // added just above
    } else {
        delete dialog; // the map page with it: the map controller makes a map of its own
    }
    // SHIFT F3 is handed to the GSM connection here; without a connection this controller assigns
    // nothing to it.
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        gsm->SetControledFk(GUI::FK_SHF3, this);
        gsm->UseRealTimeConfigForPort();
        gsm->SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT{1});
    }
}

// Detaches while the object is still whole, so that no event raised during the teardown of the
// bases reaches a handler. The position observer is included for a controller destroyed without
// OnControllerClosed.
SurveyControllerC::~SurveyControllerC()
{
    m_quickCodeObserver.Detach();
    m_antennaHeightObserver.Detach();
    m_referenceHeightObserver.Detach();
    m_positionObserver.Detach();
}

void SurveyControllerC::OnCodeChanged(unsigned short /*event*/, unsigned long /*param*/)
{
    // The code acts through the F1 handler, so its effect follows the state: in SS_Ready it starts
    // an occupation, in SS_Stopped it stores the waiting point.
    if (GBL::SurveyModelC* model = GetSurveyModel(); model != nullptr && ABL::QuickCodeHandlerC::ApplyQuickCode(*model)) {
        OnF1Pressed(); // measure and store with this code
    }
}

SurveyDialogC* SurveyControllerC::GetSurveyDialog() const
{
    // Null both when there is no dialog under this id and when it is of another type;
    // GetSurveyPage passes that null on, and callers test for it.
    return dynamic_cast<SurveyDialogC*>(GetDialog(DLG_SURVEY));
}

REF::SurveyPageDialogC* SurveyControllerC::GetSurveyPage() const
{
    const SurveyDialogC* dialog = GetSurveyDialog();
    return dialog != nullptr ? dialog->GetSurveyPage() : nullptr;
}

void SurveyControllerC::LoadTerrainModel()
{
    const GMP::RefCountPtrC<GMP::TerrainModelC> terrain = STO::ReadDtmTerrainModel();
    if (SurveyModelC* model = GetModel()) {
        // A null terrain is set too, so a reload replaces the former model even when nothing could
        // be read.
        model->SetTerrainModel(terrain);
    }
}

void SurveyControllerC::OnInitController()
{
    ABL::MapControllerC::OnInitController();
    m_map.Prepare(*this, GetDatabase());
    GetIdGenerator()->GenerateFirstPointId();
    // A template already in the model is kept; only a model without one gets the measured role
    // with the flag cleared.
    if (SurveyModelC* model = GetModel(); model != nullptr && model->GetPointResultTemplate() == nullptr) {
        ODM::DbPointResultC measured;
        measured.SetRoleName(MEASURED_ROLE);
        measured.ModifyPointResultFlag(MEASURED_FLAG, 0);
        model->SetPointResultTemplate(measured);
    }
    const RefLineModelC* reference = GetModel() != nullptr ? GetModel()->GetRefLineModel() : nullptr;
    auto* configuration = reference != nullptr ? dynamic_cast<ConfigModelC*>(reference->GetConfiguration()) : nullptr;
    // The id lookup keeps a repeated initialisation from adding a second settings controller. A
    // reference whose configuration is not this namespace's ConfigModelC gets none.
    if (configuration != nullptr && GetController(CONFIG_CONTROLLER_ID) == nullptr) {
        auto* settings = new ConfigControllerC(configuration, false);
        if (!AddController(CONFIG_CONTROLLER_ID, settings, false)) {
            delete settings;
        }
    }
}

void SurveyControllerC::OnControllerActivated()
{
    SurveyModelC* model = GetModel();
    RefLineModelC* reference = model != nullptr ? model->GetRefLineModel() : nullptr;
    GBL::MeasResultsC* results = GetMeasResults();
    results->SetPointAveragingAllowed(true);
    results->SetApplicationSource(APPL_SOURCE_SURVEY_TO_REFERENCE);
    const auto* configuration =
        reference != nullptr ? dynamic_cast<const ConfigModelC*>(reference->GetConfiguration()) : nullptr;
    const unsigned long version = configuration != nullptr ? configuration->GetConfigVersionNumber() : 0;
    // A new application record is made at each activation and set in the results before any point
    // can be stored, so points and log file refer to the same record. Without a configuration its
    // version is 0.
    const ODM::DbApplicationRefC application = CreateApplication(
        u"ApplRefLine", ODM::DbApplicationC::ApplDomainKindT{APPL_KIND_SURVEY}, APPL_SURVEY_TO_REFERENCE, version);
    results->SetApplication(application);
    (void)StoreRefLineSettings(reference, application); // a job error is shown; the survey goes on without
    if (model != nullptr) {
        m_positionObserver.Attach(model->GetPositionSubject());
        model->SetPointId(GetIdGenerator()->GetCurrentPointId(), true);
    }
    // Matches the page, whose message was taken away on closing. The first failed lookup then
    // counts as a change in CalcSurveyResults and is shown again.
    m_terrainFailed = false;
    ABL::MapControllerC::OnControllerActivated();
    if (reference != nullptr) {
        m_map.DrawReference(GetMapDialog(), *reference);
    }
    (void)SetActiveDialog(DLG_SURVEY, true); // the survey page first, the map a tab away
    ActivateMeasurement();
    // Fills page and map from the position the model already has instead of waiting for the next
    // event.
    CalcSurveyResults();
    UpdateDisplay(GetSurveyState());
}

void SurveyControllerC::OnControllerClosed(long code)
{
    // Measuring ends and the observer is detached before page and map are cleared, so no late
    // position draws on them again.
    DeactivateMeasurement();
    m_positionObserver.Detach();
    if (REF::SurveyPageDialogC* page = GetSurveyPage()) {
        page->ShowTerrainFailed(false); // the message is not repeated off this screen
    }
    m_map.Clear(GetMapDialog());
    ABL::MapControllerC::OnControllerClosed(code);
    const RefLineModelC* reference = GetModel() != nullptr ? GetModel()->GetRefLineModel() : nullptr;
    const auto* configuration =
        reference != nullptr ? dynamic_cast<const ConfigModelC*>(reference->GetConfiguration()) : nullptr;
    // The log is written on every way out, whatever the code, and covers the application record
    // made at activation.
    if (configuration != nullptr) {
        ABL::JobHelperC job;
        // Not written: the reason is in the trace log; the job holds every result the log lists.
        (void)configuration->GenerateLogfile(job.Open(ABL::JobHelperC::USAGE_MEAS_JOB),
                                             GetMeasResults()->GetApplication());
    }
}

void SurveyControllerC::OnPositionChanged(unsigned short /*event*/, unsigned long /*param*/)
{
    CalcSurveyResults();
}

void SurveyControllerC::CalcSurveyResults()
{
    SurveyModelC* model = GetModel();
    RefLineModelC* reference = model != nullptr ? model->GetRefLineModel() : nullptr;
    if (reference == nullptr) {
        return;
    }
    SDI::PositionC position = model->GetPosition();
    const bool grid = reference->GetGridConverter()->Convert(position);
    // The reduction needs a converted position, and it is left out while a point is being
    // occupied: only SS_Ready and SS_Stopped take it.
    if (grid && (GetSurveyState() == GBL::SS_Ready || GetSurveyState() == GBL::SS_Stopped)) {
        (void)model->ReduceToStaticAntenna(position);
    }
    const std::optional<bool> found = SurveyCalculatorC::Calc(*model, position, grid, m_heightSource);
    REF::SurveyPageDialogC* page = GetSurveyPage();
    // The flag holds failure and the result holds success, so equal values mean a change. With
    // m_terrainFailed false and a lookup returning false they are equal: the flag turns true and
    // the message appears. The next false differs from it and changes nothing. An empty result
    // leaves flag and message as they were.
    if (found.has_value() && m_terrainFailed == *found) { // the lookup's success changed
        m_terrainFailed = !*found;
        if (page != nullptr) {
            page->ShowTerrainFailed(m_terrainFailed);
        }
    }
    if (page != nullptr) {
        page->RefreshControls();
    }
    if (GetActiveControllerID() < 0) { // not under the settings or the averaging page
        m_map.TrackRover(GetMapDialog(), *reference, position, grid);
    }
}

void SurveyControllerC::OnReferenceHeightChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == GUI::ComboLineCtrlC::EV_EDIT_BEGUN) {
        // Stays HS_NONE until TakeEnteredReferenceHeight accepts a value or Store sets the source
        // back.
        m_heightSource = HS_NONE;
    } else if (event == GUI::ComboLineCtrlC::EV_ENTERED) {
        TakeEnteredReferenceHeight();
    }
}

void SurveyControllerC::OnAntennaHeightEntered(unsigned short event, unsigned long /*param*/)
{
    SurveyModelC* model = GetModel();
    if (event == GUI::ComboLineCtrlC::EV_ENTERED && GetSurveyState() == GBL::SS_Stopped &&
        model != nullptr) {
        // Setting the same position again serves only to raise the position event. In the other
        // states the method does nothing.
        model->SetPosition(model->GetPosition()); // related again and shown (OnPositionChanged)
    }
}

void SurveyControllerC::TakeEnteredReferenceHeight()
{
    REF::SurveyPageDialogC* page = GetSurveyPage();
    // A height the page does not accept leaves source and results untouched.
    if (page != nullptr && page->TakeReferenceHeight()) {
        m_heightSource = HS_ENTERED;
        CalcSurveyResults();
    }
}

// A disabled key is still set with its text and merely lacks FLAG_ENABLED, so it shows greyed;
// hiding is done by HideFunctionKey.
void SurveyControllerC::SetKey(GUI::FncKeys key, unsigned short appId, unsigned short token, bool enabled)
{
    SetFunctionKey(key, FKDef(appId, token, enabled ? FKDef::FLAG_ENABLED : 0, this));
}

// F2 and F3 are hidden in every state, the other keys are set only in the three measuring states.
// While occupying, for example, F1 reads TOK_STOP, F4, F5 and SHIFT F2 are greyed, and SHIFT F4
// and SHIFT F5 stay enabled.
void SurveyControllerC::UpdateDisplay(GBL::SurveyStateT state)
{
    HideFunctionKey(GUI::FK_F2);
    HideFunctionKey(GUI::FK_F3);
    if (state == GBL::SS_Ready || state == GBL::SS_Occupying || state == GBL::SS_Stopped) {
        const bool ready = state == GBL::SS_Ready;
        SetKey(GUI::FK_F1, SURVEY_TEXTS, ready ? TOK_OCCUPY : state == GBL::SS_Occupying ? TOK_STOP : TOK_STORE, true);
        SetKey(GUI::FK_F4, SURVEY_TEXTS, TOK_BACK, ready);
        SetKey(GUI::FK_F5, SURVEY_TEXTS, TOK_TO_STAKE, ready);
        const long averaging = GetMeasResults()->GetPointAveragingState();
        // Averaging state 0 gives token 87, state 1 gives 88, and anything else, such as
        // AVERAGING_NONE, gives the settings token 67.
        SetKey(GUI::FK_SHF2, SURVEY_TEXTS,
               averaging == AVERAGING_AVERAGE      ? TOK_AVERAGE
               : averaging == AVERAGING_DIFFERENCE ? TOK_AVERAGE_DIFFERENCE
                                                   : TOK_SETTINGS,
               ready);
        SetKey(GUI::FK_SHF4, SURVEY_TEXTS, TOK_INIT, true);
        const SurveyModelC* model = GetModel();
        const bool running = model != nullptr && model->GetPointIdMode() == 1;
        SetKey(GUI::FK_SHF5, 0, running ? TOK_ID_MODE_RUNNING : TOK_ID_MODE_OTHER, true);
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

// Gets an id, lets the measuring part agree, writes the point and only then does the follow-up
// work. Each refusal returns before SS_Ready is set here, so the finished occupation is not given
// up by this method.
bool SurveyControllerC::Store()
{
    SurveyModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // Without an id to go from the empty id below refuses the store.
    (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr);
    if (IsPointIdEmpty()) { // message 66 has asked for an id
        (void)SetActiveDialog(DLG_SURVEY, true); // the page with the point id line
        return false;
    }
    if (!GBL::MeasurementC::Store()) {
        return false;
    }
    GBL::MeasResultsC* results = GetMeasResults();
    // The time has to be in the results before SurveyPointStoreC writes them.
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    if (!SurveyPointStoreC::Store(*results, *model)) {
        return false; // nothing of the point was kept: F1 stores it again
    }
    RSC::Beep(SURVEY_CONTROLLER_BEEP_STORED);
    if (results->IsPointAveragingAllowed()) {
        HandlePointAveraging();
    }
    (void)ShowPointInMap(results->GetTechPointRef(), true); // the point is stored: a job error only hides it
    (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // an id the user types stays as it is
    const RefLineModelC* reference = model->GetRefLineModel();
    // With height editing on, a typed reference height counts for one point: HS_ENTERED becomes
    // HS_REFERENCE again. With it off the source stays as it is.
    if (reference != nullptr && reference->GetConfiguration() != nullptr &&
        reference->GetConfiguration()->GetEditHeight() == STO::YES) {
        m_heightSource = HS_REFERENCE;
    }
    SetSurveyState(GBL::SS_Ready);
    return true;
}

void SurveyControllerC::OnF1Pressed()
{
    switch (GetSurveyState()) {
    case GBL::SS_Ready:
        (void)StartOccupation(); // a refusal is shown by the measurement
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

void SurveyControllerC::OnF4Pressed()
{
    // Checked here as well as by the greyed key, since outside SS_Ready an occupation is running
    // or waits to be stored. F5 follows the same rule.
    if (GetSurveyState() == GBL::SS_Ready) {
        (void)Close(CODE_BACK, false); // leaving for the definition
    }
}

void SurveyControllerC::OnF5Pressed()
{
    if (GetSurveyState() == GBL::SS_Ready) {
        (void)Close(CODE_TO_STAKE_OFFSETS, false); // leaving for staking
    }
}

// The order of the tests decides what the key means: pending averaging wins even on the map page,
// then the map's own function, then the settings.
void SurveyControllerC::OnSHF2Pressed()
{
    if (GetSurveyState() != GBL::SS_Ready) {
        return;
    }
    if (GetMeasResults()->GetPointAveragingState() != AVERAGING_NONE) {
        ShowPointAveragingPage(*this, AVERAGING_CONTROLLER_ID, GetDatabase());
        return;
    }
    const SurveyDialogC* dialog = GetSurveyDialog();
    if (dialog != nullptr && dialog->GetActivePage() >= 0 &&
        dialog->GetDialogAtTabIndex(dialog->GetActivePage()) == GetMapDialog()) {
        ABL::MapControllerC::OnSHF2Pressed(); // the map's own key
        return;
    }
    // Made with the controller; the screen's keys are not the settings'.
    (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void SurveyControllerC::HandlePointAveraging()
{
    if (ReportPointAveraging()) {
        ShowPointAveragingPage(*this, AVERAGING_CONTROLLER_ID, GetDatabase());
    }
}

bool SurveyControllerC::ShowPointInMap(const ODM::DbTechnicalPointRefC& point, bool stored)
{
    return m_map.ShowPoint(GetMapDialog(), point, stored);
}

void SurveyControllerC::OnPosStateChanged(bool available)
{
    m_map.ShowRover(GetMapDialog(), available);
}

void SurveyControllerC::OnMapSHF4Pressed()
{
    const SurveyModelC* model = GetModel();
    ABL::MapDialogC* map = GetMapDialog();
    GMP::Point3DC here;
    GUI::MapPointT centre;
    // Each condition fills what the next one needs: the position gives `here`, and `here` gives
    // `centre` in the map view's spatial reference. If one fails, the map is not moved.
    if (model != nullptr && map != nullptr &&
        ABL::DBCommonFunctionsC::MapPosition2GeoPoint(model->GetPosition(), here) &&
        ABL::MapDrawingC(map->GetMapView()->GetSpatialReference()).ToMap(here, here.GetSpatialReference(), centre)) {
        map->Center(centre, true);
    }
}

void SurveyControllerC::OnSHF4Pressed()
{
    // The menu belongs to this method until AddController takes it, hence the delete on refusal.
    auto* menu = new GBL::InitMenuPanelControllerC;
    if (!AddController(INIT_MENU_CONTROLLER_ID, menu, false)) {
        delete menu; // a menu open already
        return;
    }
    // Added just now; the screen's keys are not the menu's.
    (void)SetActiveController(INIT_MENU_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void SurveyControllerC::OnSHF5Pressed()
{
    (void)TogglePointIdMode(); // a generator that cannot toggle keeps its mode
    // The SHIFT F5 label is derived from the id mode and would otherwise keep the old text.
    UpdateDisplay(GetSurveyState());
}

void SurveyControllerC::OnSHF6Pressed()
{
    (void)Close(CODE_QUIT, true); // asked first; a refusal keeps the screen
}

void SurveyControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == AVERAGING_CONTROLLER_ID) {
        GBL::MeasResultsC* results = GetMeasResults();
        // An average needs two points. With one left the state becomes AVERAGING_NONE, and SHIFT
        // F2 changes from the averaging page back to the settings.
        if (results->GetAverageHelper()->GetNumOfPoints() < 2) {
            results->SetPointAveragingState(AVERAGING_NONE);
            UpdateDisplay(GetSurveyState());
        }
        (void)DestroyController(id); // made again when needed
    } else if (id == INIT_MENU_CONTROLLER_ID) {
        // The choice is evaluated before the menu controller is destroyed, because it is passed
        // in.
        InitAmbChosen(GetController(id), code);
        (void)DestroyController(id); // made again on the next SHIFT F4
    }
    if (id != CONFIG_CONTROLLER_ID) {
        ABL::MapControllerC::OnActiveControllerClosed(id, code); // the settings, made once, stay for the next SHIFT F2
    }
}

bool SurveyControllerC::ConfirmClose(bool ask)
{
    // No value means the measuring part has no objection to decide on, and closing is allowed.
    return ConfirmCloseWhileMeasuring(ask).value_or(true);
}

} // namespace REF::GPS
