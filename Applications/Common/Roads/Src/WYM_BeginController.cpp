/*
 * Runs the begin screen of a set-out task and decides whether F1 may go on to measuring. Opening
 * it needs an active set-out method and the road model; it then sets the keys and adds the
 * configuration menu and the measuring screen as hidden children. F1 passes a chain of checks and
 * then notifies a subject that the screen itself observes, so the child is opened in OnContinue,
 * which a derived screen can override. Closing stores the task's values before the set-out model
 * is reset and ends the road model's observing that activation began.
 */
#include "WYM_BeginController.h"

#include "WYM_ConfigContainer.h"
#include "WYM_MeasController.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadMenus.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <new>

namespace WYM {

namespace {

// The panel's configuration items this screen changes.
constexpr unsigned long BEGIN_ITEM_EXTRA = 16;
constexpr unsigned long BEGIN_ITEM_CODES = 4;
constexpr long BEGIN_LINE_CONFIG_SET = 7;
constexpr unsigned short BEGIN_TOK_CONF = 5630;

RoadModelC* beginRoadModel() { return GetRegisteredModel<RoadModelC>(MODEL_ROAD); }

// CONT goes nowhere: the reason into the log (the steps that failed on a
// job-database error have shown it).
void refuseContinue(const char* reason)
{
    // File and line in the log are those of this helper, so the entries differ by the reason text
    // alone.
    UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "Set-out not begun: %s\n", reason);
}

} // namespace

BeginControllerC::BeginControllerC(GUI::ApplicationC* application) : GBL::GPSBeginPanelControllerC(application) {}

// The screen's signal to itself. The observer holds a pointer to the virtual OnContinue, so a
// derived override is the one called. Members are destroyed in reverse order: the subject goes
// first, while the observer still exists.
struct BaseBeginControllerDataC {
    explicit BaseBeginControllerDataC(BaseBeginControllerC* owner)
        : observer(&BaseBeginControllerC::OnContinue, owner)
    {
        observer.Attach(&subject);
    }
    OBS::ObserverC observer;
    OBS::SubjectC subject;
};

BaseBeginControllerC::BaseBeginControllerC(GUI::ApplicationC* application)
    : BeginControllerC(application), m_data(std::make_unique<BaseBeginControllerDataC>(this))
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    ModifyConfig(0, BEGIN_ITEM_EXTRA);
    ModifyConfig(BEGIN_ITEM_CODES, 0);
}

// Defaulted here and not in the header, because unique_ptr needs the complete
// BaseBeginControllerDataC to delete it and the header only declares that type.
BaseBeginControllerC::~BaseBeginControllerC() = default;

// The caller owns the result: AddMeasController hands it to AddController or deletes it. An
// override may answer null; F1 then finds no measuring screen and stays on the panel.
GUI::ControllerC* BaseBeginControllerC::CreateMeasController() { return new MeasControllerC(); }

void BaseBeginControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, BEGIN_TOK_CONF, FKDef::FLAG_ENABLED, this));
}

void BaseBeginControllerC::OnContinue(unsigned short event, unsigned long param)
{
    // Must match the pair OnF1Pressed sends, event 5009 with parameter 0; any other notification
    // is ignored.
    if (event == EVENT_CONTINUE && param == 0) {
        ShowChild(ID_MEASURING);
    }
}

void BaseBeginControllerC::ShowChild(long id)
{
    (void)SetActiveController(id, true, GUI::ParentKeysT::Hidden); // the screen's keys are not the child's; one not made is not shown
}

void BaseBeginControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == ID_CONFIG_MENU) {
        return; // the screen's menu for as long as the screen lives: F2 shows it again
    }
    // The base deals with the closed child before a new one is added under the same id, 2000.
    BeginControllerC::OnActiveControllerClosed(id, code);
    if (id == ID_MEASURING) {
        AddMeasController(); // a closed measuring screen is gone: the next F1 shows a fresh one
    }
}

void BaseBeginControllerC::AddMeasController()
{
    if (GUI::ControllerC* measuring = CreateMeasController(); measuring != nullptr) {
        // A refused child still belongs to this method and must be deleted here.
        if (!AddController(ID_MEASURING, measuring, false)) {
            delete measuring;
        }
    }
}

void BaseBeginControllerC::OnInitController()
{
    SetTitleStr(GetDialogTitleStr(PANEL_KIND));
    ConfigContainerC* configs = ConfigContainerC::Instance();
    RoadModelC* road = beginRoadModel();
    // Without a set-out method or road model the screen has its title but neither keys nor
    // children, and the base initialisation at the end is not reached.
    if (configs->GetActiveSetoutMethod() == nullptr || road == nullptr) {
        return;
    }
    SetFunctionKeys();
    if (auto* menu = new ConfigMenuControllerC(); !AddController(ID_CONFIG_MENU, menu, false)) {
        delete menu;
    }
    AddMeasController();
    // The section belongs to the road model and not to this screen, so one left by an earlier task
    // would otherwise still be there.
    road->ClearCrossSection();
    const ConfigI* config = configs->GetActiveConfig();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    if (config != nullptr && wizard != nullptr && !wizard->IsTaskTemporary()) {
        // A failure is logged and shown: the task goes on, only the
        // project's last task stays the one before.
        (void)GetRoadJobContext()->WriteLastUsed(configs->GetActiveSetoutType(),
                                                 static_cast<long>(config->GetApplInfo().GetApplId()));
    }
    // Names GUI::ControllerC directly, so an override in a panel class between the two would not
    // run.
    GUI::ControllerC::OnInitController();
}

// Starts the road model's observing of the road configuration; OnControllerClosed ends it, so the
// two must stay a pair.
void BaseBeginControllerC::OnControllerActivated()
{
    RoadModelC* road = beginRoadModel();
    if (road == nullptr) {
        return;
    }
    (void)road->AttachRoadConfigObserver();
    GBL::GPSBeginPanelControllerC::OnControllerActivated();
}

void BaseBeginControllerC::OnControllerClosed(long code)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    if (const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel(); wizard != nullptr) {
        // Storing comes before InitSetoutData resets the set-out model. A failed store is logged
        // and the closing goes on.
        if (!wizard->StoreSetoutData()) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "The task's set-out values were not stored\n");
        }
    }
    if (SetoutModelC* setout = configs->GetActiveSetoutModel()) {
        setout->InitSetoutData(0);
    }
    if (RoadModelC* road = beginRoadModel()) {
        road->DetachRoadConfigObserver();
    }
    ABL::BeginPanelControllerC::OnControllerClosed(code);
}

void BaseBeginControllerC::OnF1Pressed()
{
    if (GUI::BaseDialogC* page = GetDialog(DLG_MAIN)) {
        page->UpdateData();
    }
    // The panel's own check. Unlike the later steps, a refusal here leaves no log entry from this
    // method.
    if (!Activate()) {
        return;
    }
    // The cast gives null for a missing child as well as for one that is not a measuring screen.
    auto* measuring = dynamic_cast<BaseMeasControllerC*>(GetController(ID_MEASURING));
    if (measuring == nullptr) {
        refuseContinue("no measuring screen");
        return;
    }
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (method == nullptr || setout == nullptr) {
        refuseContinue("no active set-out method");
        return;
    }
    // The method is initialised before its fixed data is set; both come before the measuring
    // screen prepares its database application.
    method->Init();
    if (!method->SetFixedModelData()) {
        refuseContinue("the task's layer or surface is missing");
        return;
    }
    measuring->CreateDbApplication();
    if (!setout->StoreApplSettings()) {
        refuseContinue("the set-out settings were not stored");
        return;
    }
    // Reaches OnContinue through the observer, which shows child 2000.
    GetData()->subject.Notify(EVENT_CONTINUE, 0);
}

void BaseBeginControllerC::OnF2Pressed()
{
    GUI::BaseDialogC* page = GetActiveDialog();
    auto* line = page != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(page->Find(BEGIN_LINE_CONFIG_SET, true)) : nullptr;
    // No page, no such line, or a line of another type: F2 does nothing.
    if (line == nullptr) {
        return;
    }
    // A set chosen in a list still shown is taken over first; a box that
    // steps through its sets holds its choice already.
    if (auto* selection = dynamic_cast<GUI::ActivateSelectionI*>(line->GetInputCtrl())) {
        selection->ActivateSelection();
    }
    ShowChild(ID_CONFIG_MENU);
}

// The default for set-out methods that make no begin screen of their own. The caller owns the
// result and must expect null when the memory for the object cannot be had.
BaseBeginControllerC* SetoutMethodI::CreateBeginController() { return new (std::nothrow) BaseBeginControllerC(nullptr); }

} // namespace WYM
