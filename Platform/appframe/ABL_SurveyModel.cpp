/*
 * Keeps the values of a measuring screen and tells observers when the observed ones change. The
 * notifying setters store first and notify afterwards, so an observer that reads the model back
 * sees the new value. RefreshCode is the one method here that opens the job, and it replaces the
 * point code without notifying.
 */
#include "appframe/ABL_SurveyModel.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"

namespace ABL {

namespace {

// Whether both references name the same record (or both none).
bool sameRecord(const ODM::DbRefAnyC& a, const ODM::DbRefAnyC& b) { return *a.GetImpl() == *b.GetImpl(); }

} // namespace

// A member added to the class must be added here too, or copies silently start with its default.
// The subjects are left out and so are default-constructed.
SurveyModelC::SurveyModelC(const SurveyModelC& other)
    : PointIdModelC(other),
      m_position(other.m_position),
      m_pointResult(other.m_pointResult),
      m_pointResultTemplate(other.m_pointResultTemplate),
      m_pointRef(other.m_pointRef),
      m_quickCode(other.m_quickCode),
      m_codes(other.m_codes),
      m_autoStored(other.m_autoStored),
      m_modifier(other.m_modifier),
      m_annotations(other.m_annotations),
      m_lastAnnotations(other.m_lastAnnotations),
      m_exitCode(other.m_exitCode),
      m_exitKeyApp(other.m_exitKeyApp),
      m_exitKeyToken(other.m_exitKeyToken),
      m_restriction(other.m_restriction)
{
}

void SurveyModelC::SetPosition(const SDI::PositionC& position)
{
    m_position = position;
    m_positionSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

void SurveyModelC::SetPointResult(const ODM::DbPointResultRefC& result)
{
    // Compares which record is named, not what it holds: setting the same record again after its
    // contents changed notifies nobody.
    if (sameRecord(m_pointResult, result)) {
        return;
    }
    m_pointResult = result;
    m_pointResultSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

const ODM::DbPointResultC* SurveyModelC::GetPointResultTemplate() const
{
    // Points into the model's own optional, so the pointer must not outlive the model, and a later
    // SetPointResultTemplate overwrites the object it points to.
    return m_pointResultTemplate ? &*m_pointResultTemplate : nullptr;
}

void SurveyModelC::SetPointRef(const ODM::DbTechnicalPointRefC& point)
{
    if (sameRecord(m_pointRef, point)) {
        return;
    }
    m_pointRef = point;
    m_pointRefSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

void SurveyModelC::SetAutoStoredPointsCount(unsigned long count)
{
    if (m_autoStored == count) {
        return;
    }
    m_autoStored = count;
    m_autoStoredSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

void SurveyModelC::SetSurveyExitFunctionKeyOnF4(unsigned short appId, unsigned short token, long exitCode)
{
    m_exitKeyApp = appId;
    m_exitKeyToken = token;
    m_exitCode = exitCode;
}

void SurveyModelC::GetSurveyExitFunctionKeyOnF4(unsigned short& appId, unsigned short& token) const
{
    appId = m_exitKeyApp;
    token = m_exitKeyToken;
}

void SurveyModelC::ModifyAccessRestriction(unsigned long clear, unsigned long set)
{
    // Set wins over clear for a bit in both masks. With 0x11 held, clear 0x10 and set 0x2 give
    // 0x3; clear 0x10 and set 0x10 give 0x11 again, which notifies nobody.
    const unsigned long restriction = (m_restriction & ~clear) | set;
    if (restriction == m_restriction) {
        return;
    }
    m_restriction = restriction;
    m_restrictionSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

void SurveyModelC::RefreshCode()
{
    // Declared before the transaction, so it is destroyed after it.
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const ODM::DbAbstractPointRefC point = DBCommonFunctionsC::GetAbstractPoint(GetPointId(), database);
        // Filled apart from m_codes, so an error thrown while reading or committing cannot leave
        // the model with half a code.
        CodesStoreC codes;
        if (!point.IsNull()) {
            codes.SetFromPoint(point);
        }
        transaction.Commit();
        if (!point.IsNull()) {
            m_codes = codes;
        }
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false); // the code stays as chosen before
    }
}

} // namespace ABL
