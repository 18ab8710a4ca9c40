/*
 * Stores a measured point in the job with its position, annotations, codes and point result, then
 * averages it. Store takes the input from the survey model and lets write do the database work in
 * one transaction; only when that succeeds does the model receive the new references.
 * StoreWithRecords puts a transaction of its own around Store so that further records are written
 * with the point or not at all. Averaging needs a committed point, so it is put off while a
 * transaction is active and done by whoever commits.
 */
#include "appframe/ABL_MeasResults.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointGenResultAccessor.h"
#include "Api/ODM_DbTransaction.h"
#include "SDI_Position.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"

#include <array>
#include <vector>

namespace ABL {

namespace {

using AnnotationsT = std::array<SurveyModelC::AnnotationT, SurveyModelC::NUM_ANNOTATIONS>;

// What a technical point keeps of an annotation's text.
constexpr std::size_t c_maxAnnotation = 128;
constexpr ODM::DbTechnicalPointGenResultAccessorC::AnnotationKindT c_annotationKind{0};

// Index n holds annotation n + 1. These are copies, so write can replace a text without touching
// the model's annotation.
AnnotationsT annotationsOf(const SurveyModelC& model)
{
    return {model.GetAnnotation1(), model.GetAnnotation2(), model.GetAnnotation3(), model.GetAnnotation4()};
}

// The active annotations as the point's annotations 1 to 4.
void storeAnnotations(ODM::DbTechnicalPointC& point, const AnnotationsT& annotations)
{
    ODM::DbTechnicalPointGenResultAccessorC accessor;
    bool attached = false;
    for (unsigned n = 0; n < annotations.size(); ++n) {
        // The accessor is attached at the first active annotation, so a point without one is left
        // alone. An inactive annotation keeps its place: if only the third is active, it is still
        // stored as number 3.
        if ((annotations[n].control & SurveyModelC::AC_ACTIVE) == 0) {
            continue;
        }
        if (!attached) {
            accessor.AttachTechPointGenResult(&point);
            attached = true;
        }
        // A text of 200 characters keeps its first 128; a shorter one is kept whole. The copy also
        // gives c_str its terminating zero.
        const std::u16string text(annotations[n].text.View().substr(0, c_maxAnnotation));
        // The number and the length are within what the block keeps.
        (void)accessor.SetPointAnnotation(n + 1, text.c_str(), c_annotationKind);
    }
}

// Adds the point to each of `features` by `add`, as AddPointToOpenLines
// answers.
long addToEach(const std::vector<ODM::DbFeatureRefC>& features, const ODM::DbTechnicalPointRefC& point,
               long (*add)(const ODM::DbTechnicalPointRefC&, const ODM::DbFeatureRefC&))
{
    // One feature that took the point is enough for ADD_ADDED: skipped, added, skipped answers
    // added. A failure ends the loop at once and the features after it are not tried. With no
    // features the answer is ADD_SKIPPED.
    long result = LinesAreasManagerC::ADD_SKIPPED;
    for (const ODM::DbFeatureRefC& feature : features) {
        const long added = add(point, feature);
        if (added == LinesAreasManagerC::ADD_FAILED) {
            return added;
        }
        if (added == LinesAreasManagerC::ADD_ADDED) {
            result = added;
        }
    }
    return result;
}

} // namespace

long MeasResultsC::AddPointToOpenLines(const ODM::DbTechnicalPointRefC& point)
{
    return addToEach(LinesAreasManagerC::GetOpenLines(), point, &LinesAreasManagerC::AddPointToLine);
}

long MeasResultsC::AddPointToOpenAreas(const ODM::DbTechnicalPointRefC& point)
{
    return addToEach(LinesAreasManagerC::GetOpenAreas(), point, &LinesAreasManagerC::AddPointToArea);
}

long MeasResultsC::AddPointToOpenLinesAndAreas(const ODM::DbTechnicalPointRefC& point)
{
    const long lines = AddPointToOpenLines(point);
    // A failure with the lines leaves the areas untried.
    if (lines == LinesAreasManagerC::ADD_FAILED) {
        return lines;
    }
    return AddPointToOpenAreas(point);
}

// Answers true once write has succeeded. Inside a caller's transaction that does not yet mean the
// point is committed.
bool MeasResultsC::Store()
{
    m_dbErrorShown = false;
    SurveyModelC* model = GetSurveyModel();
    if (model == nullptr) {
        LogMessage(szLogPointNotStoredNoModel);
        return false;
    }
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        LogMessage(szLogPointNotStoredNoJob);
        return false;
    }
    // The destructor clears the busy flag on each way out, an exception included.
    struct BusyT {
        explicit BusyT(bool& flag) : busy(flag) { busy = true; }
        ~BusyT() { busy = false; }
        bool& busy;
    } busy(m_busy);

    // Passed to write by reference: a seismic record may replace the fourth text, and the model's
    // last annotations below then show what was really stored.
    AnnotationsT annotations = annotationsOf(*model);
    if (!write(database, *model, annotations)) {
        return false;
    }
    model->SetPointRef(m_techPoint);
    model->SetPointResult(m_pointResult);
    model->SetLastAnnotation1(annotations[0]);
    model->SetLastAnnotation2(annotations[1]);
    model->SetLastAnnotation3(annotations[2]);
    model->SetLastAnnotation4(annotations[3]);
    // Averaged before OnStoreFinished, so that the averaging state is already set there. Within a
    // caller's transaction the averaging returns at once, and OnStoreFinished runs before the
    // commit.
    AverageStoredPoint();
    OnStoreFinished();
    return true;
}

void MeasResultsC::AverageStoredPoint()
{
    // Inside a caller's transaction the point is not written yet: whoever
    // commits that transaction averages it.
    const ODM::DbTransactionC* open = ODM::DbTransactionC::Current();
    if (open != nullptr && open->Is_active()) {
        return;
    }
    // Averaging that is switched off is treated like a missing model. Each early return leaves the
    // earlier averaging results as they were.
    SurveyModelC* model = m_averagingAllowed ? GetSurveyModel() : nullptr;
    if (model == nullptr || m_techPoint.IsNull()) {
        return;
    }
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    m_averaging = AverageHelperC(database, model->GetPointId(), m_techPoint, m_techPoint);
    bool outOfLimit = false;
    // The left side must run first because it fills outOfLimit; if the calculation fails, the
    // point does not count as out of limit.
    m_outOfLimit = m_averaging.CalculateAverage(outOfLimit) && outOfLimit;
    m_averagingState = m_averaging.GetAverageMode();
}

bool MeasResultsC::StoreWithRecords(const std::function<bool(const ODM::DbPointResultRefC&)>& records)
{
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        // `records` runs only after the point was stored and gets its result reference before the
        // commit. If it refuses, the point is not written either.
        if (!Store() || !records(GetPointResultRef())) {
            return false; // told by whoever refused; the transaction ends unwritten
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // Database errors inside write are caught there and arrive as false from Store; this
        // catches those of `records` and of the commit.
        transaction.HandleError(error, true);
        return false;
    }
    AverageStoredPoint(); // Store joined the unit: the point is written only now
    return true;
}

// Everything created here belongs to one transaction, and each early return leaves it uncommitted.
// The references in m_techPoint and m_pointResult are set only near the end, after the steps that
// can refuse.
bool MeasResultsC::write(ODM::DbDatabaseC* database, SurveyModelC& model, AnnotationsT& annotations)
{
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        // Checked before anything is created, so a mismatch costs no database work.
        if (!model.GetCodes().CheckForMismatch()) {
            LogMessage(szLogPointNotStoredCode);
            return false; // told in its box; the transaction ends unwritten
        }
        const StringC pointId = model.GetPointId();
        // A point id already in the job keeps its abstract point: measuring the same id again adds
        // a technical point to it, and only a new id creates an abstract point.
        ODM::DbAbstractPointRefC owner = DBCommonFunctionsC::GetAbstractPoint(pointId, database);
        if (owner.IsNull()) {
            ODM::DbAbstractPointC source(pointId.c_str());
            owner = ODM::DbAbstractPointC::CreateAbstractPoint(database, &source);
        }
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
        point->SetAbstractPoint(owner);
        // The coordinate source is set on a local position, not on the model's.
        SDI::PositionC position = model.GetPosition();
        position.SetCoordinateSourcePos(SDI::PositionC::CoordinateSourceEnumT(m_source));
        point->SetPosition(position);
        // The point, its codes and its result share this one time stamp.
        point->SetTimeStamp(m_timeStamp);
        point->SetCreatorApplication(m_application);
        point->ModifyAveragingStatus(m_statusSet, m_statusClear);
        if (!StoreMeasData(point, false)) {
            LogMessage(szLogPointNotStoredMeasData);
            return false; // the transaction ends unwritten
        }
        StringC record;
        // Must come before storeAnnotations, or the record would miss the point. Without a record
        // the fourth annotation keeps its own text.
        if ((annotations[3].control & SurveyModelC::AC_SEISMIC) != 0 && WriteSeismicRecord(record)) {
            annotations[3].text = record;
        }
        storeAnnotations(*point, annotations);
        // The codes go to the abstract point, the owner, not to the single measurement.
        if (!model.GetCodes().Store(database, owner, m_timeStamp)) {
            return false; // told in its box; the transaction ends unwritten
        }

        ODM::DbPointResultC* result = nullptr;
        // A template is copied and keeps its own role name; only a result made from nothing gets
        // c_roleName. Technical point, application and time stamp are set afterwards in both
        // cases, replacing those of the template.
        if (const ODM::DbPointResultC* prepared = model.GetPointResultTemplate()) {
            ODM::DbPointResultC source(*prepared);
            result = ODM::DbPointResultC::CreatePointResult(database, &source);
        } else {
            result = ODM::DbPointResultC::CreatePointResult(database);
            result->SetRoleName(c_roleName);
        }
        result->SetTechnicalPoint(ODM::DbTechnicalPointRefC(point));
        result->SetApplication(m_application);
        result->SetTimeStamp(m_timeStamp);
        // The references follow the records and take their numbers at the
        // commit that writes them.
        m_techPoint = ODM::DbTechnicalPointRefC(point);
        m_pointResult = ODM::DbPointResultRefC(result);
        // The point joins the open lines and areas in the commit that writes
        // it (its own or the caller's): with them or nothing of either. A
        // line or an area that cannot take the point leaves it out; the
        // point is stored all the same.
        (void)AddPointToOpenLinesAndAreas(m_techPoint);
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, m_reportDbErrors);
        // Records whether the error was reported here, so that it can be told from a failure
        // nobody has shown; Store clears it at its start.
        m_dbErrorShown = m_reportDbErrors;
        return false;
    }
}

// Answers that there is no record, so the fourth annotation is stored with the text it has.
bool MeasResultsC::WriteSeismicRecord(StringC&) { return false; }

// Only keeps the two masks; write applies them to the next point, so this has to be called before
// Store.
void MeasResultsC::ModifyAveragingStatus(unsigned short set, unsigned short clear)
{
    m_statusSet = set;
    m_statusClear = clear;
}

// Adds nothing and lets the storing go on; an answer of false would make write give up the whole
// point.
bool MeasResultsC::StoreMeasData(ODM::DbTechnicalPointC*, bool) { return true; }

} // namespace ABL
