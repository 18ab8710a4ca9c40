#pragma once
// Choosing a job point on a point line, in a read transaction of its own
// (joining the task's when there is one), as the line's own lookups need.
#include "Api/ODM_DbTechnicalPointRef.h"

namespace ABL {
class DataManagementPointCtrlC;
}

namespace REP {

// False when the line does not list the point or the job cannot be read.
[[nodiscard]] bool SelectPoint(ABL::DataManagementPointCtrlC& line, const ODM::DbTechnicalPointRefC& point);

} // namespace REP
