/*
 * Runs the measuring screen of the road set-outs: a tabbed dialog whose pages follow the active
 * set-out type, with child menus and lists opened above it. The base controller builds the pages,
 * ties the road model to the survey model and reacts to keys, chainage entries and closing
 * children; the measuring controller adds occupying, storing and averaging points. Position
 * updates are attached on activation, dropped while the configuration or extras menu is open and
 * attached again when a child is finished. The reference-peg flag in the set-out model locks keys
 * and makes the user's next close leave that mode first.
 */
#include "WYM_MeasController.h"

#include "WYM_BaseMeasDialog.h"
#include "WYM_ConfigContainer.h"
#include "WYM_DefinedChainageLines.h"
#include "WYM_ExtrasMenu.h"
#include "WYM_Layer.h"
#include "WYM_MeasTabbedDialog.h"
#include "WYM_PlotMeasDialog.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadInfoMeasDialog.h"
#include "WYM_RoadMenus.h"
#include "WYM_RoadModel.h"
#include "WYM_SelectScope.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "GBL_DbErrorLog.h"
#include "GBL_InitMenuPanel.h"
#include "GBL_LastRecordedPoint.h"
#include "GBL_MeasResults.h"
#include "GBL_RealTimePredictionCheckCmd.h"
#include "GBL_SurveyModel.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_IdGenerator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace WYM {

namespace {

constexpr unsigned short MEAS_TOK_TAB_GENERAL = 139, MEAS_TOK_TAB_STAKE = 2, MEAS_TOK_TAB_INFO = 165, MEAS_TOK_TAB_PLOT = 22;
constexpr unsigned short MEAS_TOK_CONF = 5630, MEAS_TOK_EXTRAS = 254, MEAS_TOK_INCREMENT = 3;
constexpr unsigned short MEAS_TOK_OCCUPY = 7414, MEAS_TOK_STOP = 6616, MEAS_TOK_STORE = 6497;
constexpr unsigned short MEAS_TOK_INIT = 7417;
// SHIFT F2 by averaging mode 0, 1, 2 (common texts); 7032 opens the configuration menu.
constexpr unsigned short MEAS_TOK_AVERAGING[] = {6620, 6128, 7032};
constexpr unsigned short MEAS_TOK_AVERAGING_OFF = 7032;
constexpr long MEAS_AVERAGING_OFF = 2;
constexpr unsigned short MEAS_TOK_INCREMENTED = 257, MEAS_TOK_INCREMENTED_ACROSS = 617;
constexpr unsigned short MEAS_TOK_INCREMENT_LINE = 6; // the increment line's caption
constexpr unsigned short MEAS_TOK_TITLE_PEG = 263, MEAS_TOK_TITLE_SLOPE = 401;
// Finishes the extras menu without running anything: OnActiveControllerClosed skips the command
// lookup for this result, and OnAppClosed passes it once a command's own screen has ended.
constexpr long MEAS_RESULT_NO_COMMAND = 5000;
// The application-close events of the extras commands' own screens.
constexpr unsigned short MEAS_EXTRAS_FIRST = 5000, MEAS_EXTRAS_LAST = 5099;
constexpr unsigned short MEAS_EVENT_ATTACH = 0;
constexpr long MEAS_SETOUT_CHECK_WITHOUT_PLOT = 507;
constexpr long MEAS_CODE_QUIT = 3;
constexpr long MEAS_APPL_SOURCE = 110;
constexpr unsigned long MEAS_APPL_KIND = 3;
constexpr const char* MEAS_STAKED_ROLE = "staked";
constexpr unsigned short MEAS_STAKED_FLAG = 0x2;

// The same four types that GetApplicationType maps to 10043; a new slope type has to be added in
// both places.
bool isSlopeSetout(long type) { return type == 2 || type == 4 || type == 502 || type == 504; }

// The typed-in defined chainage on its way through the scope list and back.
ChainageC& scopeChainage()
{
    // Static, because the scope list is given its address in OnChainageChanged and the value is
    // read again when that list has closed, after the handler has returned.
    static ChainageC chainage;
    return chainage;
}

GeneralMeasDialogC* generalPage(const BaseMeasControllerC& screen)
{
    return dynamic_cast<GeneralMeasDialogC*>(screen.GetPage(BaseMeasControllerC::PAGE_GENERAL));
}

} // namespace

// Only the empty tabbed dialog is made here; the pages follow in OnInitController.
// m_attachObserver listens to the controller's own subject, so that a posted call can reach it
// later.
BaseMeasControllerC::BaseMeasControllerC()
    : m_projectConfigObserver(&BaseMeasControllerC::OnProjectConfigChanged, this),
      m_chainageObserver(&BaseMeasControllerC::OnChainageChanged, this),
      m_attachObserver(&BaseMeasControllerC::OnAttachChainageObserver, this),
      m_appCloseObserver(&BaseMeasControllerC::OnAppClosed, this)
{
    m_attachObserver.Attach(m_attachSubject.get());
    m_appCloseObserver.Attach(GUI::AppMgntC::Instance()->GetAppCloseSubject());
    SetTxtApplicationId(ROADS_TEXT_APP);
    if (auto* tabs = new TabbedDialogC(); !AddDialog(TABS_ID, tabs, true)) {
        delete tabs;
    }
}

BaseMeasControllerC::~BaseMeasControllerC() = default;

// Gives the page at a position counted from 1, with id 0 as the end mark for the loop in
// OnInitController. Staking has four pages, checking has three without the stake page, and check
// type 507 has two: there index 3 already returns 0.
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
    // Shortening the count drops the last entry, so the plot page has to stay last in CHECK.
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
    case PAGE_PLOT:
        return new RoadPlotMeasDialogC();
    default:
        return nullptr;
    }
}

// Also called from ConfirmClose to bring back the keys that the reference-peg mode disabled.
// Checking gets no F4, so the chainage cannot be stepped there.
void BaseMeasControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(0, MEAS_TOK_CONF, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF5, GUI::FKDef(ROADS_TEXT_APP, MEAS_TOK_EXTRAS, GUI::FKDef::FLAG_ENABLED, this));
    if (!ConfigContainerC::Instance()->IsCheckSetoutActive()) {
        SetFunctionKey(GUI::FK_F4, GUI::FKDef(ROADS_TEXT_APP, MEAS_TOK_INCREMENT, GUI::FKDef::FLAG_ENABLED, this));
    }
}

// A staking type and its checking type share one application type; 1 and 501 both give 10041. The
// pairs are not always 500 apart: 7 goes with 508, while 507 stands alone. An unknown type gives
// 0.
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
    // The road model becomes this controller's model only if it accepts the survey model. Later
    // handlers look it up through GetModel, so without it no position updates are attached and the
    // configuration and extras menus stay shut.
    if (road != nullptr && survey != nullptr && road->SetSurveyModel(survey)) {
        (void)SetModel(road);
    }
    if (auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
        m_projectConfigObserver.Attach(project->GetSubject());
    }
    if (GUI::TabbedDialogC* tabs = GetTabbedDialog()) {
        tabs->SetTitleStr(GetDialogTitleStr(TABS_ID));
        long id = 0;
        unsigned short title = 0;
        // The comma expression fetches the next id before each test, so the loop ends at the first
        // id 0.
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
        AddDisplayMaskPage();
        (void)SetActiveDialog(TABS_ID, false); // added by the constructor
    }
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (config != nullptr && isSlopeSetout(ConfigContainerC::Instance()->GetActiveSetoutType())) {
        config->SetSlopeMethodChangeAllowed(false); // the slope being staked keeps its method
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
        if (const GeneralMeasDialogC* general = generalPage(*this); general != nullptr && general->GetDefStaSubject() != nullptr) {
            m_chainageObserver.Attach(general->GetDefStaSubject());
        } else {
            // The page builds its lines when it is first shown, after this:
            // the observer is attached when the loop comes back to it.
            GUI::PresentationLoopC::Post([subject = std::weak_ptr<OBS::SubjectC>(m_attachSubject)] {
                // The posted call holds a weak pointer: if the controller was destroyed before the
                // loop gets here, its subject has gone too and nothing is called.
                if (const std::shared_ptr<OBS::SubjectC> alive = subject.lock()) {
                    alive->Notify(MEAS_EVENT_ATTACH, 0);
                }
            });
        }
    }
    GUI::ControllerC::OnControllerActivated();
}

// Tests the page again, because it may still lack its lines; the observer then stays off until a
// later activation.
void BaseMeasControllerC::OnAttachChainageObserver(unsigned short, unsigned long)
{
    if (const GeneralMeasDialogC* general = generalPage(*this); general != nullptr && general->GetDefStaSubject() != nullptr) {
        m_chainageObserver.Attach(general->GetDefStaSubject());
    }
}

void BaseMeasControllerC::OnControllerClosed(long code)
{
    m_beep.Stop();
    m_chainageObserver.Detach();
    if (RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel()) {
        // Lifts the lock that OnInitController puts on slope set-outs, so the configuration does
        // not stay locked after this screen.
        config->SetSlopeMethodChangeAllowed(true);
    }
    if (RoadModelC* road = dynamic_cast<RoadModelC*>(GetModel())) {
        road->DetachPositionObserver();
        if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
            method->Deactivate();
        }
    }
    GUI::ControllerC::OnControllerClosed(code);
}

void BaseMeasControllerC::OnSHF6Pressed() { (void)Close(MEAS_CODE_QUIT, true); }

// Takes over the child in both cases: it is added and activated, or deleted when the id is
// refused. Callers must not use the pointer afterwards.
void BaseMeasControllerC::OpenChild(long id, GUI::ControllerC* child)
{
    if (!AddController(id, child, false)) {
        delete child; // one open already
        return;
    }
    (void)SetActiveController(id, true, GUI::ParentKeysT::Hidden); // added just above: the screen's keys are not the menu's
}

// The key has two meanings. With averaging mode 0 or 1 it opens the averaging panel, unless the
// key carries text 7032, which stands for the configuration menu; in the remaining cases it opens
// that menu.
void BaseMeasControllerC::OnSHF2Pressed()
{
    const long mode = GetPointAveragingMode();
    const FKDef* key = GetFunctionKey(GUI::FK_SHF2);
    const bool averagingOff = key != nullptr && key->usAppId == 0 && key->usTok == MEAS_TOK_AVERAGING_OFF;
    if ((mode == 0 || mode == 1) && !averagingOff) {
        ShowPointAveragingPanel();
        return;
    }
    if (RoadModelC* road = dynamic_cast<RoadModelC*>(GetModel())) {
        // Position updates stop while the menu is open; OnActiveControllerClosed attaches them
        // again, so a child opened this way has to end there.
        road->DetachPositionObserver();
        OpenChild(ID_CONFIG_MENU, new ConfigMenuControllerC());
    }
}

void BaseMeasControllerC::OnSHF5Pressed()
{
    if (RoadModelC* road = dynamic_cast<RoadModelC*>(GetModel())) {
        road->DetachPositionObserver();
        OpenChild(ID_EXTRAS, new ExtrasMenuControllerC());
    }
}

// Steps the defined chainage by the set increment. The chainage is copied beforehand so the
// message can tell a step within the scope from one into another: 100 to 110 in the same scope
// shows text 257, a new scope shows 617.
void BaseMeasControllerC::OnF4Pressed()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    const SetoutModelC* model = configs->GetActiveSetoutModel();
    GUI::TabbedDialogC* tabs = GetTabbedDialog();
    if (tabs == nullptr || method == nullptr || model == nullptr) {
        return;
    }
    if (!model->GetDouble(SV_CHAINAGE_INC).IsValid()) {
        // No increment to step by: said as an empty line is said, the
        // defined chainage staying where it is.
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(ROADS_TEXT_APP, MEAS_TOK_INCREMENT_LINE)));
        return;
    }
    const ChainageC before = model->GetChainage(SV_DEF_CHAINAGE);
    if (!method->IncDefChainage()) {
        return; // told by the layer when it has something to tell
    }
    method->OnRoadModelChanged(5005, 0);
    const ChainageC after = model->GetChainage(SV_DEF_CHAINAGE);
    if (after.GetScopeId() != before.GetScopeId()) {
        tabs->ShowMsgTok(MEAS_TOK_INCREMENTED_ACROSS);
    } else if (after.GetChainage().GetDbl() != before.GetChainage().GetDbl()) {
        tabs->ShowMsgTok(MEAS_TOK_INCREMENTED);
    } // a zero increment moves nothing: nothing to tell
}

// Checks an entered chainage against the selected layer and announces the result through the
// controller subject. When the chainage needs a scope the announcement waits: the scope list
// opens, and OnActiveControllerClosed writes the chainage back and announces it as usable.
void BaseMeasControllerC::OnChainageChanged(unsigned short event, unsigned long)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    LayerC* layer = wizard != nullptr ? wizard->GetSelectedLayer() : nullptr;
    if (event != EV_DEF_CHAINAGE_ENTERED || model == nullptr || layer == nullptr) {
        return;
    }
    ChainageC& chainage = scopeChainage();
    chainage = model->GetChainage(SV_DEF_CHAINAGE);
    long result = layer->CheckChainage(chainage);
    model->SetChainage(SV_DEF_CHAINAGE, chainage); // the check may have given it a scope or pulled it onto the road
    // A result outside the known range is announced as not checkable, so listeners need no case
    // for it; CC_NOT_CHECKABLE is the highest code let through.
    if (result < 0 || result > CC_NOT_CHECKABLE) {
        result = CC_NOT_CHECKABLE;
    }
    if (result == CC_CHOOSE_SECTION) {
        auto* scopes = new SelectScopeControllerC();
        if (scopes->SetLayer(layer) && scopes->SetChainage(&chainage)) {
            OpenChild(ID_SCOPES, scopes);
            return; // the list's close tells the result
        }
        delete scopes;
        result = CC_NOT_CHECKABLE;
    }
    GetMeasControllerSubject()->Notify(EV_DEF_CHAINAGE_CHECKED, static_cast<unsigned long>(result));
}

// Finishes a child: acts on its result, attaches position updates again and destroys it. An extras
// result is the id of a command to run, except for the no-command, back and quit codes.
void BaseMeasControllerC::OnActiveControllerClosed(long controllerId, long result)
{
    if (controllerId == ID_EXTRAS && result != MEAS_RESULT_NO_COMMAND && result != GUI::EC_KEY_BACK &&
        result != MEAS_CODE_QUIT) {
        ABL::CommandFactoryI* factory = ABL::CommandFactoryContainerC::Instance()->GetFactory(result);
        if (factory != nullptr && factory->CanExecute()) {
            (void)factory->ExecuteCommand(); // a refusal is shown by the command's tester
            // When the command has opened its own application, the clean-up below is put off: the
            // extras menu stays until OnAppClosed calls this method again with the no-command
            // result.
            if (GUI::AppMgntC::Instance()->GetActiveApp() != GetAppBaseHost()) {
                return; // the command's own screen runs above: this menu goes when it closes
            }
        }
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    auto* road = dynamic_cast<RoadModelC*>(GetModel());
    if (road != nullptr && model != nullptr) {
        switch (controllerId) {
        case ID_EXTRAS:
            // Enabling comes before the peg test, as EnterReferencePegMode disables the same keys
            // again if a peg is placed; the other order would undo that.
            if (isSlopeSetout(configs->GetActiveSetoutType())) {
                EnableFunctionKey(GUI::FK_SHF2);
                EnableFunctionKey(GUI::FK_SHF5);
                if (!configs->IsCheckSetoutActive()) {
                    EnableFunctionKey(GUI::FK_F4);
                }
            }
            if (model->GetShort(SV_REFPEG_PLACED).GetSht() != 0) {
                EnterReferencePegMode();
            }
            break;
        case ID_SCOPES:
            model->SetChainage(SV_DEF_CHAINAGE, scopeChainage());
            GetMeasControllerSubject()->Notify(EV_DEF_CHAINAGE_CHECKED, CC_USABLE);
            break;
        case ID_AVERAGING:
            // An average needs at least two points; with fewer, averaging is switched off and
            // SHIFT F2 gets the text that OnSHF2Pressed takes as the configuration menu.
            if (GetNumOfAveragedPoints() < 2) {
                SetFunctionKey(GUI::FK_SHF2, GUI::FKDef(0, MEAS_TOK_AVERAGING_OFF, GUI::FKDef::FLAG_ENABLED, this));
                GUI::DesktopC::Instance()->UpdateFunctionKeys();
                SetPointAveragingMode(MEAS_AVERAGING_OFF);
            }
            break;
        default:
            break;
        }
        road->AttachPositionObserver();
    }
    (void)DestroyController(controllerId); // a child that is gone already needs nothing
}

// Completes an extras command that ran in its own application. The test for the menu skips
// closings for which no extras menu is waiting.
void BaseMeasControllerC::OnAppClosed(unsigned short event, unsigned long)
{
    if (event >= MEAS_EXTRAS_FIRST && event <= MEAS_EXTRAS_LAST && GetController(ID_EXTRAS) != nullptr) {
        OnActiveControllerClosed(ID_EXTRAS, MEAS_RESULT_NO_COMMAND);
    }
}

// Locks the stepping, configuration and extras keys and greys the defined chainage while a
// reference peg is placed. ConfirmClose reverses these steps, so a change here needs its
// counterpart there.
void BaseMeasControllerC::EnterReferencePegMode()
{
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    if (method == nullptr) {
        return;
    }
    DisableFunctionKey(GUI::FK_SHF2);
    DisableFunctionKey(GUI::FK_F4);
    DisableFunctionKey(GUI::FK_SHF5);
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
    if (GUI::TabbedDialogC* tabs = GetTabbedDialog()) {
        tabs->SetTitleTok(MEAS_TOK_TITLE_PEG);
    }
    if (const GeneralMeasDialogC* general = generalPage(*this)) {
        (void)general->GreyOutDefinedChainage(true); // a page without the line has nothing to grey
    }
    method->OnRoadModelChanged(5005, 0);
}

// False keeps the screen open. In a slope set-out with a placed peg, a close by the user first
// ends the peg mode, so a second close is needed to leave. A close that is not the user's goes
// through at once.
bool BaseMeasControllerC::ConfirmClose(bool user)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (!user || !isSlopeSetout(configs->GetActiveSetoutType()) || model == nullptr ||
        model->GetShort(SV_REFPEG_PLACED).GetSht() == 0) {
        return true;
    }
    // The close key leaves the reference-peg mode.
    SetFunctionKeys();
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
    model->SetShort(SV_REFPEG_PLACED, ShortC(0, true));
    if (GUI::TabbedDialogC* tabs = GetTabbedDialog()) {
        tabs->SetTitleTok(MEAS_TOK_TITLE_SLOPE);
    }
    if (const GeneralMeasDialogC* general = generalPage(*this)) {
        (void)general->GreyOutDefinedChainage(false);
    }
    if (SetoutMethodI* method = configs->GetActiveSetoutMethod()) {
        method->OnRoadModelChanged(5005, 0);
    }
    return false;
}

// Adds the optional mask page behind the others; a negative mask number adds none. It serves both
// the start and a configuration change, so an earlier mask page has to be destroyed first, as its
// id can be used once.
void BaseMeasControllerC::AddDisplayMaskPage()
{
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    GUI::TabbedDialogC* tabs = GetTabbedDialog();
    auto* survey = GetMeasSurveyModel();
    if (project == nullptr || tabs == nullptr || survey == nullptr) {
        return;
    }
    const long mask = ABL::DisplayMaskDialogC::GetMaskNumber(project->GetDisplayMask());
    if (mask < 0) {
        return;
    }
    auto* page = new ABL::DisplayMaskDialogC(mask, 0, survey);
    page->SetTxtApplicationId(ROADS_TEXT_APP);
    page->SetId(PAGE_DISPLAY_MASK);
    if (!tabs->AddPage(page, GUI::TabbedDialogC::TAB_OWN_TITLE)) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "Dialog not added; dialog with given id already exists\n");
        delete page;
    }
}

void BaseMeasControllerC::OnProjectConfigChanged(unsigned short event, unsigned long)
{
    GUI::TabbedDialogC* tabs = GetTabbedDialog();
    if (event != EV_DISPLAY_MASK_CHANGED || tabs == nullptr) {
        return;
    }
    // The shown page is noted before the mask page is destroyed. With four other pages and the
    // mask page shown at index 4, removing the mask leaves four, and min(4, 3) selects index 3.
    const int shown = tabs->GetActivePage();
    int index = 0;
    if (tabs->GetDialogForId(PAGE_DISPLAY_MASK, index) != nullptr) {
        (void)tabs->DestroyPage(index); // found just now
    }
    AddDisplayMaskPage();
    // The page shown before, or the last when that was the mask page and no mask is left.
    const int select = std::min(shown, tabs->GetPageCount() - 1);
    if (select >= 0 && select != tabs->GetActivePage()) {
        (void)tabs->SelectPage(select); // one of the pages there are
    }
}

// The survey model is set here already, so that one exists when OnInitController links road and
// survey model. The GSM connection is optional and is set up only if there is one.
MeasControllerC::MeasControllerC()
{
    SetSurveyModel(new GBL::SurveyModelC());
    if (GBL::ConnectGsmC* gsm = GetGsmConnection()) {
        gsm->UseRealTimeConfigForPort();
        gsm->SetAutoConnectMode(ABL::ConnectGsmImplC::GCM_GsmConnectModeT{1});
        gsm->SetControledFk(GUI::FK_SHF3, this);
    }
}

// Creates one application and hands the same reference to the results and to the set-out model, so
// both refer to the same application. Without a set-out model or project configuration nothing is
// created.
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

long MeasControllerC::GetPointAveragingMode() const { return GetMeasResults()->GetPointAveragingState(); }

void MeasControllerC::SetPointAveragingMode(long mode) { GetMeasResults()->SetPointAveragingState(mode); }

unsigned long MeasControllerC::GetNumOfAveragedPoints() const
{
    return GetMeasResults()->GetAverageHelper()->GetNumOfPoints();
}

void MeasControllerC::ShowPointAveragingPanel()
{
    ShowPointAveragingPage(*this, ID_AVERAGING, ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false));
}

// Sets the staked-point template once; a template already there is kept, so repeated activations
// do not replace it.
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

// Prepares the measurement before the base class attaches the position updates, and sets the keys
// last, from the survey state reached by then.
void MeasControllerC::OnControllerActivated()
{
    // The first id is generated only when the survey has none, so returning to the screen keeps
    // the current id.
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

// Labels F1 by survey state; the states must match the switch in OnF1Pressed, or the key would do
// something other than it says. Any other state only redraws the keys as they are.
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
        GUI::DesktopC::Instance()->UpdateFunctionKeys();
        return;
    }
    const long mode = GetPointAveragingMode();
    // The range test guards the array index: modes 0 to 2 have a text, any other mode leaves SHIFT
    // F2 unchanged.
    if (mode >= 0 && mode < static_cast<long>(std::size(MEAS_TOK_AVERAGING))) {
        SetFunctionKey(GUI::FK_SHF2,
                       GUI::FKDef(0, MEAS_TOK_AVERAGING[static_cast<std::size_t>(mode)], GUI::FKDef::FLAG_ENABLED, this));
    }
    if (GBL::RealTimePredictionCheckCmdC::IsPredicting()) {
        SetFunctionKey(GUI::FK_SHF4, GUI::FKDef(0, MEAS_TOK_INIT, GUI::FKDef::FLAG_ENABLED, this));
    }
    GUI::DesktopC::Instance()->UpdateFunctionKeys();
}

void MeasControllerC::OnSHF4Pressed() { OpenChild(ID_INIT_MENU, new GBL::InitMenuPanelControllerC()); }

void MeasControllerC::OnActiveControllerClosed(long controllerId, long result)
{
    // The init menu has to be evaluated before the base class call, which destroys the controller
    // with this id.
    if (controllerId == ID_INIT_MENU) {
        InitAmbChosen(GetController(ID_INIT_MENU), result);
    }
    BaseMeasControllerC::OnActiveControllerClosed(controllerId, result);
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

// Stores a finished occupation in steps, where a failure stops the rest: tolerance check, point
// id, measurement, set-out record. The state is set to ready here after the set-out record is
// stored, or when a point out of tolerance is dropped; the other failures do not set it, so F1 can
// try again.
bool MeasControllerC::Store()
{
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (setout == nullptr) {
        return false;
    }
    if (setout->IsOutOfTolerance()) {
        // The user keeps nothing of it: the raw data marks the point
        // cancelled, as a point the quality check refuses.
        SetSurveyState(GBL::SS_Ready);
        (void)SaveCanceledPointToMdb(); // without a raw-data log there is nothing to mark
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

// Makes the last stored point the to-point for orientation: its id goes to the configuration, its
// local grid coordinates to the set-out model. True comes back only when both were set. With no
// job, no point or a failed conversion the coordinates are reset; a database error leaves them as
// they were.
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
    // Filled inside the transaction, so the code after the commit no longer needs the point
    // object.
    SDI::PositionC position;
    StringC pointId;
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC last = GBL::LastRecordedPoint(*job);
        const ODM::DbAbstractPointRefC owner = last.IsNull() ? ODM::DbAbstractPointRefC() : last->GetAbstractPoint();
        if (!owner.IsNull()) { // a point without an id names no to-point
            position = last->GetPosition();
            pointId = StringC(owner->GetPointId());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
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
    // The second ordinate is the easting and the first the northing, so the indices run crosswise
    // to the order of the value ids.
    setout->SetDouble(SV_ORIENT_POINT_E, DoubleC(grid.GetOrd2(), true));
    setout->SetDouble(SV_ORIENT_POINT_N, DoubleC(grid.GetOrd1(), true));
    setout->SetDouble(SV_ORIENT_POINT_H, DoubleC(grid.GetOrd3(), true));
    return true;
}

// Asks in order: leaving the peg mode may use up the close, then an occupation may decide it, and
// only after that does the screen close. An empty optional means the measurement has no say.
bool MeasControllerC::ConfirmClose(bool user)
{
    if (!BaseMeasControllerC::ConfirmClose(user)) {
        return false;
    }
    if (const std::optional<bool> measuring = ConfirmCloseWhileMeasuring(user)) {
        return *measuring; // an occupation keeps the screen; 1650 offers a finished one to be stored
    }
    // The survey model is restored only when the user leaves in the ready state; a close from the
    // program leaves it as it is.
    if (user && GetSurveyState() == GBL::SS_Ready) {
        if (GBL::SurveyModelC* survey = GetSurveyModel()) {
            survey->Restore();
        }
    }
    return true;
}

} // namespace WYM
