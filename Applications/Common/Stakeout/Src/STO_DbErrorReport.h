#pragma once
// How the stake-out reports a job-database error of one of its operations:
// the log lines (GBL::LogDbError, with the source file and line), then the
// error in a message box under the operation's message number (application
// number x 1000 + n). Where the operation goes on with what it has, the
// log lines only.
#include "GBL_DbErrorLog.h"

#include "Api/ODM_DbError.h"

namespace STO {

// Message numbers of the database operations.
enum DbMessageT : unsigned long {
    MSG_DB_HEIGHT_QUERY = 10005001,
    MSG_DB_LAST_POINT = 10005010,
    MSG_DB_APPL_SETTINGS = 10005011,
    MSG_DB_POINT_RESULTS = 10005012,
    MSG_DB_STAKED_MARK = 10005014,
    MSG_DB_CLOSEST_POINT = 10005015,
    MSG_DB_TERRAIN_MODEL = 10005016,
    MSG_DB_KNOWN_POINT = 10005030,
};

void ReportDbError(const ODM::DbErrorC& error, const char* file, int line, DbMessageT message);

// The two log lines, then the job database's error box (9997).
void ReportJobDbError(const ODM::DbErrorC& error, const char* file, int line);

} // namespace STO
