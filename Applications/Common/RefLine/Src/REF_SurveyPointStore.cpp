/*
 * Writes a measured point and its values relative to the reference in one transaction. The results
 * store the point first, because the record is attached to the point result they hold; the offsets
 * and distances are then copied from the survey model and committed together with it.
 */
#include "REF_SurveyPointStore.h"

#include "REF_StakeoutResultRecord.h"
#include "REF_SurveyModel.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_TransactionManager.h"

namespace REF {

namespace {

constexpr auto MSG_DB_SURVEY_RESULT = static_cast<STO::DbMessageT>(10010020);

} // namespace

bool SurveyPointStoreC::Store(ABL::MeasResultsC& results, const SurveyModelC& model)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!results.Store()) {
            return false; // refused and reported by the results; the transaction ends unwritten
        }
        DbSurveyResultAccessorC record;
        record.AttachPointResult(results.GetPointResultRef().operator->());
        record.SetStakedOffset(model.GetOffset());
        // The start distance is the station, not the model's plan distance to the start: on a
        // straight line, a point at station 30 with offset 4 gives 30, not 30.27.
        record.SetStakedDistStart(model.GetStation());
        record.SetStakedDistEnd(model.GetRemaining());
        record.SetStakedHtOffset(model.GetHeightDifference());
        transaction.Checkpoint();
        transaction.Commit();
        results.AverageStoredPoint(); // the results joined the unit: they average once it is committed
        return true;
    } catch (const ODM::DbErrorC& error) {
        STO::ReportDbError(error, __FILE__, __LINE__, MSG_DB_SURVEY_RESULT);
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace REF
