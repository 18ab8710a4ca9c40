/*
 * Finds the measurements stored under a point id and keeps their average point in the job.
 * Counting and listing share one set of filters, so both see the same measurements, while
 * CalculateAverage works from a point reference and leaves the selection to the average manager.
 * Its results stay in the members until the next call, so the getters for mode, count and average
 * point are meaningful only after it has run.
 */
#include "appframe/ABL_AverageHelper.h"

#include "Api/ODM_DbAverageManager.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbSimpleAveragePointList.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "CVT_ActiveCoordSys.h"
#include "appframe/ABL_TransactionManager.h"

namespace ABL {

namespace {

// The coordinate class of a measurement in the technical point class
// filter's bits (35).
constexpr unsigned long c_measuredClassMask = 32;

// The averaging modes that keep an average point.
constexpr long c_modeAverage = 0;
constexpr long c_modeDifference = 1;

} // namespace

AverageHelperC::AverageHelperC(ODM::DbDatabaseC* database, const StringC& pointId,
                               const ODM::DbTechnicalPointRefC& exampleTP, const ODM::DbTechnicalPointRefC& newTP)
    : m_database(database), m_pointId(pointId), m_example(exampleTP), m_point(newTP)
{
}

// The filters are locals whose addresses go into the list, so the query has to run inside the
// callback while they still exist; the list must not be kept beyond it. The return type follows
// the callback: a count for one caller, nothing for the other.
template <class UseT>
auto AverageHelperC::withMeasurementFilters(UseT use) const
{
    ODM::DbTechPointIdFilterC ofId(m_pointId.c_str(), false);
    ODM::DbTechPointCoordinateClassFilterC measured(c_measuredClassMask);
    ODM::DbTechPointStatusFilterC notDeleted(0, ODM::TechnicalPointC::c_deleted);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofId);
    filters.AppendFilter(&measured);
    filters.AppendFilter(&notDeleted);
    return use(filters);
}

bool AverageHelperC::EnoughPointsForAveraging() const
{
    if (m_database == nullptr || m_pointId.IsEmpty()) {
        return false;
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    const unsigned long count = withMeasurementFilters([this](ODM::DbTechnicalPointFilterListC& filters) {
        return ODM::DbTechnicalPointExtentC(m_database, true).Count(&filters, nullptr, nullptr);
    });
    transaction.Commit();
    // One measurement has nothing to be averaged with: a count of 1 answers false, 2 answers true.
    return count >= 2;
}

std::vector<ODM::DbTechnicalPointRefC> AverageHelperC::GetMeasurements() const
{
    std::vector<ODM::DbTechnicalPointRefC> found;
    if (m_database == nullptr || m_pointId.IsEmpty()) {
        return found;
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    withMeasurementFilters([&](ODM::DbTechnicalPointFilterListC& filters) {
        ODM::DbTechnicalPointIteratorC iterator;
        ODM::DbTechnicalPointExtentC(m_database, true).Select(&filters, nullptr, iterator, nullptr);
        // The references are collected while the transaction is open; the iterator is gone before
        // the commit.
        for (ODM::DbTechnicalPointRefC point; iterator.Next(point);) {
            found.push_back(point);
        }
    });
    transaction.Commit();
    return found;
}

bool AverageHelperC::CalculateAverage(bool& outOfLimit)
{
    // Results are cleared before the first possible exit, so a failed call cannot leave the
    // previous average or count behind. The mode is not cleared: it keeps its last value until the
    // job is read again.
    outOfLimit = false;
    m_numPoints = 0;
    m_average = ODM::DbTechnicalPointRefC();
    // The point set with SetRefTP wins; the example point only stands in when that one is null.
    const ODM::DbTechnicalPointRefC point = m_point.IsNull() ? m_example : m_point;
    if (m_database == nullptr || point.IsNull()) {
        return false;
    }
    TransactionManagerC transaction;
    try {
        CVT::ActiveCoordSysC converter;
        ODM::DbSimpleAveragePointListC list;
        const ODM::DbTechnicalPointC prototype;
        ODM::DbAverageManagerC manager;
        manager.SetDatabase(m_database);
        manager.SetConverter(&converter);
        manager.SetAveragePointList(&list);
        manager.SetAveragePointPrototype(&prototype);

        // This transaction covers just the reading of the job's settings and is committed before
        // the mode is judged, so the early return below leaves none open.
        transaction.Begin(false, true);
        const ODM::DbJobRefC job = m_database->GetJobObject();
        m_mode = static_cast<long>(job->GetAveragingMode());
        manager.SetAvgLimitHorDist(job->GetAvgLimitPos());
        manager.SetAvgLimitVertDist(job->GetAvgLimitHgt());
        transaction.Commit();
        if (m_mode != c_modeAverage && m_mode != c_modeDifference) {
            return false;
        }

        // Called between the helper's two transactions, with neither of them open. A null answer
        // means no average was kept and ends the call with the cleared results.
        const ODM::DbTechnicalPointRefC average = manager.MaintainAveragePoint(point);
        if (average.IsNull()) {
            return false;
        }
        // The limits of the measurements taking part, from the same
        // computation over what the job now holds.
        ODM::DbAverageManagerC::CalcInfoT info;
        SDI::PositionC position;
        transaction.Begin(false, true);
        manager.RecalcAveragePosition(*point.Ptr(), &position, &info);
        transaction.Commit();
        // Members are set only after the second transaction has committed; an error in the
        // recalculation therefore still leaves a null average and a count of 0.
        m_average = average;
        m_numPoints = info.numUsedEntries;
        // With 3 measurements used and 2 within the limits, 2 < 3 reports one beyond them; 3 of 3
        // does not.
        outOfLimit = info.numWithinLimits < info.numUsedEntries;
        return true;
    } catch (const ODM::DbErrorC& error) {
        // Only job-database errors end here and become false; other exceptions pass on to the
        // caller.
        transaction.HandleError(error, true);
        return false;
    }
}

} // namespace ABL
