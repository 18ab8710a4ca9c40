#include "STO_StakedPointStore.h"

#include "STO_DbErrorReport.h"
#include "STO_DbStakeOutPointResultAccessor.h"
#include "STO_PointStatus.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_TransactionManager.h"

namespace STO {

bool StakedPointStoreC::Store(const UnitT& unit)
{
    if (unit.results == nullptr || unit.model == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    // The step a database error belongs to, for its message.
    DbMessageT step = MSG_DB_POINT_RESULTS;
    try {
        transaction.Begin(true, false);
        if (!unit.results->Store()) {
            return false; // refused and reported by the results; the transaction ends unwritten
        }
        // The point result keeps the block; the accessor only views it.
        DbStakeOutPointResultAccessorC record;
        record.AttachPointResult(unit.results->GetPointResultRef().operator->());
        PointResultRecordC::Write(record, *unit.model, unit.design, unit.dtmHeight);
        if (unit.moreRecords) {
            step = unit.moreRecordsMessage;
            unit.moreRecords(*unit.results->GetPointResultRef().operator->());
        }
        step = MSG_DB_POINT_RESULTS;
        if (!unit.designPoint.IsNull()) {
            step = MSG_DB_STAKED_MARK;
            unit.designPoint->ModifyStatus(PointStatus::STAKED, PointStatus::CLEARED_WHEN_STAKED);
            step = MSG_DB_POINT_RESULTS;
        }
        transaction.Commit();
        unit.results->AverageStoredPoint(); // the results joined the unit: they average once it is committed
        return true;
    } catch (const ODM::DbErrorC& error) {
        ReportDbError(error, __FILE__, __LINE__, step);
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace STO
