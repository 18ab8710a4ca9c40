/*
 * Supports panels that pick or measure points: it builds point lists on the fitting job, reads the
 * chosen point's position and runs the survey screen in a controller slot of the owner. A
 * measurement takes three steps: OpenSurveyScreen puts a fresh controller into the slot,
 * MeasuredSurvey reads that controller's model from the same slot, and SelectMeasuredPoint
 * refreshes the list and chooses the point.
 */
#include "DET_PointLists.h"

#include "DET_Kinds.h"
#include "DET_Messages.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppBase.h"

#include <memory>

namespace DET {

namespace {

constexpr long POINT_FILTER = 7;
constexpr long SURVEY_CONTROLLER = 114;
// The screen ends after one stored point; no other survey mode.
constexpr unsigned long MODIFIER_SET = 2;
constexpr unsigned long MODIFIER_CLEAR = 4 | 8 | 16 | 32 | 64;

ABL::SurveyModelC* surveyModelOf(const GUI::ControllerC* survey)
{
    return survey != nullptr ? dynamic_cast<ABL::SurveyModelC*>(survey->GetModel()) : nullptr;
}

} // namespace

bool IsGnssInstrument() { return ABL::AppSystemInfoC::Instance()->GetInstrumentType() == INSTRUMENT_GNSS; }

ABL::DataManagementPointCtrlC* NewPointList(long id, unsigned short label, bool wgs84, unsigned short textAppId)
{
    ABL::DMSettingsC settings;
    settings.GetPointFilterSetting().SetPointFilter(POINT_FILTER);
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    ABL::JobHelperC job; // the system's job stays open after the helper
    // True when both sides agree: WGS84 points on a GNSS instrument and local points on another
    // one come from the measurement job, the two mixed cases from the data job.
    const long usage = wgs84 == IsGnssInstrument() ? ABL::JobHelperC::USAGE_MEAS_JOB : ABL::JobHelperC::USAGE_DATA_JOB;
    auto* list = new ABL::DataManagementPointCtrlC(job.Open(usage), &settings);
    list->SetId(id);
    list->SetTextTok(label, textAppId);
    list->SetCoordinateType(wgs84 ? 0 : 1);
    return list;
}

// No value when no point is selected. The position is copied out inside the transaction, so it
// stays valid afterwards. Database errors go on to the caller.
std::optional<SDI::PositionC> SelectedPosition(const ABL::DataManagementPointCtrlC& list)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbTechnicalPointRefC point = list.GetSelectedPoint();
    std::optional<SDI::PositionC> position;
    if (!point.IsNull()) {
        position = point->GetPosition();
    }
    transaction.Commit();
    return position;
}

bool OpenSurveyScreen(GUI::ControllerC& owner, long slot)
{
    std::unique_ptr<GUI::ControllerC> survey(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SURVEY_CONTROLLER));
    ABL::SurveyModelC* model = surveyModelOf(survey.get());
    if (model == nullptr) {
        return false;
    }
    // Sets bit 2, clears bits 4 to 64 and keeps the rest: 13 becomes 15, then 3.
    model->SetSurveyModifier((model->GetSurveyModifier() | MODIFIER_SET) & ~MODIFIER_CLEAR);
    (void)owner.DestroyController(slot); // the one of the last F5
    // Passed with get(), so that a controller the owner refuses is still deleted by the
    // unique_ptr.
    if (!owner.AddController(slot, survey.get(), false)) {
        return false;
    }
    survey.release(); // the slot owns it now
    // Shown over the panel: no key of the panel runs under the survey screen.
    return owner.SetActiveController(slot, true, GUI::ParentKeysT::Hidden);
}

// Null after the back key and when the survey has no point id, so a result means that a point is
// there.
ABL::SurveyModelC* MeasuredSurvey(const GUI::ControllerC& owner, long slot, long kind)
{
    if (kind == GUI::EC_KEY_BACK) {
        return nullptr;
    }
    ABL::SurveyModelC* model = surveyModelOf(owner.GetController(slot));
    return model != nullptr && !model->GetPointId().IsEmpty() ? model : nullptr;
}

void SelectMeasuredPoint(ABL::DataManagementPointCtrlC& list, const ODM::DbTechnicalPointRefC& point)
{
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        // Refreshed first, so that a point stored since the list was filled can be found.
        list.RefreshList();
        (void)list.SelectedPointRef(point); // a point not listed: as it was
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
    }
}

} // namespace DET
