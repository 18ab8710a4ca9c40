/*
 * Looks up single points in a job database and hands back their position, and for the last
 * recorded point also its id. Both public lookups reject unusable input first, then pass two
 * lambdas to firstPoint: one selects the point, the other copies what is needed from it.
 * firstPoint holds the transaction and the error handling for both, and turns the outcome into
 * found, not there or failed.
 */
#include "STO_JobPointLookup.h"

#include "STO_DbErrorReport.h"

#include "GBL_LastRecordedPoint.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "appframe/ABL_TransactionManager.h"

#include <functional>

namespace STO {

namespace {

// The point that `select` gives, in the task's transaction or a read-only
// one of its own; `take` reads it there. A database error is reported
// under `message`.
JobPointLookupC::FoundT firstPoint(const std::function<ODM::DbTechnicalPointRefC()>& select,
                                   const std::function<void(const ODM::DbTechnicalPointRefC&)>& take,
                                   DbMessageT message)
{
    // Declared outside the try block so that the catch block can still hand it the error.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = select();
        const bool found = !point.IsNull();
        if (found) {
            // Has to run before Commit, as the point is read inside the transaction. If reading or
            // Commit throws, the outputs may already be written although DB_ERROR is returned, so
            // callers should use them only on POINT.
            take(point);
        }
        transaction.Commit();
        return found ? JobPointLookupC::FoundT::POINT : JobPointLookupC::FoundT::NONE;
    } catch (const ODM::DbErrorC& error) {
        ReportDbError(error, __FILE__, __LINE__, message);
        transaction.HandleError(error, false);
        return JobPointLookupC::FoundT::DB_ERROR;
    }
}

} // namespace

JobPointLookupC::FoundT JobPointLookupC::LastRecordedPoint(ODM::DbDatabaseC* job, SDI::PositionC& position,
                                                           StringC& id)
{
    // Has to come before firstPoint, because select dereferences job.
    if (job == nullptr) {
        return FoundT::NONE;
    }
    const auto select = [job] { return GBL::LastRecordedPoint(*job); };
    const auto take = [&](const ODM::DbTechnicalPointRefC& point) {
        position = point->GetPosition();
        id = StringC(point->GetAbstractPoint()->GetPointId());
    };
    return firstPoint(select, take, MSG_DB_LAST_POINT);
}

JobPointLookupC::FoundT JobPointLookupC::PointById(ODM::DbDatabaseC* job, const StringC& id, SDI::PositionC& position)
{
    if (job == nullptr || id.IsEmpty()) {
        return FoundT::NONE;
    }
    // The filter list gets a pointer to the local ofId, so the selection runs in the same scope,
    // while filter, list and sort order still exist.
    const auto select = [&] {
        ODM::DbTechPointIdFilterC ofId(id.c_str(), false);
        ODM::DbTechnicalPointFilterListC filters(false);
        filters.AppendFilter(&ofId);
        ODM::DbTechnicalPointSortCriterionC order(ODM::SO_Ascending, ODM::DbTechnicalPointC::SC_PointId);
        return ODM::DbTechnicalPointExtentC(job, false).SelectElement(&filters, &order, nullptr);
    };
    const auto take = [&](const ODM::DbTechnicalPointRefC& point) { position = point->GetPosition(); };
    return firstPoint(select, take, MSG_DB_KNOWN_POINT);
}

} // namespace STO
