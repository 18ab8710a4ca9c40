/*
 * Loads, shows and stores the settings for logging points automatically, on a screen that has the
 * hidden-point settings as its second page. Values come from the RawDataAutoLogConfigC item
 * through ReadItem into the model, which the page shows and edits, and go back through WriteItem.
 * Where item and model number a choice differently, pair tables translate in both directions.
 * Closing the screen closes its pages with the same code, and the auto-points page stores itself
 * when that code is CONT and its model is modified.
 */
#include "GBL_SurveyConfig.h"

#include "GBL_Assert.h"
#include "GBL_AutoPointsPage.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"

#include <cstdint>
#include <utility>

namespace GBL {

namespace {

using ItemT = QCF::RawDataAutoLogConfigC::DataT;

// (item value, model value) of the fields the two count differently.
using PairsT = std::initializer_list<std::pair<uint8_t, long>>;
constexpr PairsT SURVEY_CONFIG_STORE_KINDS = {{0, ABL::AutoPntsConfigModelC::ALS_RawData}, {1, ABL::AutoPntsConfigModelC::ALS_Job}};
// The two count in opposite senses: item value 0 means that auto start is on, 1 that it is off.
constexpr PairsT SURVEY_CONFIG_AUTO_START = {{0, 1}, {1, 0}};
constexpr PairsT SURVEY_CONFIG_BEEPS = {{0, AutoPntsConfigModelC::BB_PointStored},
                          {1, AutoPntsConfigModelC::BB_CQExceeded},
                          {2, AutoPntsConfigModelC::BB_Never}};

// The model's value of an item value; `kept` when the pairs have none.
long toModel(PairsT pairs, uint8_t item, long kept)
{
    for (const auto& [itemValue, modelValue] : pairs) {
        if (itemValue == item) {
            return modelValue;
        }
    }
    // With SURVEY_CONFIG_BEEPS, item value 1 gives BB_CQExceeded, while 7 is in no pair and gives
    // `kept`.
    return kept;
}

// The item's value of a model value; `kept` when the pairs have none.
uint8_t toItem(PairsT pairs, long model, uint8_t kept)
{
    for (const auto& [itemValue, modelValue] : pairs) {
        if (modelValue == model) {
            return itemValue;
        }
    }
    return kept;
}

// A set without the item.
constexpr unsigned long FALLBACK_TIME_DIFF = 200;
// Serves as both the distance and the height difference.
constexpr double FALLBACK_DIFF = 2.3;
constexpr double FALLBACK_STATIONARY_LIMIT = 0.05;
constexpr unsigned long FALLBACK_STATIONARY_TIME = 1000;
constexpr double FALLBACK_CQ_LIMIT = 0.5;
// These indices follow the order of the AddPage calls in the SurveyConfigControllerC constructor.
// If the two calls changed places, the casts in GetAutoPointsPage and GetHiddenPointPage would
// give null.
constexpr long PAGE_AUTO_POINTS = 0;
constexpr long PAGE_HIDDEN_POINT = 1;

} // namespace

// ----- auto-points model -----

void AutoPntsConfigModelC::SetAutoStartMode(bool on)
{
    // Setting the same mode again sends no notice, so observers hear of real changes only.
    if (on == m_bAutoStart) {
        return;
    }
    m_bAutoStart = on;
    GetSubject()->Notify(NC_ON_AUTO_LOG_AUTO_START_CHANGED, 0); // 0: a change to be shown
}

// Fills the model with a complete set of values, used when the item cannot be read. The mode is
// set through SetAutoStartMode, so observers are told if it was off before.
void AutoPntsConfigModelC::SetFallback()
{
    SetAutoLogAvailable(true);
    SetCondition(ALC_Distance);
    SetTimeDiff(FALLBACK_TIME_DIFF);
    SetDistanceDiff(FALLBACK_DIFF);
    SetHeightDiff(FALLBACK_DIFF);
    SetStationaryLimit(FALLBACK_STATIONARY_LIMIT);
    SetStationaryTime(FALLBACK_STATIONARY_TIME);
    SetStoreKind(ALS_Fallback);
    SetAutoStartMode(true);
    m_bMonitoringCQ = true;
    m_d3DCQLimit = FALLBACK_CQ_LIMIT;
    m_eBeep = BB_PointStored;
}

void AutoPntsConfigModelC::ReadItem(const QCF::RawDataAutoLogConfigC& item)
{
    const ItemT& data = item.getData();
    SetAutoLogAvailable(data.autoLoggingOn);
    SetCondition(static_cast<AutoLogConditionT>(data.criteria));
    SetTimeDiff(data.criteriaTime.getAsMilliseconds());
    SetDistanceDiff(data.criteriaDistance);
    SetHeightDiff(data.criteriaHeightDiff);
    SetStationaryLimit(data.stopAndGoPosition);
    SetStationaryTime(data.stopAndGoTime.getAsMilliseconds());
    // The model's present value is passed as the one to keep, so an item value without a pair
    // leaves the setting unchanged.
    SetStoreKind(static_cast<AutoLogStoreKindT>(toModel(SURVEY_CONFIG_STORE_KINDS, data.pointStorageType, GetStoreKind())));
    // The mode passes through the pairs as a number: item 0 becomes 1 and thus true, item 1
    // becomes 0 and thus false. A change is notified here, before the fields below are filled;
    // LoadConfigData refreshes the page once all are in.
    SetAutoStartMode(toModel(SURVEY_CONFIG_AUTO_START, data.startCriteria, m_bAutoStart ? 1 : 0) != 0);
    m_bMonitoringCQ = data.cqMonitorOn;
    m_d3DCQLimit = data.cqLimit;
    m_eBeep = static_cast<BeepBehaviourT>(toModel(SURVEY_CONFIG_BEEPS, data.beepCriteria, m_eBeep));
}

void AutoPntsConfigModelC::WriteItem(QCF::RawDataAutoLogConfigC& item) const
{
    ItemT data; // the item's defaults for what the model cannot say
    data.autoLoggingOn = IsAutoLogAvailable();
    // The range is checked before the cast to eight bits; a condition outside it leaves the item's
    // default criterion in place.
    if (GetCondition() >= ALC_Time && GetCondition() <= ALC_NoParameters) {
        data.criteria = static_cast<uint8_t>(GetCondition());
    }
    data.criteriaTime = BSS::TIM::GpsC(0, GetTimeDiff());
    // Narrowing to float loses digits: 2.3 is read back as about 2.29999995, so comparing a
    // reloaded value for equality with the one entered can fail.
    data.criteriaDistance = static_cast<float>(GetDistanceDiff());
    data.criteriaHeightDiff = static_cast<float>(GetHeightDiff());
    data.stopAndGoPosition = static_cast<float>(GetStationaryLimit());
    data.stopAndGoTime = BSS::TIM::GpsC(0, GetStationaryTime());
    // Here the value to keep is the default of the fresh data, not the one stored before: a store
    // kind without a pair writes that default. Auto start and beep work the same way.
    data.pointStorageType = toItem(SURVEY_CONFIG_STORE_KINDS, GetStoreKind(), data.pointStorageType);
    data.startCriteria = toItem(SURVEY_CONFIG_AUTO_START, m_bAutoStart ? 1 : 0, data.startCriteria);
    data.cqMonitorOn = m_bMonitoringCQ;
    data.cqLimit = static_cast<float>(m_d3DCQLimit);
    data.beepCriteria = toItem(SURVEY_CONFIG_BEEPS, m_eBeep, data.beepCriteria);
    item.setData(data);
}

// ----- survey settings model -----

AutoPntsConfigModelC* SurveyConfigModelC::GetAutoPntsConfigModel()
{
    // The model is made at the first call and kept by the handler, so later calls return the same
    // one with its edits. The downcast below relies on the handler holding an
    // AutoPntsConfigModelC.
    if (m_oAutoPntsConfigModelHandler.GetModel() == nullptr) {
        (void)Expect(m_oAutoPntsConfigModelHandler.SetModel(new AutoPntsConfigModelC), __FILE__, __LINE__,
                     "m_oAutoPntsConfigModelHandler.SetModel( poModel )");
    }
    return static_cast<AutoPntsConfigModelC*>(m_oAutoPntsConfigModelHandler.GetModel());
}

// ----- auto-points page -----

AutoPntsConfigPageControllerC::AutoPntsConfigPageControllerC(AutoPntsConfigModelC* model)
{
    if (model == nullptr) {
        model = new AutoPntsConfigModelC;
    }
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // A model that is already loaded keeps its values, edits included, when a new page controller
    // is made for it. Otherwise it is loaded before the page exists, which is why LoadConfigData
    // checks m_page.
    if (!model->IsConfigLoaded()) {
        (void)LoadConfigData(); // has a model: true
    }
    m_page = new AutoPointsPageC(model);
    if (!Expect(AddDialog(DLG_AUTO_POINTS, m_page), __FILE__, __LINE__, "AddDialog( 1, poPage )")) {
        // A refused page still belongs to this constructor, so it is deleted here. The null m_page
        // then makes OnControllerClosed return without storing.
        delete m_page;
        m_page = nullptr;
        return;
    }
    (void)SetActiveDialog(DLG_AUTO_POINTS, false); // added just above
}

bool AutoPntsConfigPageControllerC::LoadConfigData()
{
    AutoPntsConfigModelC* model = GetAutoPntsModel();
    if (model == nullptr) {
        return false;
    }
    QCF::RawDataAutoLogConfigC item;
    // Any result but RC_OK leads to the fallback values, and the model counts as loaded either
    // way. False therefore means a missing model, not a missing item.
    if (item.get() == CPI::RC_OK) {
        model->ReadItem(item);
    } else {
        model->SetFallback();
    }
    model->SetConfigLoaded(true);
    if (m_page != nullptr) {
        m_page->RefreshControls();
    }
    return true;
}

bool AutoPntsConfigPageControllerC::StoreConfigData()
{
    AutoPntsConfigModelC* model = GetAutoPntsModel();
    if (model == nullptr) {
        return false;
    }
    // Starts from a new item without a get(), so what is written comes from the model and the
    // defaults in WriteItem, not from the values now active.
    QCF::RawDataAutoLogConfigC item;
    model->WriteItem(item);
    return item.activate(true) == CPI::RC_OK;
}

void AutoPntsConfigPageControllerC::OnControllerClosed(long code)
{
    AutoPntsConfigModelC* model = GetAutoPntsModel();
    // Only CONT stores. Any other code, such as that of ESC, leaves both the page's entries and
    // the stored item alone.
    if (code != GUI::EC_KEY_CONT || m_page == nullptr || model == nullptr) {
        return;
    }
    // The page's entries must reach the model before IsModified is asked and before the item is
    // written; otherwise the last input could be missed.
    m_page->UpdateData();
    // The mark stays until the set took the values: a refused store is
    // tried again at the next CONT on this model.
    if (model->IsModified() && Expect(StoreConfigData(), __FILE__, __LINE__, "StoreConfigData()")) {
        model->Modified(false);
    }
}

StringC AutoPntsConfigPageControllerC::GetTitleStr() const
{
    // Inside a screen the page shows that screen's title; without a controller as parent it falls
    // back to its own.
    const auto* screen = dynamic_cast<const GUI::ControllerC*>(GetParentBase());
    return screen != nullptr ? screen->GetTitleStr() : GUI::ControllerC::GetTitleStr();
}

// ----- the screen -----

SurveyConfigControllerC::SurveyConfigControllerC(SurveyConfigModelC* model)
    : ABL::AppConfigControllerC(
          GUI::AppMgntC::Instance()->GetActiveApp() != nullptr
              ? static_cast<unsigned long>(GUI::AppMgntC::Instance()->GetActiveApp()->GetApplicationNumber())
              : 0)
{
    if (model == nullptr) {
        model = new SurveyConfigModelC;
    }
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    SetTitleTok(0, TOK_TITLE);
    // The tabs' texts are the framework's, as the title's: not those of the
    // application the screen runs in.
    (void)Expect(AddPage(new AutoPntsConfigPageControllerC(model->GetAutoPntsConfigModel()), TT_AUTO_POINTS_TOK, 0),
                 __FILE__, __LINE__, "AddPage( poAutoPoints, TT_AUTO_POINTS_TOK )");
    (void)Expect(AddPage(new ConfigHiddenPtBaseCtrlC, TT_CNF_HIDDEN_PT_TOK, 0), __FILE__, __LINE__,
                 "AddPage( poHiddenPt, TT_CNF_HIDDEN_PT_TOK )");
    HideFunctionKey(GUI::FK_F5);
    HideFunctionKey(GUI::FK_SHF5);
}

AutoPntsConfigPageControllerC* SurveyConfigControllerC::GetAutoPointsPage() const
{
    return dynamic_cast<AutoPntsConfigPageControllerC*>(GetPage(PAGE_AUTO_POINTS));
}

ConfigHiddenPtBaseCtrlC* SurveyConfigControllerC::GetHiddenPointPage() const
{
    return dynamic_cast<ConfigHiddenPtBaseCtrlC*>(GetPage(PAGE_HIDDEN_POINT));
}

bool SurveyConfigControllerC::LoadConfigData()
{
    AutoPntsConfigPageControllerC* autoPoints = GetAutoPointsPage();
    ConfigHiddenPtBaseCtrlC* hiddenPoint = GetHiddenPointPage();
    // The auto-points page loads first, and if it fails the hidden-point page is not loaded at
    // all.
    if (autoPoints == nullptr || !autoPoints->LoadConfigData() || hiddenPoint == nullptr) {
        return false;
    }
    const bool loaded = hiddenPoint->LoadConfigData();
    // The auto-points page refreshes itself in its own LoadConfigData; the hidden-point dialog is
    // refreshed from here, as in SetConfigSetName.
    hiddenPoint->GetConfigDialog()->RefreshControls();
    return loaded;
}

void SurveyConfigControllerC::SetConfigSetName(const StringC& name)
{
    ABL::AppConfigControllerC::SetConfigSetName(name);
    AutoPntsConfigPageControllerC* autoPoints = GetAutoPointsPage();
    // Each page is reloaded only when its model carries another name, so setting the same name
    // again does not overwrite edits with stored values. The new name goes into the model before
    // the load, so a repeated call finds it equal.
    if (AutoPntsConfigModelC* model = autoPoints != nullptr ? autoPoints->GetAutoPntsModel() : nullptr;
        model != nullptr && model->GetConfigSetName() != name) {
        model->SetConfigSetName(name);
        (void)autoPoints->LoadConfigData(); // has a model: true
    }
    ConfigHiddenPtBaseCtrlC* hiddenPoint = GetHiddenPointPage();
    if (const HiddenPtConfigModelC* model = hiddenPoint != nullptr ? hiddenPoint->GetConfigModel() : nullptr;
        model != nullptr && model->GetConfigSetName() != name) {
        hiddenPoint->SetConfigSetName(name);
        (void)hiddenPoint->LoadConfigData(); // always true
        hiddenPoint->GetConfigDialog()->RefreshControls();
    }
}

void SurveyConfigControllerC::OnF1Pressed()
{
    AutoPntsConfigPageControllerC* autoPoints = GetAutoPointsPage();
    AutoPointsPageC* page = autoPoints != nullptr ? autoPoints->GetPage() : nullptr;
    // The input is checked only while the page is its controller's active dialog. A refused
    // control gets the focus and the method returns before Close, so nothing is stored and the
    // screen stays open.
    if (page != nullptr && autoPoints->GetActiveDialog() == page) {
        if (GUI::BaseCtrlC* refused = page->CheckInput()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_INTERVAL_TOO_SHORT, 0));
            (void)Expect(page->SetFocusCtrl(refused), __FILE__, __LINE__, "SetFocusCtrl( poCtrl )");
            return;
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// m_bClosing is set before the loop because closing a page can lead to OnActiveControllerClosed,
// which would otherwise try to close the screen again. The pages get the screen's own code: CONT
// lets the auto-points page store, ESC makes it drop its entries.
void SurveyConfigControllerC::OnControllerClosed(long code)
{
    // Each page stores itself when closed with CONT.
    m_bClosing = true;
    for (int index = 0; index < GetPageCount(); ++index) {
        (void)GetPage(index)->Close(code, false); // a page closes once: a second close is refused, harmless
    }
    ABL::AppConfigControllerC::OnControllerClosed(code);
}

// The page's code is handed on: a page left with ESC closes the screen with ESC, and
// OnControllerClosed then passes ESC to the other page too.
void SurveyConfigControllerC::OnActiveControllerClosed(long, long code)
{
    // A page left on its own (ESC) leaves the whole screen.
    if (!m_bClosing) {
        (void)Close(code, false); // refused only when closed already
    }
}

} // namespace GBL
