/*
 * Collects point ids from the measurement job for a caller that fills input lines, answering
 * either exactly the requested number of ids or none at all.
 */
#include "COG_JobPoints.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

namespace COG {

namespace {

constexpr const char* JP_LOG_SOURCE = "COG_JobPoints";
constexpr unsigned long JP_LOG_LEVEL = 100;

} // namespace

std::vector<StringC> ProposedPointIds(std::size_t count)
{
    std::vector<StringC> ids;
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr || count == 0) {
        return ids;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ABL::DMPointFilterSettingC filter;
        filter.SetNoNonePoints(true);
        filter.SetSortOrder(4);
        ABL::PointListIteratorC points(database, &filter, false);
        // The iterator is read before its first step, so a null reference here means an empty
        // list. The size test stands before Advance, so no step is taken once enough ids are held.
        do {
            const ODM::DbTechnicalPointRefC point = points.GetCurrentPointRef();
            if (point.IsNull()) {
                break;
            }
            ids.emplace_back(point->GetAbstractPoint()->GetPointId());
        } while (ids.size() < count && points.Advance());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(JP_LOG_SOURCE, __LINE__, JP_LOG_LEVEL, "DB error: %s\n", error.what());
        // Drops a partly read list, so that the padding below does not fill it up and pass it off
        // as a good answer.
        ids.clear();
    }
    if (!ids.empty()) {
        // With count 3 and the ids A and B read, the result is A, B, B.
        ids.resize(count, ids.back()); // a short list repeats its last point
    }
    return ids;
}

} // namespace COG
