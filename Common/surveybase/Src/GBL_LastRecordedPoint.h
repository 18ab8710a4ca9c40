#pragma once
// The last point recorded in a measurement job: the newest by time stamp
// of its technical points that are not deleted. The one query of it that
// the applications share (orientation to the last recorded point, the last
// staked position); each reads the point's position and id as it needs.
//
// Decisions:
// - It reads in the caller's transaction, which the caller begins; a
//   job-database error is thrown (ODM::DbErrorC) for the caller to report
//   under its own message.
#include "Api/ODM_DbTechnicalPoint.h"

namespace ODM {
class DbDatabaseC;
}

namespace GBL {

// Null when `job` holds no such point.
[[nodiscard]] ODM::DbTechnicalPointRefC LastRecordedPoint(const ODM::DbDatabaseC& job);

} // namespace GBL
