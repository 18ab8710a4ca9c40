/*
 * Compares measured positions with a terrain model and stores the outcome with the point and in
 * the job's header. SetFixedModelData() puts the task and DTM names into the set-out model; after
 * that each new valid position starts a calculation, and observers are notified once it has ended.
 * CalcSetoutValues() does the arithmetic and leaves its results in the model, where
 * StorePointResult() later picks them up. The model also carries the flag that limits the off-DTM
 * message to one per excursion.
 */
#include "WYM_DtmCheck.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_AppSystemInfo.h"

namespace WYM {

DtmModelC::DtmModelC()
{
    AddSetoutData(new SetoutDtmDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

bool DtmModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbDTMPointsAccessorC record;
        record.AttachPointResult(point.operator->());
        // Read once for both the number and its text, so that the two agree: 101.20 measured
        // against a design height of 101.00 gives 0.20 and "Cut".
        const DoubleC difference = GetDouble(SV_DTM_HDIFF);
        putValid(GetDouble(SV_DTM_HEIGHT), [&record](double v) { record.SetDTMHeight(v); });
        putValid(difference, [&record](double v) { record.SetDTMHeightDiff(v); });
        putValid(GetStr(SV_DTM_NAME), [&record](const char16_t* t) { record.SetDTMName(t); });
        putValid(GetDouble(SV_DTM_FLOW_DIR), [&record](double v) { record.SetFlowDirection(v); });
        putValid(GetGrade(SV_DTM_FLOW_RATIO), [&record](double v) { record.SetFlowRatio(v); });
        putValid(difference, [&record](double v) { record.SetCutFill(IsCut(v) ? "Cut" : "Fill"); });
        return Store2ndDtmPointResult(point);
    });
}

bool DtmModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbDTMHeaderAccessorC header;
        header.AttachApplSettings(GetDbApplication().operator->());
        const char16_t* dtmJob = ABL::AppSystemInfoC::Instance()->GetDTMJobDbInfo().GetJobName();
        // A null job name is written as an empty text, whereas the task name below goes through
        // putValid.
        header.SetDTMJobName(dtmJob != nullptr ? dtmJob : u"");
        putValid(GetStr(SV_DTM_TASK), [&header](const char16_t* t) { header.SetDTMTask(t); });
        StoreCommonApplSettings(header);
        return true;
    });
}

void DtmModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const { header.SetSetoutType("Check DTM"); }

CheckDTMSetoutMethodC::CheckDTMSetoutMethodC() : SetoutMethodI(NewInfoPageConfig(ST_CHECK_DTM), NewExtraMenuConfig(ST_CHECK_DTM))
{
    (void)SetModel(new DtmModelC());
}

// Without a model or wizard it returns false and changes nothing. The notification follows both
// names, so observers see them together.
bool CheckDTMSetoutMethodC::SetFixedModelData()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    if (model == nullptr || wizard == nullptr) {
        return false;
    }
    model->SetStr(SV_DTM_TASK, StrC(wizard->GetTaskName(), true));
    const DtmT* dtm = wizard->GetSelectedDTM();
    // Written even without a selected DTM, so the name of an earlier selection does not remain.
    model->SetStr(SV_DTM_NAME, dtm != nullptr ? StrC(dtm->name, true) : StrC());
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

void CheckDTMSetoutMethodC::OnRoadModelChanged(unsigned short event, unsigned long)
{
    if (event != EV_NEW_POSITION) {
        return;
    }
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (model == nullptr || road == nullptr || !model->GetPt3D(SV_MEAS_POS).IsValid()) {
        return;
    }
    // With the position observer detached, a position arriving during the calculation cannot start
    // another one through the road model. It must be attached again on every path, so do not add a
    // return in between.
    road->DetachPositionObserver();
    (void)CalculateLevel(nullptr);
    road->AttachPositionObserver();
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
}

void CheckDTMSetoutMethodC::CalcSetoutValues()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    if (model == nullptr || wizard == nullptr) {
        return;
    }
    auto* dtmModel = dynamic_cast<DtmModelC*>(model);
    // The triangle of the last hit is handed to the search and replaced only after a new hit; a
    // miss leaves the model's triangle as it was.
    GMP::TriangleC triangle = model->GetTriangle(SV_DTM_TRIANGLE);
    DoubleC height, flowDirection;
    GradeC flowRatio;
    const bool found = CalcHeightOnDtm(model->GetPt3D(SV_MEAS_POS), triangle, height, flowDirection, flowRatio,
                                       wizard->GetSelectedDTMIndex());
    if (dtmModel == nullptr) {
        return;
    }
    if (!found) {
        if (!dtmModel->IsOutsideReported()) {
            for (long id : {SV_DTM_HDIFF, SV_DTM_FLOW_DIR, SV_DTM_FLOW_RATIO, SV_DTM_HEIGHT}) {
                model->InitValue(id);
            }
            model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
            // Set before the message appears, so a further miss handled while it is open would not
            // raise a second one.
            dtmModel->SetOutsideReported(true);
            (void)ShowMessage(6606, 424, 2);
        }
        return;
    }
    dtmModel->SetOutsideReported(false);
    model->SetTriangle(SV_DTM_TRIANGLE, triangle);
    const DoubleC dtmHeight = height + wizard->GetShiftVertDTM();
    model->SetDouble(SV_DTM_HEIGHT, dtmHeight);
    // The comparison is purely vertical: the design point takes the measured east and north.
    model->SetDouble(SV_CUR_DESIGN_E, model->GetDouble(SV_MEAS_E));
    model->SetDouble(SV_CUR_DESIGN_N, model->GetDouble(SV_MEAS_N));
    const DoubleC designHeight = dtmHeight + model->GetDouble(SV_STAKE_HDIFF);
    model->SetDouble(SV_CUR_DESIGN_H, designHeight);
    const DoubleC measured = model->GetDouble(SV_MEAS_H);
    // Example: a DTM height of 100.00 with shift 0.50 gives 100.50, and a stake difference of 0.20
    // makes the design height 100.70. Measured 101.00 then yields 0.30. With an entered height of
    // 100.90 it yields 0.10, and neither the shift nor the stake difference plays a part.
    model->SetDouble(SV_DTM_HDIFF, model->GetDesignHeightType() == SetoutModelC::DH_Entered
                                       ? measured - model->GetDouble(SV_DESIGN_H_ENTERED)
                                       : measured - designHeight);
    model->SetDouble(SV_DTM_FLOW_DIR, flowDirection);
    model->SetGrade(SV_DTM_FLOW_RATIO, flowRatio);
}

} // namespace WYM
