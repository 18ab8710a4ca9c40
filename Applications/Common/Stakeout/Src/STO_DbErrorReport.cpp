/*
 * Writes the log entry before opening the message box, so the error is on record before the user
 * responds. The two functions differ in the box's first argument and in who chooses the message
 * number.
 */
#include "STO_DbErrorReport.h"

#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

namespace STO {

namespace {

constexpr long BOX_ERROR = 3;
constexpr unsigned long MSG_JOB_DB_ERROR = 9997;

} // namespace

void ReportDbError(const ODM::DbErrorC& error, const char* file, int line, DbMessageT message)
{
    GBL::LogDbError(file, line, error);
    (void)ABL::ShowMessageBox(1, message, ABL::DBErrorMsgInfoC(error)); // acknowledged only
}

void ReportJobDbError(const ODM::DbErrorC& error, const char* file, int line)
{
    GBL::LogDbError(file, line, error);
    (void)ABL::ShowMessageBox(BOX_ERROR, MSG_JOB_DB_ERROR, ABL::DBErrorMsgInfoC(error)); // acknowledged only
}

} // namespace STO
