/*
 * Runs the stake-out screen: it turns measured positions into refreshed results, watches for
 * nearness and terrain coverage, and moves on to the next design point. Position events pass
 * through a rate limit in OnMeasPosChanged to RefreshNow, which calculates first and then updates
 * the pages. Message, beep and refresh timers work between activation and closing, and their
 * observers are attached and detached with them. Values handed over by an opener are read from the
 * model in OnInitController, so they must be in place by then. The design point list belongs to
 * the stake page, so selection and search go through GetStakeDlgPage and must cope with its
 * absence.
 */
#include "STO_StakeoutController.h"

#include "STO_ClosestPointSearch.h"
#include "STO_ConfigController.h"
#include "STO_CrsKinds.h"
#include "STO_DbErrorReport.h"
#include "STO_DbStakeOutApplSettingsAccessor.h"
#include "STO_DtmTerrainModel.h"
#include "STO_JobPointLookup.h"
#include "STO_StakeoutDialog.h"
#include "STO_StakePageDialog.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_PointIdModel.h"
#include "appframe/ABL_ListItertorAbortTester.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "appframe/ABL_Selection.h"
#include "appframe/ABL_TransactionManager.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/RSC_Beep.h"
#include "uikit/GUI_TabbedDialog.h"

#include <cmath>
#include <cstdio>

namespace STO {

namespace {

constexpr unsigned short TOK_F1_CONTINUE = 30;
constexpr unsigned short TOK_F4_POSITION = 12;

// Counted in presentation loop ticks, to be multiplied by PresentationLoopC::MS_PER_TICK. The
// timers count in TimerC::lMS_PER_TICK, so the two kinds of tick must not be mixed.
long nowTick()
{
    return GUI::PresentationLoopC::GetTicks();
}

} // namespace

StakeoutControllerC::StakeoutControllerC(GUI::ApplicationC* application)
    : MapViewControllerC(application), m_data(std::make_unique<StakeoutControllerDataC>()),
      m_positionObserver(&StakeoutControllerC::OnMeasPosChanged, this),
      m_quickCodeObserver(&StakeoutControllerC::OnValidQuickCode, this),
      m_messageTimerObserver(&StakeoutControllerC::OnMsgTimer, this),
      m_beepTimerObserver(&StakeoutControllerC::OnBeep, this),
      m_refreshTimerObserver(&StakeoutControllerC::OnRefreshTimer, this),
      m_configObserver(&StakeoutControllerC::OnStakeoutConfigChanged, this)
{
    // The first refresh period starts at construction, so a position arriving within it is
    // postponed like a later one.
    m_data->lastRefreshTick = nowTick();
    SetTxtApplicationId(static_cast<long>(ConfigControllerC::APPLICATION_NUMBER));
}

StakeoutControllerC::~StakeoutControllerC()
{
    // The observers call back into this object, so they let go before it disappears.
    // OnControllerClosed leaves the quick code and settings observers attached; this is where they
    // are released.
    m_positionObserver.Detach();
    m_quickCodeObserver.Detach();
    m_messageTimerObserver.Detach();
    m_beepTimerObserver.Detach();
    m_refreshTimerObserver.Detach();
    m_configObserver.Detach();
}

bool StakeoutControllerC::SetModel(GUI::ModelC* model)
{
    // Null is accepted to take the model away. A model of another type is refused, because the
    // methods here work on a StakeoutModelC.
    if (model != nullptr && dynamic_cast<StakeoutModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ControllerC::SetModel(model);
}

void StakeoutControllerC::SetGridConverter(const ABL::GridConverterC* grid)
{
    // Null keeps the present converter. OnInitController and RetrieveLastPoint convert with it, so
    // a grid set later does not change positions they have already handled.
    if (grid != nullptr) {
        m_data->grid = *grid;
    }
}

void StakeoutControllerC::OnInitController()
{
    MapViewControllerC::OnInitController();
    StakeoutModelC* model = GetModel();
    if (model != nullptr && model->GetConfigModel() != nullptr) {
        m_configObserver.AddSubject(model->GetConfigModel()->GetSubject());
    }
    // The framework's settings report to the same handler as the model's, and
    // OnStakeoutConfigChanged filters by event.
    m_configObserver.AddSubject(ABL::GetConfigSubject());
    if (model == nullptr) {
        return;
    }
    bool manual = false;
    if (model->GetValue(HandOver::MANUAL_STAKE, manual)) {
        m_data->manualStakeout = manual;
    }
    bool stakePosition = false;
    // Both the key and a true value are needed; otherwise the model keeps the stake position it
    // has.
    if (model->GetValue(HandOver::STAKE_POSITION, stakePosition) && stakePosition) {
        double east = 0.0, north = 0.0, height = 0.0;
        long systemKind = 0, datumKind = 1, heightKind = 0;
        (void)model->GetValue(HandOver::STAKE_EAST, east); // each key missing keeps its default
        (void)model->GetValue(HandOver::STAKE_NORTH, north);
        (void)model->GetValue(HandOver::STAKE_HEIGHT, height);
        (void)model->GetValue(HandOver::STAKE_SYSTEM_KIND, systemKind);
        (void)model->GetValue(HandOver::STAKE_DATUM_KIND, datumKind);
        (void)model->GetValue(HandOver::STAKE_HEIGHT_KIND, heightKind);
        SDI::PositionC design;
        // The point takes north before east, the reverse of the order in which the values are
        // read. Swapping them would mirror the design point across the diagonal.
        design.SetCoords(SDI::CoordinatePointC(north, east, height));
        // The reference system is set before the conversion, so that the grid gets coordinates
        // together with the system they belong to.
        design.SetCRS(SDI::CoordinateReferenceSystemC(
            static_cast<SDI::CoordinateReferenceSystemC::CoordSystemKindT>(systemKind),
            static_cast<SDI::CoordinateReferenceSystemC::GeodeticDatumKindT>(datumKind),
            static_cast<SDI::CoordinateReferenceSystemC::HeightKindT>(heightKind)));
        (void)m_data->grid.Convert(design); // before the grid is laid it stays as handed over
        model->SetStakePos(design);
    }
    // A handed-over display mask or terrain use replaces the setting; a missing key leaves the
    // configuration as it is.
    ConfigModelC* config = model->GetConfigModel();
    StringC mask;
    if (config != nullptr && model->GetString(HandOver::DISPLAY_MASK, mask)) {
        config->SetDisplayMask(mask);
    }
    long dtmUse = 0;
    if (config != nullptr && model->GetValue(HandOver::DTM_USE, dtmUse)) {
        config->SetDtmUse(static_cast<DtmUseT>(dtmUse));
    }
}

void StakeoutControllerC::InitPointResult()
{
    StakeoutModelC* model = GetModel();
    ABL::SurveyModelC* survey = model != nullptr ? model->GetSurveyModel() : nullptr;
    // A template that is already there is kept, so calling this again does not replace it.
    if (survey == nullptr || survey->GetPointResultTemplate() != nullptr) {
        return;
    }
    ODM::DbPointResultC staked;
    staked.SetRoleName(POINT_RESULT_ROLE);
    staked.ModifyPointResultFlag(POINT_RESULT_FLAG, 0);
    survey->SetPointResultTemplate(staked);
}

void StakeoutControllerC::StartBeepTimer()
{
    // The period in ms becomes timer ticks, used both as the first delay and as the repeat
    // interval. OnBeep decides at each tick whether there is anything to sound.
    const long ticks = BEEP_PERIOD / GUI::TimerC::lMS_PER_TICK;
    m_data->beepTimer.SetTimer(ticks, ticks);
}

void StakeoutControllerC::OnControllerActivated()
{
    // The observers are attached before a timer is started, so that no tick goes unheard.
    m_messageTimerObserver.Attach(m_data->messageTimer.GetSubject());
    m_beepTimerObserver.Attach(m_data->beepTimer.GetSubject());
    m_refreshTimerObserver.Attach(m_data->refreshTimer.GetSubject());
    const StakeoutModelC* model = GetModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config != nullptr && config->GetBeepNearPt() == YES) {
        StartBeepTimer();
    }
    GUI::ControllerC::OnControllerActivated();
    // Passes on when no terrain is used or a terrain job is open. What remains is a terrain
    // setting without a job, which ends the controller for terrain only and is merely noted for
    // the other uses.
    if (config == nullptr || config->GetDtmUse() == DTM_NONE ||
        ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false) != nullptr) {
        return;
    }
    if (config->GetDtmUse() == DTM_ONLY) {
        // Nothing to stake without a terrain model.
        ABL::ShowMessage(ABL::MsgDefC(MSG_NO_DTM_JOB, GetTxtApplicationId()));
        GUI::DesktopC::Instance()->UpdateFunctionKeys();
        (void)Close(GUI::EC_KEY_BACK, false); // refused only while the averaging screen runs
    } else {
        m_data->noneDtmJob = true; // design points without terrain heights
    }
}

void StakeoutControllerC::OnControllerClosed(long code)
{
    // Each observer is detached before its timer is killed, so a late tick finds no handler.
    // OnControllerActivated attaches the three timer observers again but not the position
    // observer, which needs AttachToPositionSubject.
    m_positionObserver.Detach();
    m_messageTimerObserver.Detach();
    m_data->messageTimer.KillTimer();
    m_beepTimerObserver.Detach();
    m_data->beepTimer.KillTimer();
    m_refreshTimerObserver.Detach();
    m_data->refreshTimer.KillTimer();
    GUI::ControllerC::OnControllerClosed(code);
}

void StakeoutControllerC::OnValidQuickCode(unsigned short /*event*/, unsigned long /*param*/)
{
    StakeoutModelC* model = GetModel();
    ABL::SurveyModelC* survey = model != nullptr ? model->GetSurveyModel() : nullptr;
    // The code is applied to the survey before the measurement starts; if it is not applied,
    // nothing is measured.
    if (survey != nullptr && ABL::QuickCodeHandlerC::ApplyQuickCode(*survey)) {
        OnF1Pressed(); // measure and store with this code
    }
}

void StakeoutControllerC::OnMsgTimer(unsigned short /*event*/, unsigned long /*param*/)
{
    GUI::DesktopC::Instance()->MessageShow(TOK_OUT_OF_DTM, static_cast<unsigned short>(GetTxtApplicationId()));
}

void StakeoutControllerC::ShowOutOfDtmWarnings(bool show)
{
    // Killing first makes this both the off switch and a clean restart. Without a terrain model no
    // warning starts, whatever was asked.
    m_data->messageTimer.KillTimer();
    const StakeoutModelC* model = GetModel();
    if (show && model != nullptr && model->GetTerrainModel()) {
        // The first message comes after one tick and then repeats at the full period, so the user
        // need not wait for the first.
        m_data->messageTimer.SetTimer(1, OUT_OF_DTM_PERIOD / GUI::TimerC::lMS_PER_TICK);
    }
}

void StakeoutControllerC::NoteDtmHeightFound(bool found)
{
    // Equality means the state has changed. With outOfDtm false, a height found (true) differs and
    // nothing happens; a height missing (false) is equal, so the warnings start and outOfDtm
    // becomes true. Further misses then differ and leave the running timer undisturbed, until a
    // found height stops it.
    if (found == m_data->outOfDtm) {
        ShowOutOfDtmWarnings(!found);
        m_data->outOfDtm = !found;
    }
}

void StakeoutControllerC::OnStakeoutConfigChanged(unsigned short event, unsigned long /*param*/)
{
    const StakeoutModelC* model = GetModel();
    if (event != EV_BEEP_NEAR_POINT || model == nullptr || model->GetConfigModel() == nullptr) {
        return;
    }
    // Follows the setting while the controller runs; OnControllerActivated applies it at the
    // start.
    if (model->GetConfigModel()->GetBeepNearPt() == YES) {
        StartBeepTimer();
    } else {
        m_data->beepTimer.KillTimer();
    }
}

void StakeoutControllerC::OnBeep(unsigned short /*event*/, unsigned long /*param*/)
{
    if (IsNearPoint()) {
        RSC::Beep(0);
    }
}

bool StakeoutControllerC::IsNearPoint() const
{
    const StakeoutModelC* model = GetModel();
    if (model == nullptr || model->GetConfigModel() == nullptr) {
        return false;
    }
    const ValueC planar = model->GetDelta2D();
    // The sign does not matter and the limit itself counts as near: with a beep distance of 0.5, a
    // difference of -0.3 gives 0.3 and beeps. An invalid difference is not near.
    return planar.IsValid() && std::fabs(planar.GetValue()) <= model->GetConfigModel()->GetBeepDist();
}

void StakeoutControllerC::OnActiveControllerClosed(long id, long code)
{
    // Destroying the controller here also lifts the refusal in Close, which tests for it.
    if (id == DESTROYED_ON_CLOSE_ID) {
        (void)DestroyController(id); // made again when needed
    } else if (id == SURVEY_CONTROLLER_ID) {
        if (StakePageDialogC* page = GetStakeDlgPage(); page != nullptr && page->GetDmPointCtrl() != nullptr) {
            page->GetDmPointCtrl()->RefreshList(); // the survey may have added points
        }
    }
    if (id != CONFIG_CONTROLLER_ID && id != DIFF_CHECK_CONTROLLER_ID) {
        MapViewControllerC::OnActiveControllerClosed(id, code); // the settings and the check stay in their slots
    }
    // Closing after the difference check needs one of the two result codes and a true STORE_CLOSE
    // in the model. The code is passed on unchanged, so the opener can tell the two results apart.
    bool storeClose = false;
    StakeoutModelC* model = GetModel();
    if (id == DIFF_CHECK_CONTROLLER_ID && (code == 1001 || code == 1002) && model != nullptr &&
        model->GetValue(HandOver::STORE_CLOSE, storeClose) && storeClose) {
        (void)Close(code, false); // the opener takes over from here
    }
}

bool StakeoutControllerC::Close(long code, bool ask)
{
    // Refuses while this child is active. The second test lets the close through when the id is
    // still the active one but its controller is gone.
    if (GetActiveControllerID() == DESTROYED_ON_CLOSE_ID && GetController(DESTROYED_ON_CLOSE_ID) != nullptr) {
        return false;
    }
    return GUI::ControllerC::Close(code, ask);
}

void StakeoutControllerC::OnF5Pressed()
{
    // The survey controller is made at the first press and reused while its slot is filled.
    if (GetController(SURVEY_CONTROLLER_ID) == nullptr) {
        GUI::ControllerC* survey = ABL::ControllerFactoryContainerC::Instance()->CreateController(SURVEY_SCREEN);
        if (survey == nullptr) {
            return;
        }
        if (auto* surveyModel = dynamic_cast<ABL::SurveyModelC*>(survey->GetModel())) {
            surveyModel->SetSurveyModifier(surveyModel->GetSurveyModifier());
        }
        // A refused controller is not owned by the chain and is deleted here, before anything
        // tries to activate it.
        if (!AddController(SURVEY_CONTROLLER_ID, survey, false)) {
            delete survey;
            return;
        }
    }
    // Added above; the stake page's keys are not the survey screen's.
    (void)SetActiveController(SURVEY_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
}

void StakeoutControllerC::OnSHF2Pressed()
{
    auto* dialog = dynamic_cast<StakeoutDialogC*>(GetDialog(STAKEOUT_DIALOG_ID));
    if (dialog == nullptr || dialog->GetShownPage() == nullptr) {
        return;
    }
    // The same key has two meanings: the map page handles it itself, while other pages open the
    // settings.
    if (dialog->GetShownPage()->GetId() == PAGE_MAP) {
        OnMapSHF2Pressed();
    } else {
        // Absent without settings: nothing opens; the stake page's keys are not the settings'.
        (void)SetActiveController(CONFIG_CONTROLLER_ID, true, GUI::ParentKeysT::Hidden);
    }
}

void StakeoutControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only while the averaging screen runs
}

void StakeoutControllerC::SetFunctionKey(GUI::FncKeys key, FKDef definition)
{
    StakeoutModelC* model = GetModel();
    // An opener can hide keys through the model, except F6 and SHIFT F1, which are left out of the
    // lookup.
    if (key != GUI::FK_F6 && key != GUI::FK_SHF1 && model != nullptr) {
        char name[32];
        // The name carries the key's number counted from 1: a key value of 3 gives 4. Shifted keys
        // subtract 5 instead, so a value of 7 gives 2.
        if (key < GUI::FK_F6) {
            std::snprintf(name, sizeof(name), HandOver::HIDE_FK, static_cast<long>(key) + 1);
        } else {
            std::snprintf(name, sizeof(name), HandOver::HIDE_SHIFT_FK, static_cast<long>(key) - 5);
        }
        bool hide = false;
        if (model->GetValue(name, hide) && hide) {
            HideFunctionKey(key);
            return;
        }
    }
    bool set = false;
    // This changes the label alone; the key's action is not touched here.
    if (key == GUI::FK_F1 && model != nullptr && model->GetValue(HandOver::F1_CONTINUES, set) && set) {
        definition.usTok = TOK_F1_CONTINUE;
    }
    if (key == GUI::FK_F4 && model != nullptr && model->GetValue(HandOver::F4_POSITIONING, set) && set) {
        definition.ucFlag = 1;
        definition.usTok = TOK_F4_POSITION;
    }
    GUI::FunctionKeyEventI::SetFunctionKey(key, definition);
}

bool StakeoutControllerC::CheckDifferences() const
{
    const StakeoutModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // The planar limit does not apply when staking from a terrain model only, where no design
    // position is to be met, nor without a configuration.
    const auto positionCheck = [model] {
        const ConfigModelC* config = model->GetConfigModel();
        return config != nullptr && config->GetDtmUse() != DTM_ONLY && model->IsPosLimitExceeded(false);
    };
    const SDI::PositionC& design = model->GetStakePos();
    const unsigned short dimensions = design.GetNumOfDimensions();
    // The design's dimensions decide what can be compared: one is height only, two are position
    // only, and three are both, height first. With three, a height within its limit still leaves
    // the position to decide.
    switch (dimensions) {
    case 0:
        return false;
    case 1:
        return model->IsHeightLimitExceeded();
    case 2:
        return positionCheck();
    default:
        // A design without a height kind has no height to compare, so it goes straight to the
        // position check.
        if (design.GetCRS().GetHeightKind() != HEIGHT_NONE) {
            if (dimensions > 3) {
                return false;
            }
            if (model->IsHeightLimitExceeded()) {
                return true;
            }
        }
        return positionCheck();
    }
}

bool StakeoutControllerC::FindClosestStakePoint(const SDI::PositionC& position, bool skipStaked, bool byUniqueId,
                                                StringC& id)
{
    // The filter of the stake page's point list holds for the search as
    // well; the search keeps its own order.
    const StakePageDialogC* page = GetStakeDlgPage();
    const ABL::DataManagementPointCtrlC* list = page != nullptr ? page->GetDmPointCtrl() : nullptr;
    // Without a stake page, null goes in as the filter setting. The sort order is received because
    // the call delivers it, but it is not passed to the search.
    std::unique_ptr<ODM::DbTechnicalPointFilterListC> userFilters;
    std::unique_ptr<ODM::DbTechnicalPointSortCriterionC> listOrder;
    ABL::PointListIteratorC::CreateFilterList(userFilters, listOrder,
                                              list != nullptr ? &list->GetSettings().GetPointFilterSetting() : nullptr);
    // Declared ahead of the search, which gets its address, so it outlives the search.
    ABL::ListItertorAbortTesterC userStop;
    ClosestPointSearchC search(GetDataJob().GetDatabase(), userFilters.get(), &userStop);
    // When one job serves as both data and measurement job, the points stored by stake-out lie
    // among the design points. They are skipped, as the point just stored would otherwise be a
    // close match to the last staked position.
    if (GetDataJob().GetDatabase() == GetMeasJob().GetDatabase()) {
        search.SkipPointsCreatedBy(m_data->storingApplication);
    }
    const bool found = search.Find(position, skipStaked, byUniqueId, id);
    // Kept so that SelectNextPoint can tell a search the user stopped from one that found nothing
    // left to stake.
    m_data->searchAborted = search.WasAborted();
    return found;
}

void StakeoutControllerC::AttachToPositionSubject()
{
    StakeoutModelC* model = GetModel();
    // Without a survey model nothing is attached and OnMeasPosChanged gets no events, so this has
    // to be called once the survey model is there.
    if (model != nullptr && model->GetSurveyModel() != nullptr) {
        m_positionObserver.Attach(model->GetSurveyModel()->GetPositionSubject());
    }
}

bool StakeoutControllerC::RetrieveLastPoint(bool asLastStaked)
{
    SDI::PositionC position;
    StringC id;
    // Any answer other than a point leaves the model and the last recorded position as they were.
    if (JobPointLookupC::LastRecordedPoint(GetMeasJob().GetDatabase(), position, id) != JobPointLookupC::FoundT::POINT) {
        return false;
    }
    StakeoutModelC* model = GetModel();
    // Taken before the grid conversion: the last staked position stays as stored in the job, and
    // SelectNextPoint starts its search from it. The last recorded position below is the converted
    // one.
    if (asLastStaked && model != nullptr) {
        model->SetLastStakePos(position);
    }
    (void)m_data->grid.Convert(position); // outside the grid it stays as stored
    SetLastRecPtPos(position);
    if (model != nullptr) {
        model->SetLastRecPtId(id);
    }
    return true;
}

void StakeoutControllerC::OnMeasPosChanged(unsigned short event, unsigned long /*param*/)
{
    if (event != ABL::PointIdModelC::NC_ON_VALUE_CHANGED) {
        return;
    }
    if (!ShowsPositionsContinuously()) {
        return;
    }
    const long waited = (nowTick() - m_data->lastRefreshTick) * GUI::PresentationLoopC::MS_PER_TICK;
    // An occupied position skips the rate limit and is shown at once.
    if (waited < REFRESH_PERIOD && !HoldsOccupiedPosition()) {
        // Shown when the period is over, so that the last position before
        // a pause is shown too.
        if (!m_data->refreshTimer.IsRunning()) {
            // Rounded up, so the timer does not end before the period and a short rest does not
            // become 0 ticks. With, say, a 500 ms period, 120 ms waited and 50 ms ticks, (380 +
            // 49) / 50 gives 8 ticks, or 400 ms. The 0 as repeat makes it fire once.
            const long ticks = (REFRESH_PERIOD - waited + GUI::TimerC::lMS_PER_TICK - 1) / GUI::TimerC::lMS_PER_TICK;
            m_data->refreshTimer.SetTimer(ticks, 0);
        }
        return;
    }
    RefreshNow();
}

void StakeoutControllerC::OnRefreshTimer(unsigned short /*event*/, unsigned long /*param*/)
{
    // Asked again because the dialog may have been hidden, or the continuous update switched off,
    // since the timer was set.
    if (ShowsPositionsContinuously()) {
        RefreshNow();
    }
}

bool StakeoutControllerC::ShowsPositionsContinuously() const
{
    const GUI::BaseDialogC* dialog = GetDialog(STAKEOUT_DIALOG_ID);
    return dialog != nullptr && dialog->IsShown() && IsContinuousAngleUpdate();
}

void StakeoutControllerC::RefreshNow()
{
    // A pending postponed refresh is dropped, as this one already covers it. The period is counted
    // from before the calculation, so its duration is part of the wait.
    m_data->refreshTimer.KillTimer();
    m_data->lastRefreshTick = nowTick();
    CalcResults();
    RefreshResultControls();
}

void StakeoutControllerC::RefreshResultControls()
{
    // With continuous updates just the active page is refreshed, which saves work at each
    // position. Without them both pages are brought up to date, as no later position would refresh
    // a page when it is opened.
    if (IsDlgPageActive(PAGE_STAKE) || !IsContinuousAngleUpdate()) {
        if (StakePageDialogC* page = GetStakeDlgPage()) {
            page->RefreshControls();
        }
    }
    if (IsDlgPageActive(PAGE_MAP) || !IsContinuousAngleUpdate()) {
        RefreshTrackPos();
    }
}

StakePageDialogC* StakeoutControllerC::GetStakeDlgPage() const
{
    auto* dialog = dynamic_cast<GUI::TabbedDialogC*>(GetDialog(STAKEOUT_DIALOG_ID));
    if (dialog == nullptr) {
        return nullptr;
    }
    // GetDialogForId requires an index to fill; it is not used here. The result is null when the
    // dialog or the page is missing, so callers test it.
    int index = 0;
    return dynamic_cast<StakePageDialogC*>(dialog->GetDialogForId(PAGE_STAKE, index));
}

bool StakeoutControllerC::IsDlgPageActive(long id) const
{
    auto* dialog = dynamic_cast<GUI::TabbedDialogC*>(GetDialog(STAKEOUT_DIALOG_ID));
    int index = -1;
    // The order of the tests matters: GetDialogForId fills the index that the last comparison
    // uses.
    return dialog != nullptr && dialog->GetDialogForId(id, index) != nullptr && dialog->GetActivePage() == index;
}

bool StakeoutControllerC::SetDlgPageActive(long id)
{
    auto* dialog = dynamic_cast<GUI::TabbedDialogC*>(GetDialog(STAKEOUT_DIALOG_ID));
    int index = -1;
    if (dialog == nullptr || dialog->GetDialogForId(id, index) == nullptr) {
        return false;
    }
    // A page already shown counts as success and is not selected again.
    return dialog->GetActivePage() == index || dialog->SelectPage(index);
}

bool StakeoutControllerC::CreateDbApplSettings(const ODM::DbApplicationRefC& application)
{
    // Declared outside the try block so that the handler can still pass the error to the same
    // transaction.
    ABL::TransactionManagerC transaction;
    try {
        // The transaction is open before the accessor attaches to the application's settings, so
        // the attachment and both names belong to one commit.
        transaction.Begin(true, false);
        DbStakeOutApplSettingsAccessorC settings;
        settings.AttachApplSettings(application.Ptr());
        const ODM::DbDatabaseInfoC dtmJob = ABL::AppSystemInfoC::Instance()->GetDTMJobDbInfo();
        settings.SetDtmJobName(dtmJob.GetJobName());
        settings.SetDtmLayerName(ABL::AppSystemInfoC::Instance()->GetDTMLayerName().c_str());
        transaction.Checkpoint();
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        ReportDbError(error, "STO_Stakeout", __LINE__, MSG_DB_APPL_SETTINGS);
        transaction.HandleError(error, false);
        return false;
    }
}

void StakeoutControllerC::SetDtmModel()
{
    const GMP::RefCountPtrC<GMP::TerrainModelC> terrain = ReadDtmTerrainModel();
    if (StakeoutModelC* model = GetModel()) {
        // An empty pointer is passed on as well; ShowOutOfDtmWarnings then takes it as no terrain
        // model and stays silent.
        model->SetTerrainModel(terrain);
    }
}

bool StakeoutControllerC::SelectNextPoint()
{
    StakePageDialogC* page = GetStakeDlgPage();
    StakeoutModelC* model = GetModel();
    if (page == nullptr || model == nullptr) {
        return false;
    }
    bool selected = false;
    // Without a configuration, or with the closest point setting off, the next point comes from
    // the list's order.
    if (model->GetConfigModel() == nullptr || model->GetConfigModel()->GetClosestPt() != YES) {
        selected = page->IncrementPointId();
    } else {
        StringC id;
        // The search starts at the last staked position, leaves out staked points and returns a
        // unique id, which is why the list is asked to select by unique id too.
        if (FindClosestStakePoint(model->GetLastStakePos(), true, true, id)) {
            selected = page->SelectPointId(id, true);
        } else if (m_data->searchAborted) {
            // A search stopped by the user says nothing about what is left, so the list's next
            // point is taken instead.
            selected = page->IncrementPointId();
        } else {
            (void)page->RefreshPointList(); // every design point is staked: the list shows so
        }
    }
    (void)SelectDesignPointInMap(); // nothing chosen: the map shows no selection
    RefreshTrackPos();
    return selected;
}

bool StakeoutControllerC::SelectDesignPointInMap()
{
    StakePageDialogC* page = GetStakeDlgPage();
    ABL::SelectionC* selection = GetSelection();
    if (page == nullptr || selection == nullptr || page->GetDmPointCtrl() == nullptr) {
        return false;
    }
    // The old selection goes first, and the map is redrawn even when no point is added, so the
    // previous mark does not stay visible.
    selection->RemoveAll();
    const ODM::DbTechnicalPointRefC point = page->GetDmPointCtrl()->GetSelectedPoint();
    const bool added = !point.IsNull() && selection->Add(point);
    DrawSelected();
    return added;
}

void StakeoutControllerC::OnDesignPointPicked()
{
    StakePageDialogC* page = GetStakeDlgPage();
    ABL::SelectionC* selection = GetSelection();
    if (page == nullptr || page->GetDmPointCtrl() == nullptr || selection == nullptr) {
        return;
    }
    // The opposite way to SelectDesignPointInMap: the map's first selected point is chosen in the
    // list. The page's handler is called directly, and only when the list accepts the point, so a
    // refused pick leaves the design point unchanged.
    if (page->GetDmPointCtrl()->SelectedPointRef(selection->GetTechPointRef(0))) {
        page->OnPointIdChanged(StakePageDialogC::EV_POINT_CHOSEN, 0);
    }
}

} // namespace STO
