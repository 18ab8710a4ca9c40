/*
 * Supplies the set-up results view with its name, its default values and its getters and setters.
 * The accessor macros tie each attribute to a key constant of the class, and the defaults are
 * written through the resulting setters.
 */
#include "Api/ODM_DbSetupApplResultsAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

const char* DbSetupApplResultsAccessorC::GetAccessorName() const
{
    return "SetupResults";
}

void DbSetupApplResultsAccessorC::InitDefaults()
{
    SetJobName(u"");
    SetLogfileName(u"");
    SetOperator(u"");
    SetSolutionType(u"");
    SetEnteredAzimuth(0.0);
    SetStdDevEast(0.0);
    SetStdDevNorth(0.0);
    SetStdDevHeight(0.0);
    SetStdDevHzOrient(0.0);
    SetCalculatedScale(0.0);
    // No call follows for the orientation correction, so this method does not reset one that was
    // set earlier.
    SetPointCount(0);
}

// The last argument of the text macro selects what an absent key does to the buffer: false leaves
// it alone, true clears it. A stored text of 40 characters is read back as its first 32 plus the
// terminator.
ODM_ACCESSOR_TEXT(DbSetupApplResultsAccessorC, JobName, c_szKEY_JOB_NAME, false)
ODM_ACCESSOR_TEXT(DbSetupApplResultsAccessorC, LogfileName, c_szKEY_LOGFILE_NAME, true)
ODM_ACCESSOR_TEXT(DbSetupApplResultsAccessorC, Operator, c_szKEY_OPERATOR, true)
ODM_ACCESSOR_TEXT(DbSetupApplResultsAccessorC, SolutionType, c_szKEY_SOLUTION_TYPE, true)
ODM_ACCESSOR_ANGLE(DbSetupApplResultsAccessorC, EnteredAzimuth, c_szKEY_ENTERED_AZIMUTH)
ODM_ACCESSOR_NUMBER(DbSetupApplResultsAccessorC, StdDevEast, c_szKEY_STD_DEV_EAST)
ODM_ACCESSOR_NUMBER(DbSetupApplResultsAccessorC, StdDevNorth, c_szKEY_STD_DEV_NORTH)
ODM_ACCESSOR_NUMBER(DbSetupApplResultsAccessorC, StdDevHeight, c_szKEY_STD_DEV_HEIGHT)
ODM_ACCESSOR_NUMBER(DbSetupApplResultsAccessorC, StdDevHzOrient, c_szKEY_STD_DEV_HZ_ORIENT)
ODM_ACCESSOR_NUMBER(DbSetupApplResultsAccessorC, CalculatedScale, c_szKEY_CALC_SCALE)
ODM_ACCESSOR_COUNT(DbSetupApplResultsAccessorC, PointCount, c_szKEY_POINT_COUNT)
ODM_ACCESSOR_ANGLE(DbSetupApplResultsAccessorC, DeltaOrientationCorrection, c_szKEY_DELTA_ORI_CORR)

}  // namespace ODM
