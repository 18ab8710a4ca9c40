#include "STO_DbErrorReport.h"

#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "utilkit/UTL_LogManagement.h"

namespace STO {

namespace {

constexpr unsigned long LEVEL_DB_ERROR = 100;
constexpr long BOX_ERROR = 3;
constexpr unsigned long MSG_JOB_DB_ERROR = 9997;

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

void ReportJobDbError(const ODM::DbErrorC& error, const char* file, int line)
{
    LogDbError(error, file, line);
    (void)ABL::ShowMessageBox(BOX_ERROR, MSG_JOB_DB_ERROR, ABL::DBErrorMsgInfoC(error)); // acknowledged only
}

} // namespace STO
