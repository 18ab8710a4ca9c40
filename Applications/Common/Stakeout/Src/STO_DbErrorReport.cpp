#include "STO_DbErrorReport.h"

#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "utilkit/UTL_LogManagement.h"

namespace STO {

namespace {

constexpr unsigned long LEVEL_DB_ERROR = 100;

} // namespace

void LogDbError(const ODM::DbErrorC& error, const char* file, int line)
{
    UTL::LogManagementC::Log(file, line, LEVEL_DB_ERROR, "Exception catched (%d)\n", error.GetKind());
    UTL::LogManagementC::Log(file, line, LEVEL_DB_ERROR, "Error string: (%s)\n", error.what());
}

void ReportDbError(const ODM::DbErrorC& error, const char* file, int line, DbMessageT message)
{
    LogDbError(error, file, line);
    (void)ABL::ShowMessageBox(1, message, ABL::DBErrorMsgInfoC(error)); // acknowledged only
}

} // namespace STO
