#pragma once
// Point averaging for the screens that store a point under an id the job
// may hold already: whether the id was measured often enough, and the
// average point of its measurements kept up to date in the job, with
// whether a measurement lies beyond the job's limits. The averaging itself
// is the job database's (ODM_DbAverageManager.h).
//
// Decisions of this stand-in:
// - The measurements of an id are its technical points of coordinate class
//   35 that are not deleted; EnoughPointsForAveraging answers whether the
//   job holds two or more (false without job or id).
// - The job's averaging mode (DbJobC::GetAveragingMode) is read by
//   CalculateAverage and answered by GetAverageMode: 0 averages, 1 averages
//   and is shown as the difference of two measurements, any other (2 off)
//   averages nothing. Modes 0 and 1 both keep the id's average point with
//   the job's position and height limits (GetAvgLimitPos/Hgt); the job's
//   per-coordinate difference limits are not used.
// - CalculateAverage(outOfLimit) keeps the average point of the point given
//   with SetRefTP (the example point when none is given) in transactions of
//   its own, so the task may not be in one (20048). True when the id has an
//   average point, outOfLimit then telling whether a measurement taking
//   part lies beyond a limit; false (outOfLimit false) for fewer than two
//   measurements, a mode that does not average, no job or no point, and for
//   a job-database error, which is shown in an error box (9997) and leaves
//   the job as it was.
// - GetNumOfPoints is the number of measurements the last CalculateAverage
//   averaged (0 before); GetAveragePoint the average point it kept (null
//   before, or when it kept none).
// - Measurements in different reference systems are brought into one by
//   the process's active coordinate system (AppSystemInfoC's current one).
// - The helper keeps the database and references it is given; the caller
//   keeps the database open while the helper may use it.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "utilkit/String.h"

#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class AverageHelperC {
public:
    AverageHelperC() = default;
    AverageHelperC(ODM::DbDatabaseC* database, const StringC& pointId, const ODM::DbTechnicalPointRefC& exampleTP,
                   const ODM::DbTechnicalPointRefC& newTP);

    void SetPointId(const StringC& pointId) { m_pointId = pointId; }
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    void SetExampleRefTP(const ODM::DbTechnicalPointRefC& point) { m_example = point; }
    void SetRefTP(const ODM::DbTechnicalPointRefC& point) { m_point = point; }

    [[nodiscard]] bool EnoughPointsForAveraging() const;
    // The id's measurements, in the job's order (none without job or id);
    // read in the calling task's transaction or one of the helper's own,
    // the job database's errors reaching the caller.
    [[nodiscard]] std::vector<ODM::DbTechnicalPointRefC> GetMeasurements() const;
    [[nodiscard]] bool CalculateAverage(bool& outOfLimit);
    [[nodiscard]] long GetAverageMode() const { return m_mode; }
    [[nodiscard]] unsigned long GetNumOfPoints() const { return m_numPoints; }
    [[nodiscard]] ODM::DbTechnicalPointRefC GetAveragePoint() const { return m_average; }

private:
    // Runs `use` with the filters that select the id's measurements.
    template <class UseT>
    auto withMeasurementFilters(UseT use) const;

    ODM::DbDatabaseC* m_database = nullptr;
    StringC m_pointId;
    ODM::DbTechnicalPointRefC m_example;
    ODM::DbTechnicalPointRefC m_point;
    long m_mode = 0;
    unsigned long m_numPoints = 0;
    ODM::DbTechnicalPointRefC m_average;
};

} // namespace ABL
