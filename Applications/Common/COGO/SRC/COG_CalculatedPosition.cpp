/*
 * Marks a computed position with its classification and lets a stored point join the job's open
 * lines and areas. The two functions share no state: the first only sets fields on the position
 * handed in, the second needs a point already in the job and works in a transaction of its own, so
 * a refusal or database error there does not undo the earlier store.
 */
#include "COG_CalculatedPosition.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

namespace COG {

namespace {

constexpr long CP_CLASS_CALCULATED = 35;
constexpr long CP_SUBCLASS = 7;
constexpr long CP_GROUP_GNSS = 3;
constexpr long CP_GROUP_OTHER = 1;
constexpr unsigned long CP_LOG_LEVEL = 100;
constexpr unsigned long CP_MSG_JOB_ERROR = 7777;

} // namespace

void MarkCalculated(SDI::PositionC& position, long source)
{
    using P = SDI::PositionC;
    position.SetCoordinateClass(P::CoordinateClassEnumT{CP_CLASS_CALCULATED});
    position.SetCoordinateSubClass(P::CoordinateSubClassEnumT{CP_SUBCLASS});
    const bool gnss = ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS;
    position.SetInstrumentGroup(P::InstrumentGroupKindT{static_cast<int32_t>(gnss ? CP_GROUP_GNSS : CP_GROUP_OTHER)});
    // The cast checks nothing, so the caller must pass a number that CoordinateSourceEnumT knows;
    // position and height get the same one.
    position.SetCoordinateSourcePos(P::CoordinateSourceEnumT{static_cast<int32_t>(source)});
    position.SetCoordinateSourceHgt(P::CoordinateSourceEnumT{static_cast<int32_t>(source)});
}

void JoinOpenFeatures(const ODM::DbTechnicalPointRefC& point, const char* logSource)
{
    if (point.IsNull()) {
        return;
    }
    ABL::TransactionManagerC transaction; // not committed when a line or area refuses: none takes it
    try {
        transaction.Begin(true, false);
        if (ABL::MeasResultsC::AddPointToOpenLinesAndAreas(point) == ABL::LinesAreasManagerC::ADD_FAILED) {
            return;
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // Both entries carry the caller's source name but the line numbers of this function, so
        // the number does not point into the named source.
        UTL::LogManagementC::Log(logSource, __LINE__, CP_LOG_LEVEL, "Exception catched (%d)\n",
                                 static_cast<int>(error.GetKind()));
        UTL::LogManagementC::Log(logSource, __LINE__, CP_LOG_LEVEL, "Error string: (%s)\n", error.what());
        (void)ABL::ShowMessageBox(1, CP_MSG_JOB_ERROR, ABL::DBErrorMsgInfoC(error)); // a notice: the point stays
    }
}

} // namespace COG
