#include "WYM_StringlineModel.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_TransactionManager.h"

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
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        DbStringlinePointsAccessorC record;
        record.AttachPointResult(point.operator->());
        const DoubleC heightDiff = GetDouble(SV_SL_HDIFF);
        if (heightDiff.IsValid()) {
            record.SetHeightDiffStringline(heightDiff.GetDbl());
        }
        const DoubleC offset = GetDouble(SV_SL_OFFSET);
        if (offset.IsValid()) {
            record.SetOffsetStringline(offset.GetDbl());
        }
        const StrC name = GetStr(SV_SL_NAME);
        if (name.IsValid()) {
            record.SetStringlineName(name.c_str());
        }
        if (!StoreCommonPointResult(record) || !Store2ndDtmPointResult(point)) {
            return false;
        }
        if (!transaction.IsJoined()) {
            transaction.Checkpoint();
            transaction.Commit();
        }
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

bool StringlineModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        DbStringlineHeaderAccessorC header;
        header.AttachApplSettings(GetDbApplication().operator->());
        const StrC name = GetStr(SV_SL_NAME);
        if (name.IsValid()) {
            header.SetStringlineName(name.c_str());
        }
        const StrC task = GetStr(SV_TASK_NAME);
        if (task.IsValid()) {
            header.SetStringlineTask(task.c_str());
        }
        (void)StoreCommonApplSettings(header);
        if (!transaction.IsJoined()) {
            transaction.Checkpoint();
            transaction.Commit();
        }
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

void StringlineModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const bool centreline = wizard != nullptr && wizard->IsCentrelineTask();
    if (configs->IsCheckSetoutActive()) {
        header.SetSetoutType(centreline ? "Check Centreline" : "Check Stringline");
    } else {
        header.SetSetoutType(centreline ? "Stake Centreline" : "Stake Stringline");
    }
}

} // namespace WYM
