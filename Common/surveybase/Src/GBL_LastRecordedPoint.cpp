/*
 * Finds the newest point by letting the job database filter out deleted points, sort by time stamp
 * and return one element.
 */
#include "GBL_LastRecordedPoint.h"

#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"

namespace GBL {

ODM::DbTechnicalPointRefC LastRecordedPoint(const ODM::DbDatabaseC& job)
{
    ODM::DbTechPointStatusFilterC notDeleted(0, ODM::TechnicalPointC::c_deleted);
    // Descending order puts the newest point first, where SelectElement takes it.
    ODM::DbTechnicalPointSortCriterionC newestFirst(ODM::SO_Descending, ODM::DbTechnicalPointC::SC_TimeStamp);
    return ODM::DbTechnicalPointExtentC(&job, false).SelectElement(&notDeleted, &newestFirst, nullptr);
}

} // namespace GBL
