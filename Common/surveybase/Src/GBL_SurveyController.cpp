/*
 * Runs the survey measuring screen of a rover or a reference. F1 leads from ready through
 * occupying and stopped to a stored point, and the other key labels follow the same state.
 * Activation builds the survey page, takes the settings model and then starts the measurement;
 * closing stops the auto points before the measurement. Observers bring quick codes, free codes,
 * positions, id changes and auto-points settings back into the screen's methods. What must last
 * between calls sits in SurveyControllerDataC. Settings, averaging and initialisation open as
 * child controllers, and their end arrives in OnActiveControllerClosed.
 */
#include "GBL_SurveyController.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "GBL_InitMenuPanel.h"
#include "GBL_RealTimePredictionCheckCmd.h"
#include "GBL_SurveySetupRefPanel.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/ABL_AutoLogPage.h"
#include "GMP_Point3D.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MapDrawing.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_Survey.h"
#include "appframe/ABL_SurveyTabbedDlg.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_Services.h"
#include "uikit/GUI_Symbol.h"
#include "utilkit/UTL_Command.h"

#include <optional>

namespace GBL {

namespace {

constexpr char16_t NOT_IMPLEMENTED[] = u"Not implemented";
constexpr unsigned long SURVEY_CONTROLLER_LOG_PROGRESS = 4;
constexpr unsigned long APPL_KIND_SURVEY = 3;
constexpr unsigned long ARCHIVE_VERSION = 1;
constexpr unsigned short CODE_CHANGED_EVENT = 8;
// Averaging modes of the job.
constexpr long AVERAGING_AVERAGE = 0;
constexpr long AVERAGING_DIFFERENCE = 1;
// Set when fewer than two points are there to average; UpdateDisplay then turns Shift-F2 into the
// settings key.
constexpr long AVERAGING_NOTHING = 2;

// The number of the active framework application; 0 without one.
long ActiveApplication()
{
    const GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    return app != nullptr ? app->GetApplicationNumber() : 0;
}

// The screen that opens a rover's survey screen may ask, with a negative
// first value in the temporary archive (0, 300), that it comes up without
// the hourglass; a reference's screen always shows it.
bool HourglassWanted(bool reference)
{
    CPI::TemporaryArchiveC archive(0, SurveyControllerC::ARCHIVE_NO_HOURGLASS);
    short flag = 0;
    // A reference skips the load altogether, and an archive that does not load counts as no
    // request, so both show the hourglass.
    if (reference || !ABL::LoadArchive(archive, "Survey screen start")) {
        return true;
    }
    archive >> flag;
    return flag >= 0;
}

// A configuration item that does not read counts as logging off, so callers see one answer for
// "off" and "unknown".
bool RawDataLoggingOn()
{
    QCF::RawDataLogConfigC logging;
    return logging.get() == CPI::RC_OK && logging.getData().logMode != 0;
}

} // namespace

// The observers are bound to the screen's methods here but hear nothing until they are attached.
// Members die in reverse order, so the engine, which works on the auto-points model, goes before
// the handler that holds the settings model.
class SurveyControllerDataC {
public:
    explicit SurveyControllerDataC(SurveyControllerC& screen)
        : quickCodeObserver(&SurveyControllerC::OnValidQuickCode, &screen),
          freeCodeObserver(&SurveyControllerC::OnFreeCode, &screen),
          autoPntsObserver(&SurveyControllerC::OnAutoPntsConfigChanged, &screen),
          templateObserver(&SurveyControllerC::OnTemplateChanged, &screen),
          measuredPositionObserver(&SurveyControllerC::OnMeasPosChanged, &screen)
    {
    }

    OBS::ObserverC quickCodeObserver;
    OBS::ObserverC freeCodeObserver;
    OBS::ObserverC autoPntsObserver;
    OBS::ObserverC templateObserver;
    OBS::ObserverC measuredPositionObserver;
    // Cleared by the first F1 start and not set again, so the raw-data hint comes at most once in
    // the life of the screen object.
    bool firstStartCheckPending = true;
    // Set once the "long enough" hint was shown, cleared when F1 stops the occupation.
    bool stopHintShown = false;
    // Holds the survey settings' model (GBL::SurveyConfigModelC).
    GUI::ModelHandlerC m_oConfigModelHandler;
    std::unique_ptr<AutoLogEngineC> m_poAutoLogEngine;
    // The engine's page in the rover's page; owned by that page.
    ABL::AutoLogPageC* autoLogPage = nullptr;
    // Kept open between calls: the title and the averaging panel both open the measuring job
    // through it, and OnControllerClosed closes it.
    ABL::JobHelperC job;
    // Decided once in OnInitController; stays false for a reference and for a screen opened with a
    // point id already given.
    bool automaticPointIds = false;
    // Copy of IsReference() taken at activation. Methods that read this copy see a rover before
    // that.
    bool referenceSurvey = false;
};

SurveyControllerC::SurveyControllerC()
    : ABL::MapControllerC(-1, nullptr, nullptr, 26), m_data(std::make_unique<SurveyControllerDataC>(*this))
{
    // The same model serves as the controller's model and as the measurement's survey model, so
    // both sides see one state.
    auto* model = new SurveyModelC;
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    SetSurveyModel(model);
    // These keys start empty and hidden; SetStateKeys, UpdateDisplay and the GSM connection give
    // some of them a meaning later.
    for (GUI::FncKeys key : {GUI::FK_F2, GUI::FK_F3, GUI::FK_F4, GUI::FK_SHF2, GUI::FK_SHF3, GUI::FK_SHF4}) {
        SetFunctionKey(key, FKDef());
        HideFunctionKey(key);
    }
}

// The two observers detached here are the ones OnControllerClosed leaves attached. They go first,
// so that no settings or id change can call into the screen while the engine is being destroyed.
SurveyControllerC::~SurveyControllerC()
{
    m_data->autoPntsObserver.Detach();
    m_data->templateObserver.Detach();
    m_data->m_poAutoLogEngine.reset();
}

AutoLogEngineC* SurveyControllerC::GetAutoLogEngine() const { return m_data->m_poAutoLogEngine.get(); }

bool SurveyControllerC::HasAutomaticPointIds() const { return m_data->automaticPointIds; }

SurveyModelC* SurveyControllerC::GetModel() const
{
    // Hides the base method to give the derived type. The result would be null for a foreign
    // model; callers rely on the constructor having set a SurveyModelC and do not check.
    return dynamic_cast<SurveyModelC*>(GUI::ControllerC::GetModel());
}

void SurveyControllerC::OnInitController()
{
    ABL::MapControllerC::OnInitController();
    if (IsReference()) {
        return;
    }
    // An empty id at opening means that nobody chose one, so the generator supplies the series.
    // This must be read before GenerateFirstPointId, which is there to fill an id in.
    m_data->automaticPointIds = GetModel()->GetPointId().IsEmpty();
    if (m_data->automaticPointIds) {
        ABL::IdGeneratorC* generator = GetIdGenerator();
        generator->GenerateFirstPointId();
        // From here a change of the id mode reaches OnTemplateChanged, which relabels the keys.
        m_data->templateObserver.Attach(generator->GetSubject());
    }
}

// Gives an empty name without a job or after a database error, so the title can still be built.
// The error is shown to the user here, not passed to the caller.
StringC SurveyControllerC::JobName() const
{
    ODM::DbDatabaseC* database = m_data->job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return StringC();
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        return StringC(database->GetJobObject()->GetName());
        // Nothing is written: the manager aborts the transaction when it goes.
    } catch (const ODM::DbErrorC& error) {
        (void)ABL::ShowMessageBox(1, MSG_JOB_NAME, ABL::DBErrorMsgInfoC(error)); // acknowledged only
        transaction.HandleError(error, false);
        return StringC();
    }
}

// Keeps in the system archive whether a reference survey is running. Activation writes the current
// kind, and stopping or quitting a reference writes false.
void SurveyControllerC::StoreReferenceSurveyFlag(bool running)
{
    CPI::SystemArchiveC archive(0, ARCHIVE_REFERENCE_SURVEY, ARCHIVE_VERSION);
    archive << running;
    (void)Expect(archive.Store(), __FILE__, __LINE__, "oArchive.Store()");
}

// The running survey application lends its settings, so that what is
// changed there reaches this screen; without one a settings screen made
// here loads them.
void SurveyControllerC::TakeConfigModel()
{
    const auto* app = dynamic_cast<const ABL::SurveyC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    // Both casts may give null: another application may be active, or its settings may be of
    // another type. Either case leads to the settings screen made below.
    GUI::ModelC* model = app != nullptr ? dynamic_cast<SurveyConfigModelC*>(app->GetConfigModel()) : nullptr;
    // Declared outside the branch so that the temporary settings screen, and the model it holds,
    // still live when the handler takes the model below. Inside the branch the screen would be
    // gone before that.
    std::optional<SurveyConfigControllerC> settings;
    if (model == nullptr) {
        settings.emplace();
        (void)Expect(settings->LoadConfigData(), __FILE__, __LINE__, "oConfigCtrl.LoadConfigData()");
        model = settings->GetModel(); // held by the handler beyond the settings screen
    }
    (void)Expect(m_data->m_oConfigModelHandler.SetModel(model), __FILE__, __LINE__,
                 "m_oConfigModelHandler.SetModel( poModel )");
}

// Builds the screen in a fixed order: page, title, settings with the auto-points engine,
// application data of the results, measurement, and then the automatic start. The engine needs the
// page to add its tab to, and the automatic start needs the engine.
void SurveyControllerC::OnControllerActivated()
{
    // A local object, so the hourglass lasts until the whole activation is done.
    const GUI::HourGlasC hourglass(HourglassWanted(IsReference()));
    SurveyControllerDataC& data = *m_data;
    SurveyModelC& model = *GetModel();
    if (GetDialog(DLG_SURVEY) != nullptr) {
        // Activated again: the page and the auto points are made anew; a
        // running engine stops first so the receiver's logging ends with it.
        RemoveAutoLogEngine();
        (void)DestroyDialog(DLG_SURVEY);
    }
    // Must be set before the branches below and before UpdateDisplay or SetStateKeys run, since
    // they all read this copy.
    data.referenceSurvey = IsReference();
    if (data.referenceSurvey) {
        (void)Expect(AddDialog(DLG_SURVEY, new SurveyRefDlgC(&model)), __FILE__, __LINE__,
                     "AddDialog( 4096, poSurveyRefDlg )");
    } else {
        auto* page = new ABL::SurveyTabbedDlgC(&model, this);
        (void)Expect(AddDialog(DLG_SURVEY, page), __FILE__, __LINE__, "AddDialog( 4096, poSurveyDlg )");
        // Quick codes come from the page, free codes and positions from the model. A reference has
        // none of the three attached, so their handlers do not run for it.
        data.quickCodeObserver.Attach(page->GetQuickCodeSubject());
        data.freeCodeObserver.Attach(model.GetFreeCodeCtrlSubject());
        data.measuredPositionObserver.Attach(model.GetPositionSubject());
    }
    model.GetCodeChangedSubject()->Notify(CODE_CHANGED_EVENT, 0);
    // Written for a rover too, which clears a flag left by an earlier reference survey.
    StoreReferenceSurveyFlag(data.referenceSurvey);

    StringC title(0, TOK_TITLE);
    // For a job named Site1 the title ends in ": Site1"; without a readable job it ends after the
    // colon and space.
    title += u": ";
    title += JobName();
    SetTitleStr(title);

    if (!data.referenceSurvey) {
        TakeConfigModel();
        if (auto* config = dynamic_cast<SurveyConfigModelC*>(data.m_oConfigModelHandler.GetModel())) {
            data.autoPntsObserver.Attach(config->GetAutoPntsConfigModel()->GetSubject());
        }
        // The observer hears only later changes, so the present setting is applied by a direct
        // call. The 1 means silent: engine and page are made, but nothing starts and the
        // auto-points tab is not brought to the front.
        OnAutoPntsConfigChanged(ABL::AutoPntsConfigModelC::NC_ON_AUTO_LOG_AVAILABLE_CHANGED, 1);
    }
    // Without a configurator the version keeps its initial content, and that is what the
    // application record below receives.
    QCF::CorvoVersionC version;
    if (QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator()) {
        configurator->getVersion(version);
    }
    MeasResultsC* results = GetMeasResults();
    if (!data.referenceSurvey) {
        results->SetPointAveragingAllowed(true);
    }
    // Set before any point can be stored, because the results carry the source and the application
    // record with them; Store() sets the source again for each point.
    results->SetApplicationSource(APPL_SOURCE_SURVEY);
    results->SetApplication(CreateApplication(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{APPL_KIND_SURVEY},
                                              APPL_SURVEY,
                                              version.words[QCF::CorvoVersionC::FIRMWARE].getRaw()));
    if (!data.referenceSurvey && data.automaticPointIds) {
        GetIdGenerator()->UpdateModel();
    }
    UTL::LogManagementC::Log(__FILE__, __LINE__, SURVEY_CONTROLLER_LOG_PROGRESS,
                             "SurveyControllerC::OnControllerActivated: SHFK3 will be set\n");
    // The GSM connection takes over Shift-F3 of this screen; OnSHF3Pressed asks the same object
    // whether to connect or disconnect.
    ConnectGsmC* gsm = GetGsmConnection();
    gsm->SetControledFk(GUI::FK_SHF3, this);
    gsm->UseRealTimeConfigForPort();
    ActivateMeasurement();
    // The second silent call starts an engine made above when automatic start is on. It stands
    // after ActivateMeasurement so that the engine does not start before the measurement is
    // active.
    OnAutoPntsConfigChanged(AutoPntsConfigModelC::NC_ON_AUTO_LOG_AUTO_START_CHANGED, 1);
    if (GetDialog(DLG_SURVEY) != nullptr) {
        (void)SetActiveDialog(DLG_SURVEY, true); // added above
    }
    ABL::MapControllerC::OnControllerActivated();
}

// The engine stops while the measurement is still active, and the job closes after the measurement
// has ended. The engine itself stays until the destructor or the next activation.
void SurveyControllerC::OnControllerClosed(long code)
{
    if (AutoLogEngineC* engine = m_data->m_poAutoLogEngine.get(); engine != nullptr && engine->IsRunning()) {
        engine->Stop(false);
    }
    DeactivateMeasurement();
    m_data->job.Close();
    m_data->measuredPositionObserver.Detach();
    m_data->quickCodeObserver.Detach();
    m_data->freeCodeObserver.Detach();
    ABL::MapControllerC::OnControllerClosed(code);
}

// Mode 1 has its own label and every other mode shares the second one. OnSHF5Pressed calls this
// again after a toggle to refresh the key.
unsigned short SurveyControllerC::PointIdModeToken() const
{
    return GetModel()->GetPointIdMode() == 1 ? TOK_ID_MODE_1 : TOK_ID_MODE_OTHER;
}

void SurveyControllerC::SetKey(GUI::FncKeys key, unsigned short token) { SetFunctionKey(key, FKDef(token, this)); }

// Labels the keys for one state. A rover that is occupying, for example, gets F1 as stop and no
// quit key, while in SS_Ready F1 is occupy and Shift-F6 quits. UpdateDisplay does not call it for
// SS_Inactive, so the last choice for F1 means SS_Stopped.
void SurveyControllerC::SetStateKeys(SurveyStateT state, unsigned short averagingLabel, bool predicting)
{
    const bool reference = m_data->referenceSurvey;
    const bool survey = ActiveApplication() == static_cast<long>(APPL_SURVEY);
    SetKey(GUI::FK_F1, state == SS_Ready ? TOK_OCCUPY : state == SS_Occupying ? TOK_STOP : TOK_STORE);
    // A reference that is occupying offers just stop and quit, so the keys of the earlier state
    // are hidden here and the rest is skipped.
    if (state == SS_Occupying && reference) {
        for (GUI::FncKeys key : {GUI::FK_F5, GUI::FK_SHF2, GUI::FK_SHF4, GUI::FK_SHF5}) {
            HideFunctionKey(key);
        }
        SetKey(GUI::FK_SHF6, TOK_QUIT);
        return;
    }
    SetKey(GUI::FK_F5, TOK_HIDDEN_POINT);
    // Averaging and its settings belong to the survey application; when another application has
    // this screen open, the key is taken away.
    if (survey) {
        SetKey(GUI::FK_SHF2, averagingLabel);
    } else {
        HideFunctionKey(GUI::FK_SHF2);
    }
    // Initialisation is offered while real-time prediction runs and disappears with it at the next
    // update.
    if (predicting) {
        SetKey(GUI::FK_SHF4, TOK_INIT);
    } else {
        HideFunctionKey(GUI::FK_SHF4);
    }
    SetKey(GUI::FK_SHF5, PointIdModeToken());
    if (state == SS_Ready) {
        SetKey(GUI::FK_SHF6, TOK_QUIT);
    } else {
        HideFunctionKey(GUI::FK_SHF6);
    }
}

// Brings keys and page in line with the given state. It is also called when the id mode changes,
// so it must give the same result when repeated with an unchanged state.
void SurveyControllerC::UpdateDisplay(SurveyStateT state)
{
    const bool reference = m_data->referenceSurvey;
    // A rover without its page has nothing to update. A reference has a dialog of another type, so
    // the cast fails for it as well and it is let through by its flag.
    if (dynamic_cast<ABL::SurveyTabbedDlgC*>(GetDialog(DLG_SURVEY)) == nullptr && !reference) {
        return;
    }
    const bool predicting = RealTimePredictionCheckCmdC::IsPredicting();
    unsigned short averagingLabel = TOK_AVERAGE_NONE;
    // The label doubles as state: OnSHF2Pressed reads the token back to choose between the
    // averaging panel and the settings. A difference state of 1 gives TOK_AVERAGE, a state of 2
    // gives TOK_SETTINGS, and an unknown state keeps the initial label.
    switch (GetMeasResults()->GetPointAveragingState()) {
    case AVERAGING_AVERAGE: averagingLabel = TOK_AVERAGE_NONE; break;
    case AVERAGING_DIFFERENCE: averagingLabel = TOK_AVERAGE; break;
    case AVERAGING_NOTHING: averagingLabel = TOK_SETTINGS; break;
    default: break;
    }
    unsigned short exitApp = 0;
    unsigned short exitToken = FKDef::NO_KEY;
    GetModel()->GetSurveyExitFunctionKeyOnF4(exitApp, exitToken);
    // NO_KEY means the model asks for no exit key, and F4 is then left as it is.
    if (exitToken != FKDef::NO_KEY) {
        SetFunctionKey(GUI::FK_F4, FKDef(exitApp, exitToken, FKDef::FLAG_ENABLED, this));
    }
    if (state != SS_Inactive) {
        SetStateKeys(state, averagingLabel, predicting);
        const long shown = GetActiveDialog() == GetDialog(DLG_SURVEY) ? DLG_SURVEY : -1;
        // In SS_Ready an open averaging panel may stay in front, since it appears right after a
        // point was stored. In the other active states the survey page is brought forward over it.
        const bool averagingShown = state == SS_Ready && GetActiveControllerID() == CTL_PointAveraging;
        if (GetDialog(DLG_SURVEY) != nullptr && shown != DLG_SURVEY && !averagingShown && IsShown()) {
            (void)SetActiveDialog(DLG_SURVEY, true); // the survey page exists
        }
    }
    // Must follow SetStateKeys, which sets F5 for most states. Within the hidden-point application
    // the key would start that application again.
    if (ActiveApplication() == static_cast<long>(APPL_HIDDEN_POINT)) {
        HideFunctionKey(GUI::FK_F5);
    }
    if (reference) {
        ActivateFunctionKeys();
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

// One key carries the whole measuring cycle, and the state alone decides what it does.
// OnValidQuickCode calls it too, so a change here also affects measuring by quick code.
void SurveyControllerC::OnF1Pressed()
{
    switch (GetSurveyState()) {
    case SS_Ready:
        if (m_data->firstStartCheckPending) {
            m_data->firstStartCheckPending = false;
            QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
            // Real-time data in either direction is enough. The hint appears when there is neither
            // real-time data nor raw-data logging, and the occupation starts regardless.
            const bool realTime = configurator != nullptr &&
                                  (configurator->isRtmeOutConfigured() || configurator->isRtmeInConfigured());
            if (!realTime && !RawDataLoggingOn()) {
                (void)ABL::ShowMessageBox(3, MSG_RAW_DATA_OFF, ABL::MsgInfoC(0, TOK_RAW_DATA_OFF)); // a hint only
            }
        }
        (void)StartOccupation(); // a refused start shows SS_Ready itself
        break;
    case SS_Occupying:
        (void)StopOccupation(); // the occupation's end reaches OnOccupationDone
        // Lets OnMeasDataUpdate show its hint again in the next occupation.
        m_data->stopHintShown = false;
        // For a reference the stop ends the whole survey: there is no point to store by F1, so the
        // flag is cleared and the screen closes.
        if (m_data->referenceSurvey) {
            StoreReferenceSurveyFlag(false);
            (void)Expect(Close(GUI::EC_KEY_QUIT, false), __FILE__, __LINE__, "Close( 3, false )");
        }
        break;
    case SS_Stopped: (void)Store(); break; // a refused point tells why itself
    default: break;
    }
}

void SurveyControllerC::OnF2Pressed() { GUI::DesktopC::Instance()->MessageShow(StringC(NOT_IMPLEMENTED)); }

// The model supplies the exit code here, just as it supplies the key and its label in
// UpdateDisplay.
void SurveyControllerC::OnF4Pressed()
{
    (void)Expect(Close(GetModel()->GetSurveyExitCode(), false), __FILE__, __LINE__,
                 "Close( poModel->GetSurveyExitCode(), false )");
}

void SurveyControllerC::OnF5Pressed()
{
    (void)Expect(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(APPL_HIDDEN_POINT), __FILE__, __LINE__,
                 "ExecuteCommand( 10060 )");
}

void SurveyControllerC::OnSHF2Pressed()
{
    // Acts on the label the user sees, not on the averaging state, so both must be changed
    // together, as OnActiveControllerClosed does. A key without one of the three tokens does
    // nothing.
    const FKDef* key = GetFunctionKey(GUI::FK_SHF2);
    if (key == nullptr) {
        return;
    }
    if (key->usTok == TOK_AVERAGE || key->usTok == TOK_AVERAGE_NONE) {
        ShowPointAveragingPanel();
    } else if (key->usTok == TOK_SETTINGS) {
        ShowConfigPanel();
    }
}

void SurveyControllerC::OnSHF3Pressed()
{
    ConnectGsmC* gsm = GetGsmConnection();
    // The connection's present state makes the key a toggle. The result goes to the log; this
    // method shows the user nothing itself.
    if (gsm->IsConnected()) {
        const long result = gsm->Disconnect();
        UTL::LogManagementC::Log(__FILE__, __LINE__, SURVEY_CONTROLLER_LOG_PROGRESS,
                                 "SurveyControllerC::OnSHF3Pressed: ->Disconnect <%d>\n", static_cast<int>(result));
    } else {
        const long result = gsm->Connect();
        UTL::LogManagementC::Log(__FILE__, __LINE__, SURVEY_CONTROLLER_LOG_PROGRESS,
                                 "SurveyControllerC::OnSHF3Pressed: ->Connect <%d>\n", static_cast<int>(result));
    }
}

void SurveyControllerC::OnSHF4Pressed()
{
    auto* menu = new InitMenuPanelControllerC;
    if (!Expect(AddController(CTL_InitMenu, menu), __FILE__, __LINE__, "AddController( 2, poInitMenu )")) {
        // A controller that was not added is still ours to delete. An added one is destroyed in
        // OnActiveControllerClosed, so each press makes a new menu.
        delete menu;
        return;
    }
    // The screen's keys are not the menu's.
    (void)Expect(SetActiveController(CTL_InitMenu, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                 "SetActiveController( 2 )");
}

void SurveyControllerC::OnSHF5Pressed()
{
    if (!TogglePointIdMode()) {
        return; // without automatic ids, or with time-and-date ids, there is no other mode
    }
    SetKey(GUI::FK_SHF5, PointIdModeToken());
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

void SurveyControllerC::OnSHF6Pressed()
{
    if (m_data->referenceSurvey) {
        StoreReferenceSurveyFlag(false);
    }
    (void)Close(GUI::EC_KEY_QUIT, true); // refused when the user keeps the screen
}

// Stores the stopped point and prepares the next id. False means the point was not stored; the
// state is then not moved to SS_Ready here, so that F1 can try again.
bool SurveyControllerC::Store()
{
    SurveyModelC& model = *GetModel();
    const bool automaticIds = m_data->automaticPointIds;
    if (automaticIds) {
        (void)GetIdGenerator()->GenerateNextPointIdBeforeStore(nullptr); // an empty id is asked for below
    }
    // The order matters: the id is checked first, so the measurement is not stored for a point
    // without an id.
    if (IsPointIdEmpty() || !MeasurementC::Store()) {
        return false;
    }
    MeasResultsC* results = GetMeasResults();
    // Time and source go into the results before they are stored. The instant modifier marks the
    // point as coming from instant measuring.
    results->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
    results->SetApplicationSource((model.GetSurveyModifier() & ABL::SurveyModelC::SM_Instant) != 0
                                      ? APPL_SOURCE_INSTANT
                                      : APPL_SOURCE_SURVEY);
    if (!results->Store()) {
        // The results showed why; the point stays to be stored again.
        return false;
    }
    // Comes before SS_Ready is set, so a panel opened here is already the active controller when
    // the display is updated for that state, and UpdateDisplay leaves it in front.
    if (results->IsPointAveragingAllowed()) {
        HandlePointAveraging();
    }
    SetSurveyState(SS_Ready);
    const unsigned long modifier = model.GetSurveyModifier();
    if (automaticIds &&
        (modifier & (ABL::SurveyModelC::SM_EndSurvey | ABL::SurveyModelC::SM_EndSurveyAndOff)) != 0) {
        // The screen closes: the series moves on past the stored id for the
        // next screen.
        ABL::IdGeneratorC* generator = GetIdGenerator();
        generator->UpdateDataFromModel();
        // In mode 1 the stored id was not taken from the series, so just the mode is reset and the
        // series is not moved on.
        if (model.GetPointIdMode() == 1) {
            model.SetPointIdMode(0);
        } else {
            StringC next;
            (void)generator->GetNextPtID(next); // without a series there is nothing to move on
        }
    }
    // An open averaging panel keeps the screen: HandleEndSurvey is then not called at all and the
    // next id is made. Without the panel the next id is made only when HandleEndSurvey answers
    // false, because a closing screen had its series moved on above.
    const bool averaging = GetActiveControllerID() == CTL_PointAveraging;
    // HandleEndSurvey closes the screen when the survey modifier says so.
    if ((averaging || !HandleEndSurvey()) && automaticIds) {
        (void)GetIdGenerator()->GenerateNextPointIdAfterStore(); // without a series the id stays
    }
    return true;
}

// Finds the tab by the page's address because its index depends on the other pages in the dialog.
// Without a page, as after a failed AddPage, nothing is selected.
void SurveyControllerC::SelectAutoLogPage()
{
    auto* dialog = dynamic_cast<ABL::SurveyTabbedDlgC*>(GetDialog(DLG_SURVEY));
    if (dialog == nullptr || m_data->autoLogPage == nullptr) {
        return;
    }
    for (int i = 0; i < dialog->GetPageCount(); ++i) {
        if (dialog->GetDialogAtTabIndex(i) == m_data->autoLogPage) {
            (void)Expect(dialog->SelectPage(i), __FILE__, __LINE__, "poSurveyDlg->SelectPage( iAutoLogPage )");
        }
    }
}

// The page goes first because it was given pointers to the engine and its model; the engine is
// then stopped and destroyed. Works without a dialog or an engine too.
void SurveyControllerC::RemoveAutoLogEngine()
{
    SurveyControllerDataC& data = *m_data;
    auto* dialog = dynamic_cast<ABL::SurveyTabbedDlgC*>(GetDialog(DLG_SURVEY));
    for (int i = 0; dialog != nullptr && i < dialog->GetPageCount(); ++i) {
        if (dialog->GetDialogAtTabIndex(i) == data.autoLogPage) {
            (void)Expect(dialog->DestroyPage(i), __FILE__, __LINE__, "poSurveyDlg->DestroyPage( iAutoLogPage )");
            break;
        }
    }
    // DestroyPage has ended the page's life, so the pointer must not be used by SelectAutoLogPage
    // any more.
    data.autoLogPage = nullptr;
    if (data.m_poAutoLogEngine != nullptr && data.m_poAutoLogEngine->IsRunning()) {
        data.m_poAutoLogEngine->Stop(false);
    }
    data.m_poAutoLogEngine.reset();
}

// Serves both as the observer's callback, where silent is 0, and as a direct call from activation,
// where it is 1. Availability creates or removes the engine and its tab; the automatic start only
// starts an engine that exists.
void SurveyControllerC::OnAutoPntsConfigChanged(unsigned short event, unsigned long silent)
{
    SurveyControllerDataC& data = *m_data;
    auto* config = dynamic_cast<SurveyConfigModelC*>(data.m_oConfigModelHandler.GetModel());
    auto* dialog = dynamic_cast<ABL::SurveyTabbedDlgC*>(GetDialog(DLG_SURVEY));
    // The observer stays attached after the screen is closed, so a change may arrive without a
    // page. It is then dropped, and the next activation applies the setting.
    if (data.referenceSurvey || config == nullptr || dialog == nullptr) {
        return;
    }
    AutoPntsConfigModelC* autoPoints = config->GetAutoPntsConfigModel();
    if (event == ABL::AutoPntsConfigModelC::NC_ON_AUTO_LOG_AVAILABLE_CHANGED) {
        if (!autoPoints->IsAutoLogAvailable()) {
            if (data.m_poAutoLogEngine != nullptr) {
                RemoveAutoLogEngine();
            }
            return;
        }
        // A repeated notification finds the engine in place and leaves it, so a running log is not
        // interrupted and no second tab appears.
        if (data.m_poAutoLogEngine != nullptr) {
            return;
        }
        // The engine is made before the page, which receives both the engine and its model.
        data.m_poAutoLogEngine = std::make_unique<AutoLogEngineC>(autoPoints, this);
        auto* page = new ABL::AutoLogPageC(data.m_poAutoLogEngine.get(), data.m_poAutoLogEngine->GetAutoLogModel(),
                                           GetModel());
        if (Expect(dialog->AddPage(page, ABL::AutoLogPageC::TOK_TAB), __FILE__, __LINE__,
                   "poSurveyDlg->AddPage( poAutoLogPage )")) {
            data.autoLogPage = page;
        } else {
            // The dialog did not take the page, so it is still ours. The engine stays and works
            // without a tab.
            delete page;
        }
        // The user switched auto points on while the screen is open, so the tab comes to the
        // front, and logging starts at once if automatic start is on.
        if (silent == 0) {
            if (autoPoints->IsAutoStartEnabled()) {
                (void)Expect(data.m_poAutoLogEngine->Start(false), __FILE__, __LINE__,
                             "m_poAutoLogEngine->Start( false )");
            }
            SelectAutoLogPage();
        }
    } else if (event == AutoPntsConfigModelC::NC_ON_AUTO_LOG_AUTO_START_CHANGED) {
        AutoLogEngineC* engine = data.m_poAutoLogEngine.get();
        // Switching automatic start off does not stop a running engine; the setting only matters
        // for starting.
        if (engine != nullptr && !engine->IsRunning() && autoPoints->IsAutoStartEnabled()) {
            (void)Expect(engine->Start(false), __FILE__, __LINE__, "m_poAutoLogEngine->Start( false )");
            if (silent == 0) {
                SelectAutoLogPage();
            }
        }
    }
}

void SurveyControllerC::OnTemplateChanged(unsigned short flags, unsigned long)
{
    // The flags are a bit mask, so the mode bit is tested on its own and may arrive together with
    // others.
    if ((flags & ABL::IdGeneratorC::NC_MODE) != 0) {
        UpdateDisplay(GetSurveyState());
    }
}

void SurveyControllerC::HandlePointAveraging()
{
    if (ReportPointAveraging()) {
        ShowPointAveragingPanel();
    }
}

void SurveyControllerC::ShowPointAveragingPanel()
{
    ShowPointAveragingPage(*this, CTL_PointAveraging, m_data->job.Open(ABL::JobHelperC::USAGE_MEAS_JOB));
}

void SurveyControllerC::ShowConfigPanel()
{
    // An existing settings screen is used again. A new one is lent the model this screen observes,
    // so changed auto-points settings come back through OnAutoPntsConfigChanged.
    if (GetController(CTL_SurveyConfig) == nullptr) {
        auto* model = dynamic_cast<SurveyConfigModelC*>(m_data->m_oConfigModelHandler.GetModel());
        // No model was taken, as on a reference screen, so there is nothing to edit.
        if (model == nullptr) {
            return;
        }
        auto* settings = new SurveyConfigControllerC(model);
        if (!Expect(AddController(CTL_SurveyConfig, settings), __FILE__, __LINE__,
                    "AddController( CTL_SurveyConfig, poConfig )")) {
            delete settings;
            return;
        }
    }
    // The screen's keys are not the settings'.
    (void)Expect(SetActiveController(CTL_SurveyConfig, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                 "SetActiveController( CTL_SurveyConfig )");
}

void SurveyControllerC::OnActiveControllerClosed(long id, long code)
{
    switch (id) {
    case CTL_PointAveraging:
        // An average needs two points. If one is left when the panel closes, 1 < 2 holds, the
        // state becomes AVERAGING_NOTHING and the key leads to the settings. Key and state change
        // together because OnSHF2Pressed goes by the key.
        if (GetMeasResults()->GetAverageHelper()->GetNumOfPoints() < 2) {
            SetKey(GUI::FK_SHF2, TOK_SETTINGS);
            GetMeasResults()->SetPointAveragingState(AVERAGING_NOTHING);
            GUI::DesktopC::Instance()->UpdateFunctionKeys();
        }
        (void)DestroyController(id); // made again when needed
        break;
    case CTL_InitMenu:
        // The choice is evaluated with the menu still alive; it is destroyed only after that.
        InitAmbChosen(GetController(CTL_InitMenu), code);
        (void)DestroyController(CTL_InitMenu);
        break;
    case CTL_DatumView: ABL::MapControllerC::OnActiveControllerClosed(id, code); break;
    default: ABL::MapControllerC::OnActiveControllerClosed(id, code); break;
    }
}

// True lets the screen close, false keeps it. With ask the user is questioned and an unfinished
// point holds the screen; without it a running occupation is aborted, after a warning if raw data
// is being logged. Both ways end with the check of the reference data.
bool SurveyControllerC::ConfirmClose(bool ask)
{
    const SurveyStateT state = GetSurveyState();
    if (ask) {
        // A running occupation refuses the close without a question; it has to be stopped first.
        if (state == SS_Occupying) {
            return false;
        }
        // Yes stores the point and No discards it, while another answer changes nothing. The
        // screen stays in all three cases, so the user has to quit once more.
        if (state == SS_Stopped) {
            const long answer = ABL::ShowMessage(ABL::MsgDefC(MSG_STORE_POINT, 0));
            if (answer == GUI::MessageDialogC::MBR_YES) {
                (void)Store(); // a refused point tells why itself
            } else if (answer == GUI::MessageDialogC::MBR_NO) {
                SetSurveyState(SS_Ready);
                (void)SaveCanceledPointToMdb(); // without a raw-data log there is nothing to mark
            }
            return false;
        }
        // The quit question belongs to the survey application. Other applications that use this
        // screen go straight to the check of the reference data.
        if (ActiveApplication() == static_cast<long>(APPL_SURVEY)) {
            if (ABL::ShowMessage(ABL::MsgDefC(MSG_QUIT_SURVEY, 0)) != GUI::MessageDialogC::MBR_YES) {
                return false;
            }
            GetModel()->Restore();
        }
        return CheckCompleteReferenceData();
    }
    // The state is tested first, so a screen in SS_Ready neither reads the logging configuration
    // nor asks.
    if (state != SS_Ready && RawDataLoggingOn() &&
        ABL::ShowMessageBox(2, MSG_RAW_DATA_STOP, ABL::MsgInfoC(0, TOK_RAW_DATA_STOP)) == GUI::MessageDialogC::MBR_NO) {
        return false;
    }
    if (state == SS_Occupying) {
        (void)AbortOccupation(); // leaving: an occupation that is over already needs no abort
    }
    return CheckCompleteReferenceData();
}

// Gives the current position as a geographic point on the heap, shared by reference count so that
// the track layer can keep it. On false the caller's pointer is left as it was.
bool SurveyControllerC::AntennaOnMap(GMP::RefCountPtrC<GMP::Point3DC>& point) const
{
    GMP::Point3DC geographic;
    if (!ABL::DBCommonFunctionsC::MapPosition2GeoPoint(GetModel()->GetPosition(), geographic)) {
        return false;
    }
    point = new GMP::Point3DC(geographic);
    return true;
}

void SurveyControllerC::CentreMapOn(const GMP::Point3DC& point)
{
    ABL::MapDialogC* map = GetMapDialog();
    GUI::MapPointT centre;
    // The point is converted from its own spatial reference to that of the map view. If this fails
    // the map stays where it is.
    if (map != nullptr &&
        ABL::MapDrawingC(map->GetMapView()->GetSpatialReference()).ToMap(point, point.GetSpatialReference(), centre)) {
        map->Center(centre, true);
    }
}

void SurveyControllerC::OnMapSHF4Pressed()
{
    GMP::RefCountPtrC<GMP::Point3DC> antenna;
    if (AntennaOnMap(antenna)) {
        CentreMapOn(*antenna);
    }
}

void SurveyControllerC::OnMapSHF5Pressed()
{
    ABL::MapDialogC* map = GetMapDialog();
    if (map == nullptr) {
        return;
    }
    const GMP::RefCountPtrC<ABL::TrackLayerC> track = map->GetTrackLayer();
    // The path is drawn once: the next redraw shows the antenna alone again.
    (void)track->ShowPath(TRACK_ANTENNA, ABL::TrackLayerC::TSP_ShowPath); // -1 before the antenna is tracked
    DrawSelected();
    GUI::DesktopC::Instance()->RepaintIfChanged(); // drawn now, while the path is on
    (void)track->ShowPath(TRACK_ANTENNA, ABL::TrackLayerC::TSP_NoPath);
}

void SurveyControllerC::OnPosStateChanged(bool available)
{
    ShowTrackingObjects({TRACK_ANTENNA}, available);
}

void SurveyControllerC::OnMeasPosChanged(unsigned short event, unsigned long)
{
    ABL::MapDialogC* map = GetMapDialog();
    GMP::RefCountPtrC<GMP::Point3DC> antenna;
    // Reacts to value changes alone, and needs both a map and a position that converts to a
    // geographic point.
    if (event != ABL::SurveyModelC::NC_ON_VALUE_CHANGED || map == nullptr || !AntennaOnMap(antenna)) {
        return;
    }
    GMP::RefCountPtrC<GUI::PointSymbolIconC> symbol = new GUI::PointSymbolIconC;
    symbol->SetBitmap(BITMAP_ANTENNA, 0, 0, 0);
    const GMP::RefCountPtrC<ABL::TrackLayerC> track = map->GetTrackLayer();
    const ABL::TrackLayerC::GeometryPtrT geometry(antenna.Get());
    const ABL::TrackLayerC::SymbolPtrT look(symbol.Get());
    // A negative answer means the antenna is not tracked yet: the object is then added under this
    // id and the map centred once. Later positions just add a point, so the map does not jump away
    // from where the user moved it.
    if (track->AddTrackingPoint(TRACK_ANTENNA, geometry, look, ABL::TrackLayerC::TSP_NoPath) < 0) {
        // The first position: the map comes to the antenna.
        CentreMapOn(*antenna);
        (void)track->AddTrackingObject(geometry, look, TRACK_ANTENNA, ABL::TrackLayerC::TSP_NoPath,
                                       true); // the id is free and the geometry set
    }
    (void)map->RedrawChanges(); // always 0
}

void SurveyControllerC::OnValidQuickCode(unsigned short, unsigned long)
{
    // F1 acts by state, so in SS_Ready a valid code starts an occupation. A code that could not be
    // applied triggers nothing.
    if (ABL::QuickCodeHandlerC::ApplyQuickCode(*GetModel())) {
        OnF1Pressed(); // measure with this code
    }
}

void SurveyControllerC::OnFreeCode(unsigned short, unsigned long)
{
    ABL::SurveyModelC& model = *GetModel();
    // A helper of its own, apart from the screen's, so this write does not depend on whether the
    // screen's job is open.
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return; // no job: the page offered no code
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!model.GetCodes().StoreFreeCode(database, GetMeasResults()->GetApplication(),
                                            GUI::EditTimeCtrlC::GetActualTime())) {
            return; // told in its box; the transaction ends unwritten
        }
        // Without the commit the transaction is aborted when the manager goes. The confirmation
        // below is therefore reached only after the code was written.
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return;
    }
    StringC text(0, ABL::CodesStoreC::TOK_FREE_CODE_STORED);
    StringC shown;
    (void)shown.Format(text, model.GetCodes().GetCodeId());
    GUI::DesktopC::Instance()->MessageShow(shown);
}

void SurveyControllerC::ShowMsgLine(unsigned short token) { GUI::DesktopC::Instance()->MessageShow(token); }

void SurveyControllerC::OnMeasDataUpdate(unsigned short event, unsigned long param)
{
    // The measurement handles the update first, so the state read below already includes what this
    // update changed.
    MeasurementC::OnMeasDataUpdate(event, param);
    // The hint that the occupation is long enough, once per occupation.
    SurveyControllerDataC& data = *m_data;
    // The cheap tests stand first, because RawDataLoggingOn reads a configuration item and this
    // method runs with each data update. An occupation that stops by itself needs no hint.
    if (data.stopHintShown || data.referenceSurvey || GetSurveyState() != SS_Occupying ||
        (GetModel()->GetSurveyModifier() & ABL::SurveyModelC::SM_AutoStop) != 0 || !RawDataLoggingOn()) {
        return;
    }
    QSC::SVY::SurveyControllerC* survey = SurveyController();
    float progress = 0.0f;
    long remaining = 0;
    // Progress is a share of the needed time: 0.98 stays silent, 1.0 shows the hint. A failed
    // query also stays silent, and the next update asks again.
    if (survey != nullptr && survey->getOccupationIndicatorStatus(&progress, &remaining) == CPI::RC_OK &&
        progress >= 1.0f) {
        ShowMsgLine(TOK_OCCUPATION_LONG_ENOUGH);
        data.stopHintShown = true;
    }
}

} // namespace GBL
