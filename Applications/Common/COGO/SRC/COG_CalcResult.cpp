/*
 * Carries a calculated point from the result screen into the job and on to follow-up work. Store
 * saves the point, its result and the run's data in one transaction, and sets a flag that lets the
 * next close pass without the usual question. Averaging with earlier points of the same id relies
 * on the stored point and may open a panel as a child screen. Stake-out, in contrast, takes the
 * point as shown and needs no store. Both children report back through OnActiveControllerClosed,
 * which destroys them and decides whether this screen closes too.
 */
#include "COG_CalcResult.h"

#include "COG_CogoApplication.h"
#include "COG_ConfigModel.h"
#include "COG_MapView.h"
#include "COG_Texts.h"

#include "GBL_Measurement.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DataExchange.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

#include <numbers>

namespace COG {

namespace {

constexpr const char* CRES_ROLE = "PointCalculated";
constexpr const char* CRES_LOG_SOURCE = "COG_CalcResult";
constexpr unsigned long CRES_LOG_LEVEL = 100;
constexpr unsigned short CRES_TOK_STAKEOUT = 6695;
constexpr unsigned short CRES_TOK_MAP_TAB = 99;

} // namespace

CalcResultControllerC::CalcResultControllerC()
{
    SetFunctionKey(GUI::FK_F5, FKDef(TXT::APP, CRES_TOK_STAKEOUT, FKDef::FLAG_ENABLED, this));
}

// Takes over the map whatever the outcome: on failure it is deleted here, and the caller must not
// touch the pointer again. The model is set before the page is added, so a map that refuses the
// model never becomes a page.
bool CalcResultControllerC::AddMapPage(COGOMapViewControllerC* map)
{
    if (!map->SetModel(GetModel()) || !AddPage(map, CRES_TOK_MAP_TAB, TXT::APP)) {
        delete map;
        return false;
    }
    m_map = map;
    return true;
}

void CalcResultControllerC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    ABL::DMPointNewControllerC::OnTabChange(newIndex, oldIndex);
    // The map is redrawn when its tab comes to the front, so it shows the model as it is then. A
    // screen without a map page has m_map null.
    if (m_map != nullptr && GetModel() != nullptr && GetPage(newIndex) == m_map) {
        m_map->OnMapActivated();
    }
}

// Hands the shown point to the stake-out child screen. All checks come before the child is
// activated, and a failed one leaves this screen as it is: invalid input, an empty id, no
// measurement job, no stake-out controller or a model that takes no keys.
void CalcResultControllerC::OnF5Pressed()
{
    GUI::BaseCtrlC* failed = nullptr;
    if (GetPointPage()->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        return;
    }
    const StringC id = GetPointPage()->GetPointId();
    if (id.IsEmpty()) {
        return;
    }
    // The point as shown: before a store the screen has no stored point.
    const SDI::PositionC position = GetPointPage()->GetPosition();
    // Stake-out works in the measurement job: without it there is nothing to start.
    ABL::JobHelperC job;
    if (job.Open(ABL::JobHelperC::USAGE_MEAS_JOB) == nullptr) {
        // The message names the job that was chosen but could not be opened; without a name it
        // gets an empty text.
        const ODM::DbDatabaseInfoC chosen = ABL::AppSystemInfoC::Instance()->GetMeasJobDbInfo();
        const char16_t* chosenName = chosen.GetJobName();
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::JobManagementControllerC::MSG_JOB_NOT_OPENED, 0,
                                            StringC(chosenName != nullptr ? chosenName : u"")));
        return; // a notice: nothing changes
    }
    // The child is made when its slot is empty; a child still in the slot is used again and gets
    // fresh values below.
    if (GetController(STAKEOUT_ID) == nullptr) {
        // The pointer owns the new controller until AddController has accepted it, so a refusal
        // deletes it on return. Without the release after that, it would be deleted twice.
        std::unique_ptr<GUI::ControllerC> made(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(STAKEOUT_CONTROLLER));
        if (made == nullptr || !AddController(STAKEOUT_ID, made.get(), false)) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_STAKEOUT, TXT::APP)); // a notice: nothing changes
            return;
        }
        made.release(); // the child slot owns it now
    }
    // The stake-out screen gets its settings by key name, so names and value types have to match
    // what it reads. They are all set before it is activated.
    auto* keys = dynamic_cast<ABL::DataExchangeC*>(GetController(STAKEOUT_ID)->GetModel());
    if (keys == nullptr) {
        return;
    }
    const ODM::DbDatabaseInfoC info = job.GetDatabaseInfo();
    const char16_t* jobName = info.GetJobName();
    keys->SetString("DataJob", StringC(jobName != nullptr ? jobName : u""));
    keys->SetValue("DataDevice", static_cast<long>(job.GetDatabaseDevice()));
    keys->SetValue("ManStake", true);
    keys->SetValue("ManStore", false);
    keys->SetValue("StoreClose", true);
    keys->SetString("ManPtID", id);
    keys->SetValue("StkPos", true);
    // The first ordinate is north and the second east. Coordinates of 500, 100, 20 give StkPosN
    // 500, StkPosE 100 and StkPosH 20; mixing them up would stake out a mirrored place.
    keys->SetValue("StkPosE", position.GetCoords().GetOrd2());
    keys->SetValue("StkPosN", position.GetCoords().GetOrd1());
    keys->SetValue("StkPosH", position.GetCoords().GetOrd3());
    // The kinds of system, datum and height go along, since the three numbers mean nothing without
    // them.
    keys->SetValue("StkPosSysK", static_cast<long>(position.GetCRS().GetSystemKind()));
    keys->SetValue("StkPosDatK", static_cast<long>(position.GetCRS().GetDatumKind()));
    keys->SetValue("StkPosHtK", static_cast<long>(position.GetCRS().GetHeightKind()));
    // When this does not apply the key is left unset, which is not the same as setting it to true.
    if (HandsMapPtSel()) {
        keys->SetValue("MapPtSel", false);
    }
    keys->SetValue("HideFK5", true);
    const bool receiver =
        ABL::AppSystemInfoC::Instance()->GetInstrumentType() != ABL::AppSystemInfoC::INSTRUMENT_OTHER;
    // Exactly one of the two keys is hidden, depending on the instrument type.
    keys->SetValue(receiver ? "HideFK2" : "HideSHFK3", true);
    keys->SetValue("DtmUse", 0L);
    // A screen of its own: neither this screen's keys nor those above it
    // (the calculation's and the application's settings key) are offered
    // while it runs.
    (void)SetActiveController(STAKEOUT_ID, true, GUI::ParentKeysT::Hidden); // present just above
}

// Names the quarter of a direction counted clockwise from north in radians. The angle is first
// brought into one full circle: -π/4 becomes 7π/4 and gives NW. A limit belongs to the next
// quarter, so exactly π/2 gives SE.
StringC CalcResultControllerC::DetermineQuadrant(double direction)
{
    double d = direction;
    (void)MAT::AdjustAngle(d, 0.0, 2 * std::numbers::pi);
    const double quarter = std::numbers::pi / 2;
    if (d < quarter) {
        return StringC(u"NE");
    }
    if (d < 2 * quarter) {
        return StringC(u"SE");
    }
    return StringC(d < 3 * quarter ? u"SW" : u"NW");
}

// Runs inside the transaction of Store, after the point itself was stored. Returning false makes
// Store skip the commit, so the changes made up to then do not stay.
bool CalcResultControllerC::StoreResults()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    const ODM::DbTechnicalPointRefC point = model->GetTechnicalPointRef();
    if (point.IsNull()) {
        return false;
    }
    const ODM::DbApplicationRefC run = RunRecord();
    ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(model->GetDatabase());
    // This is a copy: what ComputeCQ changes in it reaches the point through SetPosition.
    SDI::PositionC position = point->GetPosition();
    CogoApplicationC::ComputeCQ(Settings(), position);
    point->SetPosition(position);
    point->SetCreatorApplication(run);
    // The result record links the point to the run and names the part the point plays in it.
    result->SetTechnicalPoint(point);
    result->SetRoleName(CRES_ROLE);
    result->SetApplication(run);
    if (!WriteResults(*result)) {
        return false;
    }
    run->SetModificationTime(GUI::EditTimeCtrlC::GetActualTime());
    return true;
}

bool CalcResultControllerC::Store()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    // Tested before the transaction starts, because StoreResults ties the point and its result to
    // this run.
    if (RunRecord().IsNull()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_RUN_RECORD, TXT::APP)); // a notice: nothing stored
        return false;
    }
    // The point and what belongs to it in one transaction: the point
    // screen's store joins it.
    bool stored = false;
    {
        // The inner block ends the transaction before the message is shown, so it is not held open
        // while the user reads.
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            // The order matters: the base class stores the point that StoreResults then fetches
            // from the model. If either fails, or a database error is thrown, the commit is not
            // reached.
            if (ABL::DMPointNewControllerC::Store() && StoreResults()) {
                transaction.Commit();
                stored = true;
            }
        } catch (const ODM::DbErrorC& error) {
            UTL::LogManagementC::Log(CRES_LOG_SOURCE, __LINE__, CRES_LOG_LEVEL, "DB error: %s\n", error.what());
        }
    }
    if (!stored) {
        // Nothing of it reached the job: the next store starts afresh.
        model->SetTechnicalPointRef(ODM::DbTechnicalPointRefC());
        model->SetAbstractPoint(ODM::DbAbstractPointRefC());
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_STORED, TXT::APP)); // a notice: the screen stays
        return false;
    }
    // Reached after the commit alone, so OnStored can count on the point being in the job.
    OnStored();
    m_justStored = true;
    return true;
}

// Returns true when the averaging page was opened, false when there is nothing to show or the id
// could not be read. It needs the technical point that a successful store leaves in the model.
bool CalcResultControllerC::HandlePointAveraging()
{
    ABL::DMPointNewModelC* model = GetPointNewModel();
    const ODM::DbTechnicalPointRefC point = model->GetTechnicalPointRef();
    ODM::DbDatabaseC* database = model->GetDatabase();
    if (point.IsNull() || database == nullptr || !MayAverage(point)) {
        return false;
    }
    StringC id;
    {
        // The id belongs to the abstract point, which is read from the database; it is copied so
        // that it can be used after the commit.
        ABL::TransactionManagerC reading;
        try {
            reading.Begin(false, true);
            id = StringC(point->GetAbstractPoint()->GetPointId());
            reading.Commit();
        } catch (const ODM::DbErrorC& error) {
            reading.HandleError(error, true);
            return false;
        }
    }
    // Kept as a member because the averaging panel works on it after this method has returned.
    m_averageHelper = std::make_unique<ABL::AverageHelperC>();
    m_averageHelper->SetPointId(id);
    m_averageHelper->SetDatabase(database);
    if (!m_averageHelper->EnoughPointsForAveraging()) {
        return false; // no earlier point of the id: nothing to say
    }
    // The new point serves both as the example and as the reference for the average.
    m_averageHelper->SetExampleRefTP(point);
    m_averageHelper->SetRefTP(point);
    bool outOfLimit = false;
    (void)m_averageHelper->CalculateAverage(outOfLimit); // nothing averaged: no points, nothing beyond the limits
    const GBL::MeasurementC::AveragingReportT report =
        GBL::MeasurementC::TellAveraging(*m_averageHelper, m_averageHelper->GetAverageMode(), outOfLimit);
    // Remembers whether the user was given a message about averaging; 0 means there was none.
    m_toldAveraging = report.message != 0;
    if (report.withCount) {
        const GUI::ModalDelayC hold(1, false); // the number stays readable before the screen goes on
    }
    return report.page && ShowPointAveragingPanel();
}

// Needs the helper that HandlePointAveraging sets up and dereferences it without a test.
bool CalcResultControllerC::ShowPointAveragingPanel()
{
    return GBL::MeasurementC::ShowAveragingPage(*this, AVERAGING_PANEL_ID,
                                                ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false),
                                                *m_averageHelper);
}

// The first close after a store skips the base class and its question, as the point is already in
// the job. The flag is used up by that: a second close goes to the base class again. While the
// averaging panel exists the base class decides and the flag stays set.
bool CalcResultControllerC::ConfirmClose(bool ask)
{
    if (!m_justStored || GetController(AVERAGING_PANEL_ID) != nullptr) {
        return ABL::DMPointNewControllerC::ConfirmClose(ask);
    }
    m_justStored = false;
    return !KeepOpenAfterStore();
}

void CalcResultControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == STAKEOUT_ID) {
        StringC pointId;
        // The id is read before the child is destroyed, since its model goes with it. With a model
        // of another type OnStakeoutClosed gets an empty id.
        if (const auto* survey = dynamic_cast<const ABL::SurveyModelC*>(GetController(id)->GetModel())) {
            pointId = survey->GetPointId();
        }
        OnStakeoutClosed(pointId);
        (void)DestroyController(id); // the stake-out that closed: present
        // Quitting the stake-out quits this screen as well; after any other code the user is back
        // on the result.
        if (code == GUI::EC_KEY_QUIT) {
            (void)Close(GUI::EC_KEY_QUIT, false);
        }
        return;
    }
    if (id != AVERAGING_PANEL_ID) {
        ABL::DMPointNewControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)DestroyController(id); // the panel that closed: present
    // The panel is destroyed before this, and ConfirmClose, which looks for it, no longer finds
    // it.
    if (!KeepOpenAfterAveraging()) {
        (void)Close(GUI::EC_KEY_CONT, false); // the store is done
    }
}

} // namespace COG
