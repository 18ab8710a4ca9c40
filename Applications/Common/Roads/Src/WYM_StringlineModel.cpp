/*
 * Supplies the stringline set-out with its value tables and copies its values into database
 * records. The constructor registers the tables; the two store methods later read from them by
 * value id, such as SV_SL_NAME. Both refuse a null target before they open a transaction, then
 * attach a record accessor and fill it inside the lambda. The set-out type text depends on the
 * active configuration, not on the model's own values.
 */
#include "WYM_StringlineModel.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"

namespace WYM {

StringlineModelC::StringlineModelC()
{
    AddSetoutData(new SetoutCentrelineDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

bool StringlineModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbStringlinePointsAccessorC record;
        record.AttachPointResult(point.operator->());
        putValid(GetDouble(SV_SL_HDIFF), [&record](double v) { record.SetHeightDiffStringline(v); });
        putValid(GetDouble(SV_SL_OFFSET), [&record](double v) { record.SetOffsetStringline(v); });
        putValid(GetStr(SV_SL_NAME), [&record](const char16_t* t) { record.SetStringlineName(t); });
        StoreCommonPointResult(record);
        // The common fields are written first; the lambda's result is then that of the second-DTM
        // step, so a failure there is what StoreInTransaction gets to see.
        return Store2ndDtmPointResult(point);
    });
}

bool StringlineModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbStringlineHeaderAccessorC header;
        header.AttachApplSettings(GetDbApplication().operator->());
        putValid(GetStr(SV_SL_NAME), [&header](const char16_t* t) { header.SetStringlineName(t); });
        putValid(GetStr(SV_TASK_NAME), [&header](const char16_t* t) { header.SetStringlineTask(t); });
        StoreCommonApplSettings(header);
        return true;
    });
}

void StringlineModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    // Without an active wizard the text falls back to the stringline wording.
    const bool centreline = wizard != nullptr && wizard->IsCentrelineTask();
    if (configs->IsCheckSetoutActive()) {
        header.SetSetoutType(centreline ? "Check Centreline" : "Check Stringline");
    } else {
        header.SetSetoutType(centreline ? "Stake Centreline" : "Stake Stringline");
    }
}

} // namespace WYM
