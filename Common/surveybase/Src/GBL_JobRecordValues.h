#pragma once
// What the measuring layer's job services share: the values its points and
// records carry, and the log of a job-database error they caught.
#include "Api/ODM_DbError.h"
#include "SDI_Position.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

// Points and records made from GNSS measurements.
inline constexpr SDI::PositionC::InstrumentGroupKindT GROUP_GNSS{3};
// Position and height measured by the receiver.
inline constexpr SDI::PositionC::CoordinateSourceEnumT SOURCE_SURVEY{50};
inline constexpr unsigned long LEVEL_DB_ERROR = 100;

// Logs a caught job-database error: its kind, then its text.
inline void LogDbError(const char* source, int line, const ODM::DbErrorC& error)
{
    UTL::LogManagementC::Log(source, line, LEVEL_DB_ERROR, "Exception catched (%d)\n", error.GetKind());
    UTL::LogManagementC::Log(source, line, LEVEL_DB_ERROR, "Error string: (%s)\n", error.what());
}

} // namespace GBL
