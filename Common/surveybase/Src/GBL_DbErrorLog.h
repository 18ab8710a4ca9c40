#pragma once
// The log of a job-database error that an operation caught and goes on
// from (or reports itself): two lines at level 100 under the caller's
// source and line, the error's kind ("Exception catched (%d)") and its text
// ("Error string: (%s)"). Every application logs such an error this way.
#include "Api/ODM_DbError.h"

namespace GBL {

void LogDbError(const char* source, int line, const ODM::DbErrorC& error);

} // namespace GBL
