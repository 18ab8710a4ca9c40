#pragma once
// Writes a measured point into the measurement job: the technical point of
// the survey model's point id at the model's position, the point result of
// the application run that measured it, the sensor's own data through
// StoreMeasData, the annotations and the seismic record; then keeps the
// id's average point when averaging is allowed. A sensor's results object
// derives from it and gives the survey model (GetSurveyModel).
//
// Decisions of this stand-in:
// - Store writes in one transaction of the measurement job (JobHelperC,
//   usage 1), joining one the task has begun already: then nothing is
//   written before the caller commits, so a caller that aborts leaves no
//   part of the point. Everything is written at its end; whatever fails
//   before (no measurement job, no
//   survey model, StoreMeasData refusing, a job-database error) leaves the
//   job as it was and Store answers false, telling why: a job-database
//   error in an error box (9997, the error's text; a caller that stores
//   again and again may keep it to the first, SetReportDbErrors), the
//   others in the message log (ABL_LogTexts.h).
// - The point: the model's point id (its abstract point, made when the job
//   has none of that id), the model's position with the application
//   source as the position's coordinate source, the time stamp, the
//   application as creator, the averaging status changes
//   (ModifyAveragingStatus) applied. The point result: a copy of the
//   model's point result template (role name, flags, result block) when it
//   has one, else the role name "Measured"; then that point, the
//   application and the time stamp.
// - The model's point code is written with the point (ABL_CodesStore.h):
//   a code that does not fit the point (its box tells why) or fails to be
//   written leaves the job as it was and Store answers false.
// - The point joins the open lines and areas of coding
//   (ABL_LinesAreasManager.h) before the commit that writes it, its own or
//   the caller's: a point and its place in a line, with the line's
//   geometry, are written together or not at all. The screens that write
//   their points themselves do the same with AddPointToOpenLines and
//   AddPointToOpenAreas, which add a stored point, in the caller's
//   transaction (which must be active), to every open line (area) that
//   takes measured points, in the order of the calls. They answer
//   ADD_ADDED (2) when one took it, ADD_SKIPPED (1) when none did (none
//   open, or none takes this kind of point) and ADD_FAILED (0) at the
//   first that could not (a job-database error or a full line, not shown:
//   the caller aborts or goes on). A point joins each open feature once,
//   and its geometry with it.
// - Annotations whose control word is active are stored as the point's
//   annotations 1 to 4, and become the model's last annotations. When
//   annotation 4 carries the seismic record (AC_SEISMIC), WriteSeismicRecord
//   gives its text first; the base writes none (false) and the annotation
//   keeps its own text.
// - After the point is committed the model's point reference and point
//   result name the new records. With averaging allowed the id's average
//   point is then kept (AverageHelperC, in transactions of its own); the
//   averaging state becomes the job's averaging mode. A Store joined to a
//   caller's transaction averages nothing itself: that caller calls
//   AverageStoredPoint once it has committed. The averaging helper keeps the
//   measurement job, which the system keeps open.
// - The averaging state is held by the results: 0 before any averaging;
//   a screen sets 2 when there is nothing to average.
// - A job keeps 128 characters of an annotation: a longer one is stored
//   cut to them (the model keeps the whole text).
// - The time stamp (local time, days) and the application are the
//   caller's; the defaults are 0 and no application.
#include "appframe/ABL_AverageHelper.h"
#include "appframe/ABL_SurveyModel.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbPointResultRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "utilkit/String.h"

#include <array>
#include <functional>

namespace ODM {
class DbDatabaseC;
class DbTechnicalPointC;
}

namespace ABL {

class MeasResultsC {
public:
    static constexpr const char* c_roleName = "Measured";

    MeasResultsC() = default;
    MeasResultsC(const MeasResultsC&) = default;
    MeasResultsC& operator=(const MeasResultsC&) = default;
    virtual ~MeasResultsC() = default;

    // The model the point is taken from; null when there is none.
    [[nodiscard]] virtual SurveyModelC* GetSurveyModel() = 0;

    [[nodiscard]] virtual bool Store();
    [[nodiscard]] virtual ODM::DbTechnicalPointRefC GetTechPointRef() const { return m_techPoint; }
    [[nodiscard]] virtual ODM::DbPointResultRefC GetPointResultRef() const { return m_pointResult; }
    virtual void SetApplication(const ODM::DbApplicationRefC& application) { m_application = application; }
    [[nodiscard]] virtual ODM::DbApplicationRefC GetApplication() const { return m_application; }
    virtual void SetTimeStamp(double timeStamp) { m_timeStamp = timeStamp; }
    [[nodiscard]] virtual double GetTimeStamp() const { return m_timeStamp; }
    // The coordinate source of the stored position (50 survey, 51 instant,
    // 52 automatic, ...).
    virtual void SetApplicationSource(long source) { m_source = source; }
    [[nodiscard]] virtual long GetApplicationSource() const { return m_source; }
    // The seismic record line into `record`; false when there is none.
    [[nodiscard]] virtual bool WriteSeismicRecord(StringC& record);
    [[nodiscard]] virtual bool IsStoreBusy() const { return m_busy; }
    // Whether Store shows a job-database error in its box (on at first);
    // off, the error only leaves the job as it was.
    void SetReportDbErrors(bool report) { m_reportDbErrors = report; }
    // Whether the last Store showed a job-database error in its box.
    [[nodiscard]] bool IsDbErrorShown() const { return m_dbErrorShown; }

    // Averaging status bits set and cleared on the points stored next (bit
    // 0 leaves a point out of the average).
    void ModifyAveragingStatus(unsigned short set, unsigned short clear);
    [[nodiscard]] AverageHelperC* GetAverageHelper() { return &m_averaging; }
    [[nodiscard]] long GetPointAveragingState() const { return m_averagingState; }
    void SetPointAveragingState(long state) { m_averagingState = state; }
    [[nodiscard]] bool IsPointAveragingOutOfLimit() const { return m_outOfLimit; }
    [[nodiscard]] bool IsPointAveragingAllowed() const { return m_averagingAllowed; }
    void SetPointAveragingAllowed(bool allowed) { m_averagingAllowed = allowed; }
    // With averaging allowed, keeps the average point of the id of the point
    // stored last (in transactions of its own) and takes the job's averaging
    // mode as the averaging state; inside a caller's open transaction it
    // does nothing (the point is not written yet).
    void AverageStoredPoint();
    // Stores the point and the caller's own records on its point result as
    // one unit: Store and then `records` (given the new point result) in
    // one transaction, begun here with the lock, committed after both. A
    // refusal of Store, `records` answering false or a job-database error
    // (shown, 9997) leave nothing of the point, so storing again stores it
    // once. Once committed, the id's point is averaged (AverageStoredPoint).
    // True once committed. Inside a caller's open transaction (joined)
    // nothing is committed or averaged here: what Store and `records` wrote
    // is the caller's to commit or, on false, to abort.
    [[nodiscard]] bool StoreWithRecords(const std::function<bool(const ODM::DbPointResultRefC&)>& records);

    [[nodiscard]] static long AddPointToOpenLines(const ODM::DbTechnicalPointRefC& point);
    [[nodiscard]] static long AddPointToOpenAreas(const ODM::DbTechnicalPointRefC& point);
    // Both in turn, the areas only when no line failed: ADD_FAILED when a
    // line or an area could not take the point, else as the later call.
    [[nodiscard]] static long AddPointToOpenLinesAndAreas(const ODM::DbTechnicalPointRefC& point);

protected:
    // The sensor's data into the new point, inside Store's transaction;
    // false refuses the point. `noAtmosphere` keeps weather data out.
    [[nodiscard]] virtual bool StoreMeasData(ODM::DbTechnicalPointC* point, bool noAtmosphere);
    // Called after a successful Store.
    virtual void OnStoreFinished() {}

private:
    using AnnotationsT = std::array<SurveyModelC::AnnotationT, SurveyModelC::NUM_ANNOTATIONS>;

    // Writes the point with `annotations` (the seismic record put in) and
    // its result.
    [[nodiscard]] bool write(ODM::DbDatabaseC* database, SurveyModelC& model, AnnotationsT& annotations);

    ODM::DbApplicationRefC m_application;
    double m_timeStamp = 0.0;
    long m_source = 0;
    unsigned short m_statusSet = 0;
    unsigned short m_statusClear = 0;
    bool m_busy = false;
    ODM::DbTechnicalPointRefC m_techPoint;
    ODM::DbPointResultRefC m_pointResult;
    AverageHelperC m_averaging;
    long m_averagingState = 0;
    bool m_outOfLimit = false;
    bool m_averagingAllowed = false;
    bool m_reportDbErrors = true;
    bool m_dbErrorShown = false;
};

} // namespace ABL
