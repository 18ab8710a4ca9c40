/*
 * Writes a caught job-database error as two log entries, kind first and then text, under the
 * source and line the caller passes.
 */
#include "GBL_DbErrorLog.h"

#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

constexpr unsigned long LEVEL_DB_ERROR = 100;

} // namespace

void LogDbError(const char* source, int line, const ODM::DbErrorC& error)
{
    UTL::LogManagementC::Log(source, line, LEVEL_DB_ERROR, "Exception catched (%d)\n", static_cast<int>(error.GetKind()));
    UTL::LogManagementC::Log(source, line, LEVEL_DB_ERROR, "Error string: (%s)\n", error.what());
}

} // namespace GBL
